#pragma once

#include <windows.h>

namespace tarvelin {

// The object behind a window created with that object as its creation
// parameter: kept in the window's user data from WM_NCCREATE on.
template <typename Owner>
Owner* WindowOwner(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
  }
  return reinterpret_cast<Owner*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The class window procedure of the program's own windows: each message goes
// to Owner::HandleMessage of the object behind the window, which learns its
// handle at WM_NCCREATE. An owner befriends its own specialisation.
template <typename Owner>
LRESULT CALLBACK OwnerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Owner* self = WindowOwner<Owner>(hwnd, message, lParam);
  if (self && message == WM_NCCREATE) self->hwnd_ = hwnd;
  if (!self || self->hwnd_ != hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // No exception may unwind into the system's dispatch.
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

}  // namespace tarvelin
