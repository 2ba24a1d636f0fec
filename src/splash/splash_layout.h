#pragma once

#include <array>
#include <string_view>

#include "base/numbers.h"

namespace tarvelin {

inline constexpr std::string_view kSplashCheckCaption = "Hide this at next startup";
inline constexpr std::string_view kShowAgainDefault = "0";

// Geometry of the splash window, in twips.
struct TwipRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const TwipRect&, const TwipRect&) = default;
};

struct TwipLine {
  int x1 = 0;
  int y1 = 0;
  int x2 = 0;
  int y2 = 0;
  friend bool operator==(const TwipLine&, const TwipLine&) = default;
};

struct SplashLayout {
  int windowWidth = 0;
  int windowHeight = 0;
  TwipRect image;                 // Image1: the picture plus a strip below it
  TwipRect check;                 // Check1
  std::array<TwipLine, 4> lines;  // Line1 (left), Line2 (top), Line3 (right), Line4 (bottom)
};

inline constexpr int kTwipsPerPixelAt96Dpi = 15;

// Lays the window out around a picture of the given natural size in twips.
SplashLayout LayOutSplash(int pictureWidthTwips, int pictureHeightTwips);

// Whether the stored "ShowAgain" text asks for the splash: only a text that
// reads as the number 0, or one that is no number at all.
bool SplashWanted(std::string_view showAgain, const NumberFormat& format);

// The text the check box stores for its new state.
std::string_view ShowAgainText(bool checked);

}  // namespace tarvelin
