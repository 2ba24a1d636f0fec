#pragma once

#include <windows.h>

#include <functional>

namespace tarvelin {

// Sees every message of the program's loops (the main loop and each nested
// pump) before it is translated and dispatched. Returns true when it has
// handled the message completely (it is then not dispatched).
using MessageFilter = std::function<bool(MSG&)>;
void SetMessageFilter(MessageFilter filter);

// Filters, translates and dispatches one message.
void DispatchOne(MSG& msg);

// Handles every pending message of this thread, then returns. Returns false
// when WM_QUIT was seen; it is posted again so the outer loop ends too.
bool PumpPendingMessages();

// The program's main loop; returns the WM_QUIT exit code.
int RunMessageLoop();

}  // namespace tarvelin
