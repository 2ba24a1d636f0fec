#include "playback/mouse_wayland.h"

#include "playback/wayland_session_wayland.h"

namespace tarvelin {

void WaylandMouse::Clicks(int count) {
  if (!Ready()) return;
  for (int i = 0; i < count; ++i) {
    Button(true);
    Button(false);
  }
  session_.Flush();
  session_.DispatchPending();
}

}  // namespace tarvelin
