#pragma once

#include <optional>
#include <string>
#include <vector>

#include "playback/player.h"
#include "playback/sway_ipc.h"

namespace tarvelin {

// The stop hot key on sway, where only the compositor sees keys typed into
// other programs: while a run lasts, Ctrl+S and Ctrl+Alt+S are bound over
// sway's IPC to a command that does nothing but name this program, and the
// binding events on a second IPC connection say when they were typed. sway
// keeps a bound key from the focused program. A binding the user's
// configuration had for those keys is put back when the run ends.
class SwayStopKey : public KeyboardHook {
 public:
  SwayStopKey(const std::string& socketPath, PlaybackState& state);
  ~SwayStopKey() override;
  SwayStopKey(const SwayStopKey&) = delete;
  SwayStopKey& operator=(const SwayStopKey&) = delete;

  bool Available() const { return eventFd_ >= 0 && commandFd_ >= 0; }
  // The socket that carries the binding events; -1 when unavailable.
  int EventFd() const { return eventFd_; }

  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;
  // Reads the events that have arrived; called when EventFd() is readable.
  void HandlePendingEvents();
  // The event connection has ended: stop watching EventFd().
  bool Lost() const { return lost_; }

 private:
  std::optional<SwayIpcReply> Request(int fd, SwayIpcReader& reader, std::uint32_t type, const std::string& payload);
  bool RunCommand(const std::string& command);

  PlaybackState& state_;
  int commandFd_ = -1;
  int eventFd_ = -1;
  SwayIpcReader commandReplies_;
  SwayIpcReader events_;
  std::string nopCommand_;
  std::vector<std::string> userBindings_;
  bool installed_ = false;
  bool lost_ = false;
};

// The stop keys as sway spells them.
inline constexpr const char* kSwayStopCombos[] = {"Ctrl+s", "Ctrl+Mod1+s"};

}  // namespace tarvelin
