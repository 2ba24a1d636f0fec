/*
 * Checks FlowRow, which lays out one row of the form's labels and fields. Each control takes the
 * larger of its designed width and its measured text, and everything after it moves along by that
 * growth so the designed gaps stay. Flow turns the result into a map keyed by control, so each
 * case compares whole rectangles.
 */
#include "base/label_flow.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvelin {
namespace {

struct Placed {
  // Pixel rectangle of one control, compared whole through the defaulted ==.
  int left, top, width, height;
  bool operator==(const Placed&) const = default;
};

std::map<Control, Placed> Flow(std::span<const Control> row, FlowOrigin origin, int dpi,
                               const std::map<Control, PixelSize>& texts) {
  // Twips to pixels, rounded to nearest: at 96 DPI, 900 twips gives (86400 + 720) / 1440 = 60.
  const auto px = [dpi](int twips) { return (twips * dpi + 720) / 1440; };
  std::map<Control, Placed> out;
  // The measuring callback uses at(), so a case must give a text size for every label FlowRow
  // measures. Text1 has none, since the text box keeps its size.
  for (const FlowedControl& c : FlowRow(row, origin, px, [&](Control label) { return texts.at(label); })) {
    out[c.id] = {c.left, c.top, c.width, c.height};
  }
  return out;
}

TEST(LabelFlow, ALabelWiderThanDesignedPushesTheRestOfItsRowAlongKeepingTheGaps) {
  struct Case {
    const char* what;
    std::span<const Control> row;
    FlowOrigin origin;
    int dpi;
    std::map<Control, PixelSize> texts;
    std::map<Control, Placed> expected;
  };
  using enum Control;
  // Trace of the second case: Label4's text is 66 against 60 designed, so lblXPosition moves 6,
  // from 88 to 94, and Label6 from 213 to 219. Label6 is then 70 against 62, so lblYPosition moves
  // 6 + 8 = 14, from 276 to 290.
  const Case cases[] = {
      {"texts within the designed widths: the design's places",
       kPositionRow,
       FlowOrigin::kFrame,
       96,
       {{Label4, {50, 14}}, {lblXPosition, {7, 14}}, {Label6, {60, 14}}, {lblYPosition, {7, 14}}},
       {{Label4, {24, 20, 60, 15}},
        {lblXPosition, {88, 20, 7, 15}},
        {Label6, {213, 20, 62, 15}},
        {lblYPosition, {276, 20, 7, 15}}}},
      // "X Position:" in bold Arial is wider than its 900 twips: the number
      // moves off the colon by the designed 60 twips, and the rest follows.
      {"a wide fixed label at 96 DPI",
       kPositionRow,
       FlowOrigin::kFrame,
       96,
       {{Label4, {66, 14}}, {lblXPosition, {7, 14}}, {Label6, {70, 14}}, {lblYPosition, {7, 14}}},
       {{Label4, {24, 20, 66, 15}},
        {lblXPosition, {94, 20, 7, 15}},
        {Label6, {219, 20, 70, 15}},
        {lblYPosition, {290, 20, 7, 15}}}},
      {"a long number at 144 DPI, a tall font",
       kPositionRow,
       FlowOrigin::kFrame,
       144,
       {{Label4, {99, 25}}, {lblXPosition, {110, 25}}, {Label6, {104, 25}}, {lblYPosition, {11, 25}}},
       {{Label4, {36, 30, 99, 25}},
        {lblXPosition, {141, 30, 110, 25}},
        {Label6, {428, 30, 104, 25}},
        {lblYPosition, {534, 30, 11, 25}}}},
      {"the wait row: the text box keeps its size and is pushed too",
       kWaitRow,
       FlowOrigin::kFrame,
       96,
       {{Label1, {33, 14}}, {Label2, {100, 14}}},
       {{Label1, {24, 47, 33, 15}}, {Text1, {68, 44, 45, 23}}, {Label2, {124, 47, 117, 15}}}},
      {"counted from the window's corner",
       kPositionRow,
       FlowOrigin::kWindow,
       96,
       {{Label4, {66, 14}}, {lblXPosition, {7, 14}}, {Label6, {60, 14}}, {lblYPosition, {7, 14}}},
       {{Label4, {32, 28, 66, 15}},
        {lblXPosition, {102, 28, 7, 15}},
        {Label6, {227, 28, 62, 15}},
        {lblYPosition, {290, 28, 7, 15}}}},
  };
  // The kWindow case is the frame case shifted by 8, 8: Label4 sits at 32, 28 instead of 24, 20.
  // Its Label6 text of 60 keeps the designed 62, so lblYPosition lands on 290 again.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto placed = Flow(c.row, c.origin, c.dpi, c.texts);
    for (const auto& [id, at] : c.expected) {
      SCOPED_TRACE(std::string(DesignOf(id).caption));
      // ASSERT, so a control missing from the result stops the case before at() is reached.
      ASSERT_TRUE(placed.count(id));
      EXPECT_EQ(placed.at(id), at);
    }
    // An equal size also rules out any placed control the case did not expect.
    EXPECT_EQ(placed.size(), c.expected.size());
  }
}

}  // namespace
}  // namespace tarvelin
