#pragma once

#include <cstdint>

namespace tarvelin {

// The virtual screen: the box around every monitor, in the pixels that
// GetCursorPos reports. Its origin is negative when a monitor lies left of or
// above the primary one.
struct VirtualScreen {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A position in the normalized coordinates (0 to 65535 on each axis) of an
// absolute move over the whole virtual screen.
struct AbsoluteInput {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// The normalized coordinates that the system maps back onto exactly the
// pixel (x, y). Positions beyond the virtual screen go to its nearest edge,
// where the system would keep the pointer anyway.
AbsoluteInput ToAbsoluteInput(std::int32_t x, std::int32_t y, const VirtualScreen& screen);

// The system's own mapping of one normalized axis back onto pixels.
std::int32_t AbsoluteToPixel(std::int32_t normalized, std::int32_t origin, std::int32_t extent);

}  // namespace tarvelin
