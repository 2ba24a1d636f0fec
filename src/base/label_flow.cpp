/*
 * Lays out one row of controls left to right in pixels, growing each label to its measured text
 * and pushing every later control along so that the designed gap after its left neighbour
 * survives.
 */
#include "base/label_flow.h"

#include <algorithm>

namespace tarvelin {

std::vector<FlowedControl> FlowRow(std::span<const Control> row, FlowOrigin origin,
                                   const std::function<int(int twips)>& px,
                                   const std::function<PixelSize(Control label)>& textSize) {
  std::vector<FlowedControl> placed;
  placed.reserve(row.size());
  const ControlDesign* before = nullptr;
  int right = 0;
  for (Control control : row) {
    const ControlDesign& design = DesignOf(control);
    // With kFrame the frame's corner is left out, so positions are relative to the frame that
    // holds the control.
    const TwipPoint corner = origin == FlowOrigin::kWindow ? FrameOrigin(design.in) : TwipPoint{0, 0};
    int left = px(corner.x + design.left);
    // Example: Label4 spans 360 to 1260 twips and lblXPosition starts at 1320, a 60-twip gap; if
    // Label4's text ends it at pixel 120, lblXPosition starts no earlier than 120 plus px(60).
    if (before) left = std::max(left, right + px(design.left - before->left - before->width));
    PixelSize size{px(design.width), px(design.height)};
    if (design.kind == ControlKind::kLabel) {
      const PixelSize text = textSize(control);
      size.width = std::max(size.width, text.width);
      size.height = std::max(size.height, text.height);
    }
    placed.push_back({control, left, px(corner.y + design.top), size.width, size.height});
    right = left + size.width;
    before = &design;
  }
  return placed;
}

}  // namespace tarvelin
