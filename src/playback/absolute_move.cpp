#include "playback/absolute_move.h"

#include <algorithm>

namespace tarvelin {
namespace {

constexpr std::int64_t kUnits = 65536;

std::int32_t ToNormalized(std::int32_t pixel, std::int32_t origin, std::int32_t extent) {
  if (extent <= 0) return 0;
  const std::int64_t offset = std::clamp<std::int64_t>(static_cast<std::int64_t>(pixel) - origin, 0, extent - 1);
  // The system takes floor(n * extent / 65536): the smallest n whose pixel is
  // `offset` lands on it, and no larger n is needed for a screen of at most
  // 65536 pixels.
  const std::int64_t normalized = (offset * kUnits + extent - 1) / extent;
  return static_cast<std::int32_t>(std::min<std::int64_t>(normalized, kUnits - 1));
}

}  // namespace

AbsoluteInput ToAbsoluteInput(std::int32_t x, std::int32_t y, const VirtualScreen& screen) {
  return {ToNormalized(x, screen.left, screen.width), ToNormalized(y, screen.top, screen.height)};
}

std::int32_t AbsoluteToPixel(std::int32_t normalized, std::int32_t origin, std::int32_t extent) {
  return static_cast<std::int32_t>(origin + static_cast<std::int64_t>(normalized) * extent / kUnits);
}

}  // namespace tarvelin
