#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvelin {

// A rectangle of the compositor's global layout (the space the desktop's
// display settings show), in logical pixels.
struct LayoutRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const LayoutRect&) const = default;
};

// The box around every output; none without an output of some size.
std::optional<LayoutRect> LayoutBounds(const std::vector<LayoutRect>& outputs);

// An absolute move as the virtual-pointer protocol takes it: a spot of the
// extent 0..xExtent, 0..yExtent, which the compositor spreads over the
// layout's box.
struct AbsoluteMotion {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t xExtent = 0;
  std::uint32_t yExtent = 0;
  bool operator==(const AbsoluteMotion&) const = default;
};

// The motion that lands on layout spot (x, y). A spot outside the box goes to
// its nearest edge, as SetCursorPos clamps to the screen.
AbsoluteMotion MotionToLayoutSpot(const LayoutRect& bounds, std::int32_t x, std::int32_t y);

}  // namespace tarvelin
