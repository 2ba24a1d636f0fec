/*
 * Passes every message of the thread through one shared filter before translation and dispatch,
 * whether it comes from the main loop or from a nested pump.
 */
#include "base/message_loop_win32.h"

#include <utility>

namespace tarvelin {
namespace {

// A function-local static, so the filter exists before any loop or SetMessageFilter first touches
// it.
MessageFilter& Filter() {
  static MessageFilter filter;
  return filter;
}

}  // namespace

void SetMessageFilter(MessageFilter filter) { Filter() = std::move(filter); }

void DispatchOne(MSG& msg) {
  if (const MessageFilter& filter = Filter()) {
    bool handled = false;
    // A filter that throws counts as not handled, and the message is dispatched normally.
    try {
      handled = filter(msg);
    } catch (...) {
    }
    if (handled) return;
  }
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

bool PumpPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    DispatchOne(msg);
  }
  return true;
}

int RunMessageLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchOne(msg);
  return static_cast<int>(msg.wParam);
}

}  // namespace tarvelin
