#pragma once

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
std::optional<PointerPosition> CapturePointerPosition(WaylandSession& session, int timeoutMs = 1000);

// Whether CapturePointerPosition can work on this compositor.
bool CanCapturePointerPosition(const WaylandSession& session);

}  // namespace tarvelin
