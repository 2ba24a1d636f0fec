#pragma once

namespace tarvelin {

// Waits `seconds` while this thread's messages are handled (through the
// program's message filter). Returns at once, without handling anything, for
// 0 or less. Never returns before the time has passed, measured on a
// monotonic clock. Returns false when WM_QUIT was seen: the message is posted
// again and the caller should stop waiting and wind down.
bool WaitSeconds(double seconds);

// Handles every pending message of this thread once. Returns false when
// WM_QUIT was seen, as WaitSeconds does.
bool YieldToMessageLoop();

}  // namespace tarvelin
