#include "playback/mouse_wlroots_wayland.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "playback/wayland_session_wayland.h"
#include "playback/wayland_time_wayland.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tarvelin {

WlrootsMouse::WlrootsMouse(WaylandSession& session) : WaylandMouse(session) {
  if (!session_.VirtualPointerManager()) return;
  pointer_ = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(session_.VirtualPointerManager(), session_.Seat());
  // The seat gains its pointer now; a click sent before the compositor has
  // set it up would be lost.
  session_.Roundtrip();
}

WlrootsMouse::~WlrootsMouse() {
  if (!pointer_) return;
  zwlr_virtual_pointer_v1_destroy(pointer_);
  session_.Flush();
}

void WlrootsMouse::MoveMouse(std::int32_t x, std::int32_t y) {
  if (!pointer_) return;
  // Outputs that came or went are known: the program reads the compositor's
  // events between the run's steps.
  const auto bounds = session_.Bounds();
  if (!bounds) return;
  const AbsoluteMotion motion = MotionToLayoutSpot(*bounds, x, y);
  zwlr_virtual_pointer_v1_motion_absolute(pointer_, WaylandTime(), motion.x, motion.y, motion.xExtent, motion.yExtent);
  zwlr_virtual_pointer_v1_frame(pointer_);
  session_.Flush();
}

void WlrootsMouse::Button(bool down) {
  zwlr_virtual_pointer_v1_button(pointer_, WaylandTime(), BTN_LEFT,
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
  zwlr_virtual_pointer_v1_frame(pointer_);
}

void WlrootsMouse::Nudge() {
  if (!pointer_) return;
  zwlr_virtual_pointer_v1_motion(pointer_, WaylandTime(), wl_fixed_from_int(0), wl_fixed_from_int(0));
  zwlr_virtual_pointer_v1_frame(pointer_);
}

}  // namespace tarvelin
