// A window of our own for the outside-in tests: logs every button press and
// release it receives, and every key press, one line each, to a file:
//   ready <window id>
//   press <button> <root x> <root y>
//   release <button> <root x> <root y>
//   key <keysym name> <state>
// Usage: x11_click_target LOGFILE X Y WIDTH HEIGHT [TITLE]
//        x11_click_target --close WINDOW
// The second form asks a window to close as a window manager's close box
// does (WM_DELETE_WINDOW), for displays that have no window manager.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Close(const char* windowText) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const Window window = std::strtoul(windowText, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--close") == 0) return Close(argv[2]);
  if (argc < 6) {
    std::fprintf(stderr, "usage: %s LOGFILE X Y WIDTH HEIGHT [TITLE]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  std::FILE* log = std::fopen(argv[1], "a");
  if (!log) return 1;
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const unsigned width = static_cast<unsigned>(std::atoi(argv[4])), height = static_cast<unsigned>(std::atoi(argv[5]));
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // stays exactly where it is put
  attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
  attributes.event_mask = ButtonPressMask | ButtonReleaseMask | KeyPressMask | ExposureMask | StructureNotifyMask;
  const Window window =
      XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent, InputOutput,
                    CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  XStoreName(display, window, argc > 6 ? argv[6] : "click target");
  XMapRaised(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    switch (event.type) {
      case MapNotify: std::fprintf(log, "ready %lu\n", window); break;
      case ButtonPress:
      case ButtonRelease:
        std::fprintf(log, "%s %u %d %d\n", event.type == ButtonPress ? "press" : "release", event.xbutton.button,
                     event.xbutton.x_root, event.xbutton.y_root);
        break;
      case KeyPress: {
        const KeySym sym = XLookupKeysym(&event.xkey, 0);
        const char* name = XKeysymToString(sym);
        std::fprintf(log, "key %s %u\n", name ? name : "?", event.xkey.state);
        break;
      }
      default: break;
    }
    std::fflush(log);
  }
}
