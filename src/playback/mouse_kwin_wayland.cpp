#include "playback/mouse_kwin_wayland.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"
#include "playback/wayland_session_wayland.h"

namespace tarvelin {

namespace {
// Absolute motion came with version 3.
constexpr std::uint32_t kAbsoluteMotionSince = 3;
// KWin handles fake input in the order it came, the user's keys behind it:
// a run of zero waits that outpaced it would queue requests ahead of
// Ctrl+S (70-100 ms at worst, measured). A sync every second action, and a
// wait whenever more than four are unanswered, keeps at most a handful of
// actions ahead of the key: Ctrl+S then ends a run within a few
// milliseconds, and a run still makes tens of thousands of actions a
// second.
constexpr int kActionsPerSync = 2;
constexpr int kMostSyncsAhead = 4;

void OnSynced(void* data, wl_callback* callback, std::uint32_t) {
  --*static_cast<int*>(data);
  wl_callback_destroy(callback);
}
const wl_callback_listener kSyncListener = {OnSynced};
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
  // A sync after a move answers for the clicks sent before it too.
  if (++sinceSync_ >= kActionsPerSync) {
    sinceSync_ = 0;
    wl_callback_add_listener(wl_display_sync(session_.Display()), &kSyncListener, &ahead_);
    ++ahead_;
  }
  session_.Flush();
  while (ahead_ > kMostSyncsAhead) {
    if (wl_display_dispatch(session_.Display()) < 0) return;
  }
}

KwinMouse::~KwinMouse() {
  // The syncs still out point at this object.
  if (ahead_ > 0) session_.Roundtrip();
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
