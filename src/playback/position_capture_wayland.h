#pragma once

#include <functional>
#include <optional>

#include "playback/player.h"

namespace tarvelin {

class WaylandSession;

// F6 on Wayland, where no protocol tells a client the pointer's global
// position: a transparent overlay is mapped for an instant on every output
// (layer shell); the compositor tells the surface under the pointer where the
// pointer entered it, and that surface's output gives the layout position.
// Nothing is clicked and the pointer does not move. Empty when the
// compositor offers no layer shell or said nothing in time.
//
// Some compositors (wlroots 0.18's sway) tell a surface mapped under a
// pointer at rest nothing until the pointer next moves. `nudge`, where given,
// sends a motion of nothing through the program's own pointer on the same
// connection once the overlays are shown, which makes them say it at once;
// then only what came before the compositor has handled the nudge counts, so
// that a spot the pointer reached later is never taken for the one F6 was
// pressed at.
std::optional<PointerPosition> CapturePointerPosition(WaylandSession& session, const std::function<void()>& nudge = {},
                                                      int timeoutMs = 1000);

// Whether CapturePointerPosition can work on this compositor.
bool CanCapturePointerPosition(const WaylandSession& session);

}  // namespace tarvelin
