#include "playback/absolute_move.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarvelin {
namespace {

// The normalized coordinates land on exactly the pixel asked, through the
// system's own mapping, on every layout: one screen, a second one left of or
// above the primary (negative origin), odd sizes, the largest virtual screen.
TEST(AbsoluteMove, EveryPixelOfTheVirtualScreenIsReachedExactly) {
  const VirtualScreen layouts[] = {
      {0, 0, 1280, 1024},     {0, 0, 1920, 1080},        {-1920, 0, 3840, 1080}, {-1280, -1024, 2560, 2048},
      {0, -600, 2880, 1680},  {-2560, -337, 4480, 1777}, {0, 0, 1, 1},           {0, 0, 3, 65536},
      {-32768, -7, 65536, 7},
  };
  for (const VirtualScreen& s : layouts) {
    SCOPED_TRACE(testing::Message() << s.left << "," << s.top << " " << s.width << "x" << s.height);
    // Every column and row of smaller screens; a stride over the largest.
    const std::int32_t strideX = std::max(1, s.width / 4096), strideY = std::max(1, s.height / 4096);
    for (std::int32_t x = s.left; x < s.left + s.width; x += strideX) {
      const AbsoluteInput in = ToAbsoluteInput(x, s.top, s);
      ASSERT_GE(in.dx, 0);
      ASSERT_LE(in.dx, 65535);
      ASSERT_EQ(AbsoluteToPixel(in.dx, s.left, s.width), x);
    }
    for (std::int32_t y = s.top; y < s.top + s.height; y += strideY) {
      const AbsoluteInput in = ToAbsoluteInput(s.left, y, s);
      ASSERT_EQ(AbsoluteToPixel(in.dy, s.top, s.height), y);
    }
    // The last pixel, whatever the stride.
    const AbsoluteInput last = ToAbsoluteInput(s.left + s.width - 1, s.top + s.height - 1, s);
    EXPECT_EQ(AbsoluteToPixel(last.dx, s.left, s.width), s.left + s.width - 1);
    EXPECT_EQ(AbsoluteToPixel(last.dy, s.top, s.height), s.top + s.height - 1);
  }
}

TEST(AbsoluteMove, PositionsOffTheVirtualScreenGoToItsNearestEdge) {
  const VirtualScreen s{-1920, -200, 3840, 1280};
  struct Case {
    std::int32_t x, y, px, py;
  } const cases[] = {
      {-5000, 0, -1920, 0},
      {5000, 0, 1919, 0},
      {0, -201, 0, -200},
      {0, 1080, 0, 1079},
      {INT32_MIN, INT32_MAX, -1920, 1079},
      {INT32_MAX, INT32_MIN, 1919, -200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const AbsoluteInput in = ToAbsoluteInput(c.x, c.y, s);
    EXPECT_EQ(AbsoluteToPixel(in.dx, s.left, s.width), c.px);
    EXPECT_EQ(AbsoluteToPixel(in.dy, s.top, s.height), c.py);
  }
  EXPECT_EQ(ToAbsoluteInput(5, 5, VirtualScreen{0, 0, 0, 0}).dx, 0) << "no screen at all";
}

}  // namespace
}  // namespace tarvelin
