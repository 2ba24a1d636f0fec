#pragma once

#include "playback/display_x11.h"

namespace tarvelin {

// A top-level window's dealings with the X11 window manager, on a connection
// of the program's own: taking the keyboard focus back, and telling the
// manager's close request apart from the window toolkit's events.
class X11WindowManager {
 public:
  explicit X11WindowManager(_XDisplay* display);
  X11WindowManager(const X11WindowManager&) = delete;
  X11WindowManager& operator=(const X11WindowManager&) = delete;

  // Whether a window manager that activates windows on request
  // (_NET_ACTIVE_WINDOW) runs on the screen.
  bool ManagerActivates() const;
  // True once `window` can be given the focus: it is shown on the screen.
  bool Viewable(unsigned long window) const;
  bool HasFocus(unsigned long window) const;
  // Gives `window` the keyboard focus the way X11 allows: asks the window
  // manager, with the time of the user's last input, where one runs, and
  // sets the focus itself where none does. False when it could not.
  bool TakeFocus(unsigned long window);
  // Whether `xcbEvent` (an xcb_generic_event_t) is a WM_DELETE_WINDOW
  // request for `window`.
  bool IsCloseRequest(const void* xcbEvent, unsigned long window) const;

  // The server's time now, and that of the user's last key or pointer input
  // (now less the server's idle time); 0 when it cannot tell.
  unsigned long ServerTime();
  unsigned long LastInputTime();

 private:
  _XDisplay* display_;
  unsigned long wmProtocols_ = 0;
  unsigned long wmDeleteWindow_ = 0;
  unsigned long netActiveWindow_ = 0;
  unsigned long netSupported_ = 0;
  unsigned long netSupportingWmCheck_ = 0;
  unsigned long timeWindow_ = 0;  // ours, for reading the server's time
  unsigned long timeAtom_ = 0;
};

}  // namespace tarvelin
