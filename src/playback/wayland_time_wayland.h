#pragma once

#include <chrono>
#include <cstdint>

namespace tarvelin {

// An input event's time: milliseconds on the monotonic clock, as devices
// stamp theirs.
inline std::uint32_t WaylandTime() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace tarvelin
