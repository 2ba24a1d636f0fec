#include "playback/window_manager_x11.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/sync.h>
#include <xcb/xproto.h>

#include <cstring>

namespace tarvelin {
namespace {

// Xlib's default handler ends the program on any error; a window that goes
// away between a test and a request is no reason to.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class QuietErrors {
 public:
  explicit QuietErrors(Display* display) : display_(display), old_(XSetErrorHandler(&IgnoreError)) {}
  ~QuietErrors() {
    XSync(display_, False);
    XSetErrorHandler(old_);
  }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  Display* display_;
  XErrorHandler old_;
};

// A 32-bit window or atom property's first `max` values.
int ReadLongs(Display* display, Window window, Atom property, Atom type, unsigned long* out, int max) {
  Atom actualType = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, max, False, type, &actualType, &format, &count, &after, &data) !=
      Success) {
    return 0;
  }
  int n = 0;
  if (data && format == 32 && actualType == type) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    for (; n < static_cast<int>(count) && n < max; ++n) out[n] = values[n];
  }
  if (data) XFree(data);
  return n;
}

}  // namespace

X11WindowManager::X11WindowManager(_XDisplay* display) : display_(display) {
  if (!display_) return;
  wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
  netActiveWindow_ = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  netSupported_ = XInternAtom(display_, "_NET_SUPPORTED", False);
  netSupportingWmCheck_ = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  timeAtom_ = XInternAtom(display_, "_TARVELIN_TIME", False);
}

bool X11WindowManager::ManagerActivates() const {
  if (!display_) return false;
  const Window root = DefaultRootWindow(display_);
  QuietErrors quiet(display_);
  // A manager that runs names a window of its own on the root, which names
  // itself back; a stale name from one that has gone does not.
  unsigned long check = 0, self = 0;
  if (ReadLongs(display_, root, netSupportingWmCheck_, XA_WINDOW, &check, 1) != 1 || !check) return false;
  if (ReadLongs(display_, check, netSupportingWmCheck_, XA_WINDOW, &self, 1) != 1 || self != check) return false;
  unsigned long supported[1024];
  const int n = ReadLongs(display_, root, netSupported_, XA_ATOM, supported, 1024);
  for (int i = 0; i < n; ++i) {
    if (supported[i] == netActiveWindow_) return true;
  }
  return false;
}

bool X11WindowManager::Viewable(unsigned long window) const {
  if (!display_ || !window) return false;
  QuietErrors quiet(display_);
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display_, window, &attributes) && attributes.map_state == IsViewable;
}

bool X11WindowManager::HasFocus(unsigned long window) const {
  if (!display_) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus == window;
}

unsigned long X11WindowManager::ServerTime() {
  if (!display_) return 0;
  // A property change on a window of our own comes back with the server's
  // time stamp.
  if (!timeWindow_) {
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    timeWindow_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, CWEventMask, &attributes);
  }
  XChangeProperty(display_, timeWindow_, timeAtom_, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event;
  XWindowEvent(display_, timeWindow_, PropertyChangeMask, &event);
  return event.xproperty.time;
}

unsigned long X11WindowManager::LastInputTime() {
  const unsigned long now = ServerTime();
  if (!now) return 0;
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XSyncQueryExtension(display_, &eventBase, &errorBase) || !XSyncInitialize(display_, &major, &minor)) {
    return now;
  }
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
  unsigned long idle = 0;
  for (int i = 0; counters && i < count; ++i) {
    if (std::strcmp(counters[i].name, "IDLETIME") != 0) continue;
    XSyncValue value;
    if (XSyncQueryCounter(display_, counters[i].counter, &value)) idle = XSyncValueLow32(value);
  }
  if (counters) XSyncFreeSystemCounterList(counters);
  return idle < now ? now - idle : now;
}

bool X11WindowManager::TakeFocus(unsigned long window) {
  if (!display_ || !window) return false;
  if (ManagerActivates()) {
    // As a pager asks for it: the manager weighs the time against the
    // focused window's last use, so a request for the user's own last input
    // (the key that ended the run) is granted, an older one may not be.
    const unsigned long when = LastInputTime();
    unsigned long active = 0;
    ReadLongs(display_, DefaultRootWindow(display_), netActiveWindow_, XA_WINDOW, &active, 1);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = netActiveWindow_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // from an application
    event.xclient.data.l[1] = static_cast<long>(when);
    event.xclient.data.l[2] = static_cast<long>(active);
    QuietErrors quiet(display_);
    return XSendEvent(display_, DefaultRootWindow(display_), False, SubstructureRedirectMask | SubstructureNotifyMask,
                      &event) != 0;
  }
  // No manager: the focus is set here. CurrentTime is never older than the
  // last focus change, which the toolkit's own, older time stamp may be.
  if (!Viewable(window)) return false;
  QuietErrors quiet(display_);
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  return true;
}

bool X11WindowManager::IsCloseRequest(const void* xcbEvent, unsigned long window) const {
  if (!xcbEvent || !wmDeleteWindow_) return false;
  const auto* generic = static_cast<const xcb_generic_event_t*>(xcbEvent);
  if ((generic->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
  const auto* message = static_cast<const xcb_client_message_event_t*>(xcbEvent);
  return message->format == 32 && message->window == window && message->type == wmProtocols_ &&
         message->data.data32[0] == wmDeleteWindow_;
}

}  // namespace tarvelin
