#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "actions/action_list.h"
#include "base/message_box.h"
#include "base/numbers.h"

// <winbase.h> defines Yield() as an empty macro, for 16-bit Windows.
#ifdef Yield
#undef Yield
#endif

namespace tarvelin {

class CommandRunner;

// The two captions of PushButton5; the caption is also the run state.
inline constexpr std::string_view kStartRunningCaption = "Start Running (Press Ctrl + Alt + S To Stop)";
inline constexpr std::string_view kStopRunningCaption = "Stop Running (Press Ctrl + Alt + S To Stop)";
inline constexpr std::string_view kPlayerHandlerName = "PushButton5_Click";

// Shared on the one user-interface thread by the run, the Stop click and the
// keyboard hook; no lock.
struct PlaybackState {
  bool stopRequested = false;  // `StopRequested`
  bool quitSeen = false;       // WM_QUIT seen in a yield: the program is ending
  bool running = false;        // a run is on the stack below
};

// The process-wide state that the keyboard hook writes.
PlaybackState& SharedPlaybackState();

// Form1 as the run sees it.
class PlayerWindow {
 public:
  virtual ~PlayerWindow() = default;
  virtual std::string Button5Caption() = 0;
  virtual void SetButton5Caption(std::string_view caption) = 0;
  virtual void Minimize() = 0;  // hides to the tray and sets HiddenInTray
  virtual void MakeVisible() = 0;
  virtual void SetFocus() = 0;
  virtual void ClearHiddenInTray() = 0;
};

// The pointer's position in the space MoveMouse uses.
struct PointerPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual void MoveMouse(std::int32_t x, std::int32_t y) = 0;
  virtual void SingleClick() = 0;
  virtual void DoubleClick() = 0;
};

class KeyboardHook {
 public:
  virtual ~KeyboardHook() = default;
  virtual void InstallKeyboardHook() = 0;
  virtual void RemoveKeyboardHook() = 0;  // does nothing when none is installed
};

// Both return false when the program is quitting (WM_QUIT was seen).
class Waiter {
 public:
  virtual ~Waiter() = default;
  // A positive wait handles the pending messages at least once; 0 or less
  // returns at once without handling any.
  virtual bool WaitSeconds(double seconds) = 0;
  // Handles the pending messages once.
  virtual bool Yield() = 0;
};

struct PlayerPorts {
  PlayerWindow& window;
  Mouse& mouse;
  KeyboardHook& hook;
  Waiter& waiter;
  MessageBoxPort& boxes;
};

// PushButton5: starts a run, or stops the one in progress. A run lives inside
// the Start click; the Stop click arrives nested inside one of its yields.
// All state is in PlaybackState, so the Stop click may use another Player.
class Player {
 public:
  Player(const ActionList& list, PlayerPorts ports, NumberFormat format, PlaybackState& state)
      : list_(list), ports_(ports), format_(std::move(format)), state_(state) {}

  void PushButton5_Click();

 private:
  void Run(CommandRunner& runner);
  void StopClick(CommandRunner& runner);
  bool Stopping() const { return state_.stopRequested || state_.quitSeen; }

  const ActionList& list_;
  PlayerPorts ports_;
  NumberFormat format_;
  PlaybackState& state_;
};

}  // namespace tarvelin
