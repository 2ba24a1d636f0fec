/*
 * Finds the box around the compositor's outputs in layout space and turns a layout spot into an
 * absolute virtual-pointer motion over that box. The box's origin is subtracted from the spot, and
 * its size becomes the motion's extent.
 */
#include "playback/pointer_layout.h"

#include <algorithm>

namespace tarvelin {

std::optional<LayoutRect> LayoutBounds(const std::vector<LayoutRect>& outputs) {
  std::optional<LayoutRect> box;
  // Right and bottom edges are kept in 64 bits so that x + width near the int32 limit cannot
  // overflow.
  std::int64_t right = 0, bottom = 0;
  for (const LayoutRect& output : outputs) {
    if (output.width <= 0 || output.height <= 0) continue;
    const std::int64_t outputRight = std::int64_t{output.x} + output.width;
    const std::int64_t outputBottom = std::int64_t{output.y} + output.height;
    if (!box) {
      box = output;
      right = outputRight;
      bottom = outputBottom;
      continue;
    }
    box->x = std::min(box->x, output.x);
    box->y = std::min(box->y, output.y);
    right = std::max(right, outputRight);
    bottom = std::max(bottom, outputBottom);
  }
  if (box) {
    // Example: outputs {0,0,1920,1080} and {1920,-200,1280,1024} give x 0, y -200, width 3200 and
    // height 1280.
    box->width = static_cast<std::int32_t>(right - box->x);
    box->height = static_cast<std::int32_t>(bottom - box->y);
  }
  return box;
}

AbsoluteMotion MotionToLayoutSpot(const LayoutRect& bounds, std::int32_t x, std::int32_t y) {
  if (bounds.width <= 0 || bounds.height <= 0) return {};
  // The compositor puts x / xExtent of the way across the box: with the
  // box's own size as the extent, each unit is one logical pixel.
  const std::int64_t dx = std::clamp<std::int64_t>(std::int64_t{x} - bounds.x, 0, bounds.width - 1);
  const std::int64_t dy = std::clamp<std::int64_t>(std::int64_t{y} - bounds.y, 0, bounds.height - 1);
  return {static_cast<std::uint32_t>(dx), static_cast<std::uint32_t>(dy), static_cast<std::uint32_t>(bounds.width),
          static_cast<std::uint32_t>(bounds.height)};
}

}  // namespace tarvelin
