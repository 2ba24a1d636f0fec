#pragma once

#include <cstdint>
#include <string>

#include "base/message_box.h"
#include "playback/player.h"

namespace tarvelin {

// What a run needs to know of the user's session besides the Mouse port.
class InputSession {
 public:
  virtual ~InputSession() = default;
  // False while input goes to a desktop that is not the user's: the screen is
  // locked, an elevation prompt shows, the session is disconnected.
  virtual bool UserInputDesktop() = 0;
  // Whether the last move or click was refused because of that.
  virtual bool LastInputRefused() = 0;
  // Whether the window at (x, y) belongs to a process more privileged than
  // this one, which the system keeps this program's input from.
  virtual bool SpotMorePrivileged(std::int32_t x, std::int32_t y) = 0;
  // Puts the stop key's hook back, in case the system took it away.
  virtual void RefreshStopKey() = 0;
};

// How often a paused run looks whether the user is back.
inline constexpr double kPausedPollSeconds = 0.25;

// The box that says, once a run, that a row's spot is over a window the
// program cannot click.
std::string PrivilegedSpotText(std::int32_t x, std::int32_t y);

// Whether a window's process is more privileged than this one, from the
// integrity levels (higher is more privileged). A process whose level cannot
// be read because access was denied is taken as more privileged.
enum class IntegrityRead { kRead, kAccessDenied, kGone };
bool MorePrivileged(IntegrityRead read, std::uint32_t theirs, std::uint32_t ours);

// The run's mouse on a desktop the user may leave: while the input desktop is
// not the user's it moves and clicks nothing and waits for the user to come
// back (a stop still ends the wait); a spot over a more privileged window is
// said once a run; the stop key's hook is offered to be put back at every
// row.
class GuardedMouse : public Mouse {
 public:
  GuardedMouse(Mouse& inner, InputSession& session, Waiter& waiter, MessageBoxPort& boxes, PlaybackState& state)
      : inner_(inner), session_(session), waiter_(waiter), boxes_(boxes), state_(state) {}

  // A new run: the privileged-window box may be shown again.
  void BeginRun() { toldPrivileged_ = false; }

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  void SingleClick() override;
  void DoubleClick() override;

 private:
  bool Stopping() const { return state_.stopRequested || state_.quitSeen; }
  // Returns when the user's desktop takes input again (true) or the run is
  // to end (false). `refused`: input was just refused, so the first look at
  // the desktop waits a poll first.
  bool AwaitUserDesktop(bool refused, bool& paused);
  template <typename Click>
  void Guarded(Click click);

  Mouse& inner_;
  InputSession& session_;
  Waiter& waiter_;
  MessageBoxPort& boxes_;
  PlaybackState& state_;
  bool toldPrivileged_ = false;
};

}  // namespace tarvelin
