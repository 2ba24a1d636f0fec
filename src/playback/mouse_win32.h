#pragma once

#include <windows.h>

#include <functional>

#include "playback/player.h"

namespace tarvelin {

using SetCursorPosFunction = std::function<BOOL(int x, int y)>;
using SendInputFunction = std::function<UINT(UINT count, INPUT* inputs, int size)>;

// Puts the system pointer on a position and injects left clicks wherever it
// is: one input per button transition, no movement, no delay.
class Win32Mouse : public Mouse {
 public:
  Win32Mouse();  // the system's SetCursorPos and SendInput
  Win32Mouse(SetCursorPosFunction setCursorPos, SendInputFunction sendInput)
      : setCursorPos_(std::move(setCursorPos)), sendInput_(std::move(sendInput)) {}

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  void SingleClick() override;
  void DoubleClick() override;

 private:
  void Button(DWORD flags);

  SetCursorPosFunction setCursorPos_;
  SendInputFunction sendInput_;
};

}  // namespace tarvelin
