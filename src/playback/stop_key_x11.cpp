#include "playback/stop_key_x11.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace tarvelin {
namespace {

// Raw events reach every selecting client, grabs or not, from XInput 2.1 on.
int XInputOpcode(Display* display) {
  if (!display) return -1;
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error)) return -1;
  int major = 2, minor = 1;
  if (XIQueryVersion(display, &major, &minor) != Success) return -1;
  if (major < 2 || (major == 2 && minor < 1)) return -1;
  return opcode;
}

}  // namespace

X11StopKey::X11StopKey(_XDisplay* display, PlaybackState& state)
    : display_(display), state_(state), opcode_(XInputOpcode(display)) {}

X11StopKey::~X11StopKey() {
  if (installed_) Select(false);
}

void X11StopKey::Select(bool rawKeys) {
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  if (rawKeys) {
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
  }
  XIEventMask mask{};
  mask.deviceid = XIAllMasterDevices;
  mask.mask_len = sizeof(bits);
  mask.mask = bits;
  XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
  // Synchronous, so no key typed after an install is missed and none typed
  // after a remove is still taken.
  XSync(display_, False);
}

void X11StopKey::InstallKeyboardHook() {
  if (!Available()) return;
  // Keys held before the run began were never seen; they count as up.
  keys_.Reset();
  Select(true);
  installed_ = true;
  HandlePendingEvents();  // XSync may have read events into the queue
}

void X11StopKey::RemoveKeyboardHook() {
  if (!installed_) return;
  Select(false);
  installed_ = false;
  HandlePendingEvents();  // drops what arrived before the remove
}

int X11StopKey::VirtualKeyOf(unsigned keycode) const {
  switch (XkbKeycodeToKeysym(display_, static_cast<KeyCode>(keycode), 0, 0)) {
    case XK_Control_L:
    case XK_Control_R: return kVkControl;
    case XK_s:
    case XK_S: return kVkS;
    default: return 0;
  }
}

void X11StopKey::HandlePendingEvents() {
  if (!display_) return;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    XGenericEventCookie* cookie = &event.xcookie;
    if (cookie->type != GenericEvent || cookie->extension != opcode_ || !XGetEventData(display_, cookie)) continue;
    if (installed_ && (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease)) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      if (keys_.OnRawKey(VirtualKeyOf(static_cast<unsigned>(raw->detail)), cookie->evtype == XI_RawKeyPress)) {
        state_.stopRequested = true;
      }
    }
    XFreeEventData(display_, cookie);
  }
}

}  // namespace tarvelin
