#include "splash/splash_layout.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tarvelin {
namespace {

TEST(SplashLayout, WindowAndControlsFollowThePicture) {
  const SplashLayout l = LayOutSplash(4000, 3000);
  EXPECT_EQ(l.windowWidth, 4000);
  EXPECT_EQ(l.windowHeight, 3300);
  EXPECT_EQ(l.image, (TwipRect{0, 0, 4000, 3300}));
  EXPECT_EQ(l.check, (TwipRect{120, 2905, 4215, 375}));
  EXPECT_EQ(l.lines[0], (TwipLine{0, 0, 0, 10000}));
  EXPECT_EQ(l.lines[1], (TwipLine{0, 0, 10000, 0}));
  EXPECT_EQ(l.lines[2], (TwipLine{3990, 0, 3990, 10000}));
  EXPECT_EQ(l.lines[3], (TwipLine{0, 3290, 10000, 3290}));
}

TEST(SplashLayout, CheckBoxKeepsItsWidthBesideANarrowPicture) {
  const SplashLayout l = LayOutSplash(1500, 600);
  EXPECT_EQ(l.windowWidth, 1500);
  EXPECT_EQ(l.check, (TwipRect{120, 505, 4215, 375}));
  EXPECT_EQ(l.lines[2], (TwipLine{1490, 0, 1490, 10000}));
}

TEST(SplashLayout, LinesStopAt10000BesideAVeryWidePicture) {
  const SplashLayout l = LayOutSplash(12000, 11000);
  EXPECT_EQ(l.windowWidth, 12000);
  EXPECT_EQ(l.windowHeight, 11300);
  EXPECT_EQ(l.lines[0].y2, 10000);
  EXPECT_EQ(l.lines[1].x2, 10000);
  EXPECT_EQ(l.lines[2], (TwipLine{11990, 0, 11990, 10000}));
  EXPECT_EQ(l.lines[3], (TwipLine{0, 11290, 10000, 11290}));
}

TEST(SplashLayout, OnlyATextReadingAsZeroOrNoNumberShowsTheSplash) {
  const NumberFormat dot{".", ","};
  const NumberFormat comma{",", "."};
  struct Case {
    std::string_view text;
    const NumberFormat& format;
    bool wanted;
  };
  const Case cases[] = {
      {"0", dot, true},   {" 0 ", dot, true}, {"-0", dot, true},  {"0.0", dot, true},  {"0,0", comma, true},
      {"1", dot, false},  {"2", dot, false},  {"-1", dot, false}, {"0.4", dot, false}, {"1e-300", dot, false},
      {"abc", dot, true}, {"", dot, true},    {"1x", dot, true},
  };
  for (const Case& c : cases) EXPECT_EQ(SplashWanted(c.text, c.format), c.wanted) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tarvelin
