#include "playback/mouse_x11.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tarvelin {
namespace {

constexpr unsigned kLeftButton = 1;

bool HasXTest(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

}  // namespace

X11Mouse::X11Mouse(_XDisplay* display) : display_(HasXTest(display) ? display : nullptr) {}

void X11Mouse::MoveMouse(std::int32_t x, std::int32_t y) {
  if (!display_) return;
  // Screen -1 is the one the pointer is on; the server clamps positions
  // outside it, as SetCursorPos does.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XFlush(display_);
}

void X11Mouse::Button(bool down) { XTestFakeButtonEvent(display_, kLeftButton, down ? True : False, CurrentTime); }

void X11Mouse::SingleClick() {
  if (!display_) return;
  Button(true);
  Button(false);
  XFlush(display_);
}

void X11Mouse::DoubleClick() {
  if (!display_) return;
  // Sent together, with no delay between the pairs.
  Button(true);
  Button(false);
  Button(true);
  Button(false);
  XFlush(display_);
}

std::optional<PointerPosition> QueryPointerPosition(_XDisplay* display) {
  if (!display) return std::nullopt;
  Window root = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  // False only says the pointer is on another X screen; its position on
  // that screen's root is still given, and taken as it is.
  XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  return PointerPosition{rootX, rootY};
}

}  // namespace tarvelin
