#include "playback/mouse_win32.h"

namespace tarvelin {

Win32Mouse::Win32Mouse()
    : Win32Mouse([](int x, int y) { return ::SetCursorPos(x, y); },
                 [](UINT count, INPUT* inputs, int size) { return ::SendInput(count, inputs, size); }) {}

// Coordinates go to the system as they are: positions left of or above the
// primary screen are negative, and the system itself keeps the pointer on a
// screen. Results are not examined: a refused move or click goes unnoticed.
void Win32Mouse::MoveMouse(std::int32_t x, std::int32_t y) { setCursorPos_(x, y); }

void Win32Mouse::SingleClick() {
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
}

void Win32Mouse::DoubleClick() {
  SingleClick();
  SingleClick();
}

void Win32Mouse::Button(DWORD flags) {
  // No MOVE or ABSOLUTE flag and zero dx/dy: the event acts at the pointer.
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  sendInput_(1, &input, sizeof(INPUT));
}

}  // namespace tarvelin
