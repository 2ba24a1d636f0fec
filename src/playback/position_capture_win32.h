#pragma once

#include <windows.h>

namespace tarvelin {

// F6 capture: writes the pointer position into Form1's lblXPosition and
// lblYPosition. It sees the key before the focused control does and never
// consumes it.
class PositionCapture {
 public:
  PositionCapture(HWND form, HWND labelX, HWND labelY) : form_(form), labelX_(labelX), labelY_(labelY) {}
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
  HWND labelX_;
  HWND labelY_;
  HHOOK modalHook_ = nullptr;
};

}  // namespace tarvelin
