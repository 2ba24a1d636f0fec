#include "playback/mouse_kwin_wayland.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "playback/wayland_session_wayland.h"

namespace tarvelin {

namespace {
// Absolute motion came with version 3.
constexpr std::uint32_t kAbsoluteMotionSince = 3;
}  // namespace

KwinMouse::KwinMouse(WaylandSession& session) : WaylandMouse(session) {
  org_kde_kwin_fake_input* input = session_.FakeInput();
  if (!input || org_kde_kwin_fake_input_get_version(input) < kAbsoluteMotionSince) return;
  org_kde_kwin_fake_input_authenticate(input, "Tarvelin", "Plays the clicks of your action list");
  available_ = session_.Roundtrip();
}

void KwinMouse::MoveMouse(std::int32_t x, std::int32_t y) {
  if (!available_) return;
  org_kde_kwin_fake_input_pointer_motion_absolute(session_.FakeInput(), wl_fixed_from_int(x), wl_fixed_from_int(y));
  session_.Flush();
}

void KwinMouse::Button(bool down) {
  org_kde_kwin_fake_input_button(session_.FakeInput(), BTN_LEFT,
                                 down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
}

void KwinMouse::Nudge() {
  if (!available_) return;
  org_kde_kwin_fake_input_pointer_motion(session_.FakeInput(), wl_fixed_from_int(0), wl_fixed_from_int(0));
}

}  // namespace tarvelin
