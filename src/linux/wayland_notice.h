#pragma once

#include <string_view>

#include "base/message_box.h"

namespace tarvelin {

inline constexpr std::string_view kWaylandNotice =
    "This desktop runs a Wayland session. Tarvelin moves the pointer, clicks and watches for Ctrl + Alt + S "
    "through X11, so it reaches only programs that run on X11 or XWayland.";

// Whether the session named by XDG_SESSION_TYPE is a Wayland one.
bool IsWaylandSession(const char* sessionType);

// Says so once, in a plain box, when the session is a Wayland one.
void ShowWaylandNoticeIfNeeded(MessageBoxPort& boxes);

}  // namespace tarvelin
