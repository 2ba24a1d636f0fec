#include "playback/remote_desktop_portal_qt.h"

#include <gtest/gtest.h>

namespace tarvelin {

void PrintTo(const StreamSpot& spot, std::ostream* out) { *out << spot.node << "@" << spot.x << "," << spot.y; }

namespace {

TEST(RemoteDesktopPortalTest, AGlobalSpotLandsInTheStreamOfItsMonitorOrAtTheNearestEdge) {
  // Two monitors side by side, the second lower and smaller.
  const std::vector<PortalStream> streams = {{40, {0, 0, 1280, 1024}}, {41, {1280, 200, 800, 600}}};
  struct Case {
    std::int32_t x, y;
    StreamSpot spot;
  } cases[] = {
      {0, 0, {40, 0, 0}},
      {1279, 1023, {40, 1279, 1023}},
      {1280, 200, {41, 0, 0}},
      {1500, 450, {41, 220, 250}},
      {2079, 799, {41, 799, 599}},
      {-35, 100, {40, 0, 100}},      // left of everything: the first monitor's edge
      {3000, 500, {41, 799, 300}},   // beyond the right one
      {1500, 100, {41, 220, 0}},     // above the second monitor, beside the first
      {1400, 1000, {40, 1279, 1000}},  // under the second, nearer the first's edge
      {1400, 850, {41, 120, 599}},     // nearer the second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpotInStreams(streams, c.x, c.y), c.spot) << c.x << "," << c.y;
  }
  EXPECT_FALSE(SpotInStreams({}, 10, 10).has_value());
  // A stream of no known size reaches every spot from its corner.
  EXPECT_EQ(SpotInStreams({{7, {0, 0, 0, 0}}}, 3000, 2000), (StreamSpot{7, 3000, 2000}));
}

}  // namespace
}  // namespace tarvelin
