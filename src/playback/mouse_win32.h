#pragma once

#include <windows.h>

#include <functional>

#include "playback/absolute_move.h"
#include "playback/player.h"

namespace tarvelin {

// The calls the mouse makes, so that a test can watch them.
struct MouseSystem {
  std::function<UINT(UINT count, INPUT* inputs, int size)> sendInput;
  std::function<BOOL(int x, int y)> setCursorPos;
  std::function<BOOL(POINT* point)> getCursorPos;
  std::function<int(int index)> getSystemMetrics;
  std::function<DWORD()> getLastError;
  std::function<ULONGLONG()> tickCount;
};

// How long the virtual screen's layout is taken as read: a change of
// monitors meanwhile is caught by the read-back after the move.
inline constexpr ULONGLONG kScreenLayoutHoldMilliseconds = 1000;
MouseSystem SystemMouse();

// Moves the pointer with an absolute input event over the virtual screen and
// clicks the primary button wherever the pointer is, all the presses and
// releases of a single or double click in one call.
class Win32Mouse : public Mouse {
 public:
  Win32Mouse() : Win32Mouse(SystemMouse()) {}
  explicit Win32Mouse(MouseSystem system) : system_(std::move(system)) {}

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  void SingleClick() override { Click(1); }
  void DoubleClick() override { Click(2); }

  // Whether the last move or click was refused with access denied: input
  // goes to a desktop that is not the user's.
  bool LastInputRefused() const { return refused_; }

 private:
  void Click(int clicks);
  void Send(INPUT* inputs, UINT count);
  VirtualScreen Screen();

  MouseSystem system_;
  bool refused_ = false;
  VirtualScreen screen_;
  ULONGLONG screenReadAt_ = 0;
  bool screenRead_ = false;
};

}  // namespace tarvelin
