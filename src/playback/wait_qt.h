#pragma once

#include "playback/player.h"

namespace tarvelin {

// Waits `seconds` while the program's events are handled through Qt's event
// loop. Returns at once, without handling anything, for 0 or less. Never
// returns before the time has passed, measured on the monotonic clock; uses
// next to no CPU while it waits. Returns false once EndEventLoops was called:
// the caller should stop waiting and wind down.
bool WaitSeconds(double seconds);

// Handles every pending event once; false once EndEventLoops was called.
bool YieldToEventLoop();

// The program is ending: every wait and event loop returns.
void EndEventLoops(int exitCode = 0);
bool EventLoopsEnded();

// The run's waits and yields, through the program's event loop.
class QtWaiter : public Waiter {
 public:
  bool WaitSeconds(double seconds) override { return tarvelin::WaitSeconds(seconds); }
  bool Yield() override { return YieldToEventLoop(); }
};

}  // namespace tarvelin
