/*
 * Owns an Xlib display connection of its own, closed on destruction only if opening it succeeded.
 */
#include "playback/display_x11.h"

#include <X11/Xlib.h>

namespace tarvelin {

X11Connection::X11Connection(const char* displayName) : display_(XOpenDisplay(displayName)) {}

X11Connection::~X11Connection() {
  if (display_) XCloseDisplay(display_);
}

int X11Connection::Fd() const { return display_ ? ConnectionNumber(display_) : -1; }

}  // namespace tarvelin
