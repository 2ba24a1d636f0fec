#pragma once

#include <functional>
#include <span>
#include <vector>

#include "base/form1_design.h"

namespace tarvelin {

// Controls side by side on one line, left to right. A label sized to its
// text pushes the controls after it along, keeping the designed gap, so a
// wider font or a longer number never covers its neighbour.
inline constexpr Control kPositionRow[] = {Control::Label4, Control::lblXPosition, Control::Label6,
                                           Control::lblYPosition};
inline constexpr Control kWaitRow[] = {Control::Label1, Control::Text1, Control::Label2};

// Where the pixel positions are counted from: the window's client corner, or
// the corner of the frame that holds the control.
enum class FlowOrigin { kWindow, kFrame };

struct PixelSize {
  int width = 0, height = 0;
};

struct FlowedControl {
  Control id;
  int left, top, width, height;  // pixels
};

// Places a row. `px` turns twips into pixels at the window's DPI; `textSize`
// gives a label's text extent in its own font. A label is at least its
// designed size and grows to its text; other controls keep their size.
std::vector<FlowedControl> FlowRow(std::span<const Control> row, FlowOrigin origin,
                                   const std::function<int(int twips)>& px,
                                   const std::function<PixelSize(Control label)>& textSize);

}  // namespace tarvelin
