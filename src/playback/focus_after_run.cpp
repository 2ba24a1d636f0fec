#include "playback/focus_after_run.h"

namespace tarvelin {

// Takes the foreground back after a run, trying again once the hot key's message is in.
bool FocusAfterRun(ForegroundPort& port, Waiter& waiter) {
  if (port.TakeForeground()) return true;
  if (!port.StopHotKeyExpected()) return false;
  // At most 25 polls of 0.01 s, a quarter second; a failed wait ends the tries.
  for (int poll = 0; poll < kHotKeyPolls && !port.StopHotKeySeen(); ++poll) {
    if (!waiter.WaitSeconds(kHotKeyPollSeconds)) return false;
  }
  return port.StopHotKeySeen() && port.TakeForeground();
}

}  // namespace tarvelin
