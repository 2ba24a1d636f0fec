/*
 * Checks LayoutBounds, which unites output rectangles into one bounding box, and
 * MotionToLayoutSpot, which turns a screen spot into an absolute motion measured from that box's
 * corner with the box's size as extent.
 */
#include "playback/pointer_layout.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(PointerLayoutTest, TheBoxSpansEveryOutput) {
  struct Case {
    const char* what;
    std::vector<LayoutRect> outputs;
    std::optional<LayoutRect> box;
  } cases[] = {
      {"none", {}, std::nullopt},
      {"one", {{0, 0, 1280, 1024}}, LayoutRect{0, 0, 1280, 1024}},
      {"side by side, different heights", {{0, 0, 1280, 1024}, {1280, 0, 800, 600}}, LayoutRect{0, 0, 2080, 1024}},
      {"left of the first, above it", {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}}, LayoutRect{-1280, -200, 3200, 1280}},
      {"an output of no size is skipped", {{0, 0, 0, 0}, {100, 50, 640, 480}}, LayoutRect{100, 50, 640, 480}},
  };
  // For the shifted case: left -1280, right 0 + 1920, so width 3200; top -200, bottom max(1080,
  // -200 + 1024) = 1080, so height 1280.
  for (const Case& c : cases) EXPECT_EQ(LayoutBounds(c.outputs), c.box) << c.what;
}

TEST(PointerLayoutTest, ASpotBecomesItsOffsetInTheBoxWithTheBoxAsExtent) {
  const LayoutRect twoOutputs{0, 0, 2080, 1024};
  const LayoutRect shifted{-1280, -200, 3200, 1280};
  struct Case {
    LayoutRect box;
    std::int32_t x, y;
    AbsoluteMotion motion;
  } cases[] = {
      {twoOutputs, 150, 80, {150, 80, 2080, 1024}},
      {twoOutputs, 1500, 300, {1500, 300, 2080, 1024}},  // on the second output
      {twoOutputs, 0, 0, {0, 0, 2080, 1024}},
      {twoOutputs, 5000, -7, {2079, 0, 2080, 1024}},  // clamped to the edge
      {shifted, -1280, -200, {0, 0, 3200, 1280}},
      {shifted, 0, 0, {1280, 200, 3200, 1280}},
  };
  for (const Case& c : cases) {
    const AbsoluteMotion motion = MotionToLayoutSpot(c.box, c.x, c.y);
    EXPECT_EQ(motion, c.motion) << c.x << "," << c.y;
    // The compositor's mapping back lands on the spot asked for.
    if (c.x >= c.box.x && c.x < c.box.x + c.box.width) {
      // Multiplies in 64 bits before dividing; only spots inside the box are checked, since
      // clamped ones map back to the edge.
      EXPECT_EQ(c.box.x + static_cast<std::int64_t>(motion.x) * c.box.width / motion.xExtent, c.x);
    }
  }
  // An empty box gives the all-zero motion.
  EXPECT_EQ(MotionToLayoutSpot(LayoutRect{}, 5, 5), AbsoluteMotion{});
}

}  // namespace
}  // namespace tarvelin
