/*
 * Shows the Wayland notice in a plain box when the session type reads wayland.
 */
#include "linux/wayland_notice.h"

#include <cstdlib>
#include <string_view>

namespace tarvelin {

bool IsWaylandSession(const char* sessionType) {
  // Exact match only: an unset variable or any other value gives false.
  return sessionType != nullptr && std::string_view(sessionType) == "wayland";
}

void ShowWaylandNoticeIfNeeded(MessageBoxPort& boxes) {
  if (IsWaylandSession(std::getenv("XDG_SESSION_TYPE"))) boxes.Show(kWaylandNotice, kAppTitle, MessageIcon::kNone);
}

}  // namespace tarvelin
