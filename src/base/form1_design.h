/*
 * Describes the main window's layout as constant data: one table row per control with its kind,
 * caption, parent frame and rectangle in twips, indexed by the Control enum. Control ids run
 * consecutively from 1001 in tab order, so ControlIndex and DesignOf reach a row by subtracting
 * the first id, and IsControlId checks a raw id against the same range. Rectangles inside a frame
 * are relative to that frame's corner, which FrameOrigin supplies; a front end adds the two to get
 * client coordinates.
 */
#pragma once

#include <string_view>

#include "base/texts.h"

namespace tarvelin {

// Form1 as designed: every control with its caption and its place in twips,
// shared by every front end so the window looks the same everywhere.

inline constexpr int kClientWidthTwips = 8040;
// At 96 DPI, where a pixel is 15 twips, the client area is 536 by 492 pixels.
inline constexpr int kClientHeightTwips = 7380;

// Arial bold in hundredths of a point: labels, frames and options; push buttons.
inline constexpr int kControlFontHundredths = 900;
// 900 and 1125 are 9 and 11.25 points.
inline constexpr int kButtonFontHundredths = 1125;

// Captions of the controls, as the user sees them.
inline constexpr std::string_view kFrame1Caption = "Current Mouse Position (Press F6)";
inline constexpr std::string_view kLabel4Caption = "X Position:";
inline constexpr std::string_view kLabel6Caption = "Y Position: ";
inline constexpr std::string_view kFrame3Caption = "Type Of Action";
inline constexpr std::string_view kLabel1Caption = "Wait:";
inline constexpr std::string_view kLabel2Caption = "seconds after action";
inline constexpr std::string_view kPushButton1Caption = "Add Action To End Of List";
inline constexpr std::string_view kPushButton2Caption = "Help";
inline constexpr std::string_view kPushButton3Caption = "Remove Selected Action";
inline constexpr std::string_view kPushButton4Caption = "Clear Actions";
inline constexpr std::string_view kPushButton5Caption = "Start Running (Press Ctrl + Alt + S To Stop)";
inline constexpr std::string_view kPushButton6Caption = "Load Sample/Example Actions";
inline constexpr std::string_view kPushButton7Caption = "Insert Action After Selected Item";
inline constexpr std::string_view kPushButton8Caption = "Save Actions To File";
inline constexpr std::string_view kPushButton9Caption = "Load Actions From File";

// The controls of Form1, in tab order. The values are the control ids.
enum class Control : int {
  // Each later enumerator is one more, so the ids run 1001 to 1022 in this order; a new control
  // goes here, in kControls at the matching place, and into kControlCount.
  Frame1 = 1001,
  Label4,
  Label6,
  Frame3,
  Text1,
  Label1,
  Option1,
  Option2,
  Option3,
  Label2,
  lblXPosition,
  lblYPosition,
  ListView1,
  PushButton1,
  PushButton7,
  PushButton3,
  PushButton4,
  PushButton8,
  PushButton9,
  PushButton5,
  PushButton2,
  PushButton6,
};
// Must equal the number of enumerators; kControls is sized by it, so too many initializers fail to
// compile and too few leave value-initialized rows at the end.
inline constexpr int kControlCount = 22;

// The kind decides how a front end creates each control; only kLabel is grown to its text by
// FlowRow.
enum class ControlKind { kFrame, kLabel, kOption, kEdit, kButton, kList };
enum class ControlParent { kWindow, kFrame1, kFrame3 };

// A point in twips, as FrameOrigin returns it.
struct TwipPoint {
  int x, y;
};

struct ControlDesign {
  Control id;
  ControlKind kind;
  std::string_view caption;
  // Which frame, if any, left and top are measured from; FrameOrigin turns it into that frame's
  // corner.
  ControlParent in;
  // Example: Label4 sits at 360,300 inside Frame1, whose corner is 120,120, so it lands at 480,420
  // twips in the client area.
  int left, top, width, height;  // twips; inside a frame relative to its corner
};

// In tab order: the window's z-order is the order of creation.
inline constexpr ControlDesign kControls[kControlCount] = {
    {Control::Frame1, ControlKind::kFrame, kFrame1Caption, ControlParent::kWindow, 120, 120, 7800, 700},
    {Control::Label4, ControlKind::kLabel, kLabel4Caption, ControlParent::kFrame1, 360, 300, 900, 225},
    {Control::Label6, ControlKind::kLabel, kLabel6Caption, ControlParent::kFrame1, 3195, 300, 930, 225},
    {Control::Frame3, ControlKind::kFrame, kFrame3Caption, ControlParent::kWindow, 120, 900, 7800, 1140},
    {Control::Text1, ControlKind::kEdit, kInitialWaitText, ControlParent::kFrame3, 960, 655, 675, 350},
    {Control::Label1, ControlKind::kLabel, kLabel1Caption, ControlParent::kFrame3, 360, 705, 435, 225},
    {Control::Option1, ControlKind::kOption, kNoAction, ControlParent::kFrame3, 240, 300, 1320, 255},
    {Control::Option2, ControlKind::kOption, kSingleClick, ControlParent::kFrame3, 1665, 300, 1320, 255},
    {Control::Option3, ControlKind::kOption, kDoubleClick, ControlParent::kFrame3, 3330, 300, 1545, 255},
    {Control::Label2, ControlKind::kLabel, kLabel2Caption, ControlParent::kFrame3, 1800, 705, 1755, 225},
    {Control::lblXPosition, ControlKind::kLabel, "0", ControlParent::kFrame1, 1320, 300, 105, 225},
    {Control::lblYPosition, ControlKind::kLabel, "0", ControlParent::kFrame1, 4140, 300, 105, 225},
    {Control::ListView1, ControlKind::kList, "", ControlParent::kWindow, 120, 4200, 7800, 2565},
    {Control::PushButton1, ControlKind::kButton, kPushButton1Caption, ControlParent::kWindow, 120, 2160, 3840, 405},
    {Control::PushButton7, ControlKind::kButton, kPushButton7Caption, ControlParent::kWindow, 4080, 2160, 3840, 405},
    {Control::PushButton3, ControlKind::kButton, kPushButton3Caption, ControlParent::kWindow, 120, 2670, 3840, 405},
    {Control::PushButton4, ControlKind::kButton, kPushButton4Caption, ControlParent::kWindow, 4080, 2670, 3840, 405},
    {Control::PushButton8, ControlKind::kButton, kPushButton8Caption, ControlParent::kWindow, 120, 3180, 3840, 405},
    {Control::PushButton9, ControlKind::kButton, kPushButton9Caption, ControlParent::kWindow, 4080, 3180, 3840, 405},
    {Control::PushButton5, ControlKind::kButton, kPushButton5Caption, ControlParent::kWindow, 120, 6855, 7800, 405},
    {Control::PushButton2, ControlKind::kButton, kPushButton2Caption, ControlParent::kWindow, 4080, 3690, 3840, 405},
    {Control::PushButton6, ControlKind::kButton, kPushButton6Caption, ControlParent::kWindow, 120, 3690, 3840, 405},
};

// A control's place in the table and in tab order, from 0.
constexpr int ControlIndex(Control control) { return static_cast<int>(control) - static_cast<int>(Control::Frame1); }

// True for 1001 through 1022: the upper bound is the first id plus the count, exclusive.
constexpr bool IsControlId(int id) {
  return id >= static_cast<int>(Control::Frame1) && id < static_cast<int>(Control::Frame1) + kControlCount;
}

// Relies on kControls being in enumerator order; the argument must be one of the enumerators, or
// the index leaves the array.
constexpr const ControlDesign& DesignOf(Control control) {
  return kControls[static_cast<int>(control) - static_cast<int>(Control::Frame1)];
}

// These corners repeat the left and top of Frame1 and Frame3 in kControls and have to change
// together with them.
constexpr TwipPoint FrameOrigin(ControlParent in) {
  switch (in) {
    case ControlParent::kFrame1: return {120, 120};
    case ControlParent::kFrame3: return {120, 900};
    case ControlParent::kWindow: break;
  }
  // Controls of the window itself are already in client coordinates.
  return {0, 0};
}

}  // namespace tarvelin
