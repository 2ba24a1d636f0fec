#pragma once

#include "playback/player.h"

namespace tarvelin {

// Form1 taking the foreground back at the end of a run, as far as the
// system allows it.
class ForegroundPort {
 public:
  virtual ~ForegroundPort() = default;
  // Brings Form1 to the front with the focus; true when it is in front now.
  virtual bool TakeForeground() = 0;
  // The stop key was typed with Alt, so its hot key message, which carries
  // the right to take the foreground, is on its way or has been handled.
  virtual bool StopHotKeyExpected() = 0;
  virtual bool StopHotKeySeen() = 0;
};

// How long the end of a run waits for the hot key's message at most, in
// steps of kHotKeyPollSeconds.
inline constexpr int kHotKeyPolls = 25;
inline constexpr double kHotKeyPollSeconds = 0.01;

// Gives Form1 the foreground. The hook sees Ctrl+Alt+S before the system
// turns it into the hot key's message, so a run can end before that message
// has been handled: then the first try is refused, and a second one follows
// once the message is in. Returns whether Form1 is in front.
bool FocusAfterRun(ForegroundPort& port, Waiter& waiter);

}  // namespace tarvelin
