#pragma once

// No X11 header here: its macros (None, Bool, Status, KeyPress) break the
// headers of the toolkits that include this one.
struct _XDisplay;

namespace tarvelin {

// A connection of the program's own to the X server, apart from the one the
// window toolkit keeps. Empty when the server cannot be reached.
class X11Connection {
 public:
  // nullptr: the display named by DISPLAY.
  explicit X11Connection(const char* displayName = nullptr);
  ~X11Connection();
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  _XDisplay* Get() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }
  // The socket to watch for incoming events; -1 without a connection.
  int Fd() const;

 private:
  _XDisplay* display_ = nullptr;
};

}  // namespace tarvelin
