#pragma once

#include "playback/player.h"
#include "playback/wait_win32.h"

namespace tarvelin {

// The run's waits and yields, through the program's message loop.
class Win32Waiter : public Waiter {
 public:
  bool WaitSeconds(double seconds) override { return tarvelin::WaitSeconds(seconds); }
  bool Yield() override { return YieldToMessageLoop(); }
};

}  // namespace tarvelin
