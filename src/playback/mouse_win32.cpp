#include "playback/mouse_win32.h"

namespace tarvelin {

MouseSystem SystemMouse() {
  return MouseSystem{
      [](UINT count, INPUT* inputs, int size) { return ::SendInput(count, inputs, size); },
      [](int x, int y) { return ::SetCursorPos(x, y); },
      [](POINT* point) { return ::GetCursorPos(point); },
      [](int index) { return ::GetSystemMetrics(index); },
      [] { return ::GetLastError(); },
      [] { return ::GetTickCount64(); },
  };
}

// A move that is an input event reaches programs that read raw input, which
// SetCursorPos never does. VIRTUALDESK maps the coordinates over every
// monitor, those left of or above the primary one included.
void Win32Mouse::MoveMouse(std::int32_t x, std::int32_t y) {
  const AbsoluteInput to = ToAbsoluteInput(x, y, Screen());
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = to.dx;
  input.mi.dy = to.dy;
  input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  Send(&input, 1);
  if (refused_) return;
  // The system's mapping back to pixels is not documented to the pixel, and a
  // position off every screen cannot be reached by it: where the pointer did
  // not land on the pixel asked, it is put there as before, coordinates
  // unchanged, and the system keeps it on a screen.
  POINT now{};
  if (!system_.getCursorPos(&now) || now.x != x || now.y != y) {
    system_.setCursorPos(x, y);
    screenRead_ = false;
  }
}

// Asking for the layout costs a trip to the display driver under Wine, a
// tenth of a bare action's time; it is asked again after a while or after a
// move that missed.
VirtualScreen Win32Mouse::Screen() {
  const ULONGLONG now = system_.tickCount();
  if (!screenRead_ || now - screenReadAt_ >= kScreenLayoutHoldMilliseconds) {
    screen_ = {system_.getSystemMetrics(SM_XVIRTUALSCREEN), system_.getSystemMetrics(SM_YVIRTUALSCREEN),
               system_.getSystemMetrics(SM_CXVIRTUALSCREEN), system_.getSystemMetrics(SM_CYVIRTUALSCREEN)};
    screenRead_ = true;
    screenReadAt_ = now;
  }
  return screen_;
}

void Win32Mouse::Click(int clicks) {
  // The primary button, the one the user clicks with: the physical right one
  // when the buttons are swapped. Read at each click, as the user may change
  // it during a run.
  const bool swapped = system_.getSystemMetrics(SM_SWAPBUTTON) != 0;
  const DWORD down = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  const DWORD up = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  // One call, so that no input of the user's can fall between the
  // transitions. No MOVE or ABSOLUTE flag and zero dx/dy: they act at the
  // pointer.
  INPUT inputs[4]{};
  const UINT count = static_cast<UINT>(clicks * 2);
  for (UINT i = 0; i < count; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 0 ? down : up;
  }
  Send(inputs, count);
}

void Win32Mouse::Send(INPUT* inputs, UINT count) {
  const UINT sent = system_.sendInput(count, inputs, sizeof(INPUT));
  refused_ = sent == 0 && system_.getLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace tarvelin
