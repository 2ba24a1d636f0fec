#include "splash/splash_layout.h"

namespace tarvelin {
namespace {

constexpr int kStripBelowPicture = 300;
constexpr int kCheckLeft = 120;
constexpr int kCheckWidth = 4215;
constexpr int kCheckHeight = 375;
constexpr int kCheckGapBelow = 20;
// The lines' far ends: past the window's edge for any picture up to this size,
// so each line runs to the border and is cut there.
constexpr int kLineFarEnd = 10000;
constexpr int kLineInset = 10;

}  // namespace

SplashLayout LayOutSplash(int pictureWidthTwips, int pictureHeightTwips) {
  SplashLayout layout;
  const int w = pictureWidthTwips;
  const int h = pictureHeightTwips + kStripBelowPicture;
  layout.windowWidth = w;
  layout.windowHeight = h;
  layout.image = {0, 0, w, h};
  layout.check = {kCheckLeft, h - kCheckHeight - kCheckGapBelow, kCheckWidth, kCheckHeight};
  layout.lines = {{
      {0, 0, 0, kLineFarEnd},
      {0, 0, kLineFarEnd, 0},
      {w - kLineInset, 0, w - kLineInset, kLineFarEnd},
      {0, h - kLineInset, kLineFarEnd, h - kLineInset},
  }};
  return layout;
}

bool SplashWanted(std::string_view showAgain, const NumberFormat& format) {
  // A text that is no number (typed into the registry by hand, say) must not
  // stop start-up; it counts as 0, the default, so the splash still shows and
  // its check box can store a proper value again.
  if (!IsNumeric(showAgain, format)) return true;
  return TextToDouble(showAgain, format) == 0.0;
}

std::string_view ShowAgainText(bool checked) { return checked ? "1" : "0"; }

}  // namespace tarvelin
