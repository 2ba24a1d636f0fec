#pragma once

#include <windows.h>

#include <functional>
#include <string_view>

#include "base/unique_handle_win32.h"

namespace tarvelin {

// F6 capture: writes the pointer position into Form1's lblXPosition and
// lblYPosition. It sees the key before the focused control does and never
// consumes it.
class PositionCapture {
 public:
  using SetCaption = std::function<void(std::string_view text)>;
  PositionCapture(HWND form, SetCaption setX, SetCaption setY);
  PositionCapture(HWND form, HWND labelX, HWND labelY);  // sets the window texts
  ~PositionCapture();
  PositionCapture(const PositionCapture&) = delete;
  PositionCapture& operator=(const PositionCapture&) = delete;

  // For the program's message filter (main loop and nested pumps): captures
  // on F6 sent to Form1 or one of its controls while Form1 is active. Always
  // returns false, so the key is dispatched as usual.
  bool FilterMessage(const MSG& msg);

  // Modal loops of this thread (message boxes) bypass the program's filter;
  // a WH_MSGFILTER hook sees their messages, and F6 in a window owned by
  // Form1 captures too. One PositionCapture at a time watches them.
  void WatchModalLoops();
  void StopWatchingModalLoops();

  // Reads GetCursorPos into the two labels, X first.
  void Capture();

 private:
  static LRESULT CALLBACK MessageFilterProc(int code, WPARAM wParam, LPARAM lParam);

  HWND form_;
  SetCaption setX_;
  SetCaption setY_;
  HookHandle modalHook_;
};

}  // namespace tarvelin
