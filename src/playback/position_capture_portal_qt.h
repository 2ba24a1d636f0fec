#pragma once

#include <functional>
#include <optional>

#include "playback/player.h"

namespace tarvelin {

// F6 on GNOME, where no protocol tells a client where the pointer is, and a
// window that appears under a pointer at rest is not told that it is there:
// a transparent window is put full screen on every screen for an instant,
// then `nudge` moves the pointer by nothing (through the remote desktop
// portal), upon which the compositor tells the window under the pointer
// where the pointer is in it; that screen's place in the layout gives the
// global position. Nothing is clicked and the pointer stays where it is.
// Empty when no window heard of the pointer in time.
std::optional<PointerPosition> CapturePointerPositionByNudge(const std::function<void()>& nudge, int timeoutMs = 2000);

}  // namespace tarvelin
