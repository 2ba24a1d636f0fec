/*
 * Checks EditCommands, the handlers behind the form's buttons, the list's key press and the wait
 * field. They work on an ActionList and read fake entry controls, with a fake message box and a
 * fake settings store. Each handler runs as numbered steps, so a failing step shows one report
 * with its handler and step number and the handler goes on. The tests run the shared EditCases
 * table over each list state, and check where inserts land, which steps report when entry reads or
 * list observers throw, the sample rows, the help box, and how the wait field is stored and
 * checked.
 */
#include "actions/edit_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "edit_commands_cases.h"
#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "actions/help_text.h"

namespace tarvelin {
namespace {

// failY and failKind make reading the Y caption or the chosen kind throw a type-mismatch
// StepFailure, to drive the report path.
struct FakeEntry : EntryControls {
  std::string x = "N";
  std::string y = "y";
  std::string wait = "w";
  KindOption kind = KindOption::kNoAction;
  bool failY = false;
  bool failKind = false;

  std::string XCaption() const override { return x; }
  std::string YCaption() const override {
    if (failY) throw StepFailure(kTypeMismatch);
    return y;
  }
  std::string WaitText() const override { return wait; }
  KindOption ChosenKind() const override {
    if (failKind) throw StepFailure(kTypeMismatch);
    return kind;
  }
};

// commands holds references to the members before it, which are declared earlier and so are built
// first.
struct Fixture {
  ActionList list;
  FakeEntry entry;
  FakeMessageBox boxes;
  FakeSettingsStore settings;
  EditCommands commands{list, entry, boxes, settings};
};

// Each case fills the list, runs one command and compares rows and selection as Describe prints
// them. It expects either no box or exactly the case's report, and never a settings write from an
// editing command.
TEST(EditCommands, EachCommandOverEachListState) {
  for (const EditCase& c : EditCases()) {
    Fixture f;
    Fill(f.list, c.state.rows, c.state.selected);
    switch (c.command) {
      case EditCommand::kAdd: f.commands.PushButton1_Click(); break;
      case EditCommand::kInsert: f.commands.PushButton7_Click(); break;
      case EditCommand::kRemove: f.commands.PushButton3_Click(); break;
      case EditCommand::kClear: f.commands.PushButton4_Click(); break;
      case EditCommand::kDelete: f.commands.ListView1_KeyDown(kDeleteKey); break;
      // Any key code other than kDeleteKey must leave the list unchanged.
      case EditCommand::kOtherKey: f.commands.ListView1_KeyDown(45); break;
      case EditCommand::kSamples: f.commands.PushButton6_Click(); break;
    }
    EXPECT_EQ(Describe(f.list), c.rows) << c.what;
    if (c.report.empty()) {
      EXPECT_TRUE(f.boxes.shown.empty()) << c.what;
    } else {
      ASSERT_EQ(f.boxes.shown.size(), 1u) << c.what;
      EXPECT_EQ(f.boxes.shown[0].text, c.report) << c.what;
      EXPECT_EQ(f.boxes.shown[0].title, "Application Error");
      EXPECT_EQ(f.boxes.shown[0].icon, MessageIcon::kWarning);
    }
    EXPECT_TRUE(f.settings.writes.empty()) << c.what;
  }
}

// With two rows and row 2 selected, Add appends row 3. Insert then goes in at row 2, pushing the
// selected row to 3 and the added row to 4. The wait text is copied as it is, even blank or
// non-numeric, and kNone gives an empty kind.
TEST(EditCommands, AddAndInsertCopyTheEntryControlsUnchanged) {
  struct Case {
    std::string wait;
    KindOption kind;
    std::string kindText;
  };
  const std::vector<Case> cases = {
      {"2", KindOption::kNoAction, "No Action"},
      {"", KindOption::kSingleClick, "Single Click"},
      {"0.25", KindOption::kDoubleClick, "Double Click"},
      {" abc ", KindOption::kNone, ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.entry.x = "0";
    f.entry.y = "0";
    f.entry.wait = c.wait;
    f.entry.kind = c.kind;
    Fill(f.list, 2, 2);
    f.commands.PushButton1_Click();
    f.commands.PushButton7_Click();
    const Action expected{"0", "0", c.wait, c.kindText};
    EXPECT_EQ(f.list.Row(4), expected);
    EXPECT_EQ(f.list.Row(2), expected);
    EXPECT_EQ(f.list.Selected(), 3u);
    EXPECT_TRUE(f.boxes.shown.empty());
  }
}

// Repeated inserts stack above the selected row in the order made, whether the selected row is the
// first, a middle or the last.
TEST(EditCommands, InsertsGoAboveTheSelectedRowWhichStaysSelected) {
  struct Case {
    int rows;
    std::size_t selected;
    std::vector<std::string> inserted;  // the X caption of each insert in turn
    std::string expected;
  };
  const Case cases[] = {
      {4, 2, {"a", "b", "c"}, "1 a b c [2] 3 4"},
      {3, 1, {"N"}, "N [1] 2 3"},
      {3, 3, {"N"}, "1 2 N [3]"},
  };
  for (const Case& c : cases) {
    Fixture f;
    Fill(f.list, c.rows, c.selected);
    for (const std::string& x : c.inserted) {
      f.entry.x = x;
      f.commands.PushButton7_Click();
    }
    EXPECT_EQ(Describe(f.list), c.expected);
  }
}

// Add reports its failures at steps 102 and 106 and Insert at 104 and 108, so the numbers depend
// on the handler. The failed Y leaves Y empty.
TEST(EditCommands, FailedStepsAreReportedWithTheirNumbersAndTheRowStays) {
  // Y fails; then the kind test fails, so its branch sets "No Action".
  Fixture f;
  f.entry.failY = true;
  f.entry.failKind = true;
  f.entry.kind = KindOption::kDoubleClick;
  f.commands.PushButton1_Click();
  // Adds no rows; it only selects the row Add made, so Insert has a position to go to.
  Fill(f.list, 0, 1);
  f.commands.PushButton7_Click();
  EXPECT_EQ(f.list.Row(1), (Action{"N", "", "w", "No Action"}));
  EXPECT_EQ(f.list.Row(2), (Action{"N", "", "w", "No Action"}));
  ASSERT_EQ(f.boxes.shown.size(), 4u);
  const char* lines[] = {"PushButton1_Click at line 102", "PushButton1_Click at line 106",
                         "PushButton7_Click at line 104", "PushButton7_Click at line 108"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.boxes.shown[i].text.substr(0, 33), "Type mismatch\r\nin Tarvelin.Form1.");
    EXPECT_NE(f.boxes.shown[i].text.find(lines[i]), std::string::npos) << f.boxes.shown[i].text;
  }
}

// Fails every change of a field after it has been made.
struct FailingFieldObserver : ActionListObserver {
  void OnRowsInserted(std::size_t, std::size_t) override {}
  void OnRowsRemoved(std::size_t, std::size_t) override {}
  // The rows are compared to the samples afterwards, so the new value stays in the row even though
  // this throws.
  void OnRowChanged(std::size_t) override { throw std::runtime_error("Field failed"); }
  void OnSelectionChanged() override {}
};

// Fails every new row as it enters the list.
struct FailingInsertObserver : ActionListObserver {
  void OnRowsInserted(std::size_t, std::size_t) override { throw std::runtime_error("Row failed"); }
  void OnRowsRemoved(std::size_t, std::size_t) override {}
  void OnRowChanged(std::size_t) override {}
  void OnSelectionChanged() override {}
};

// With every insert failing, the append step and each later step report separately. The last step
// number depends on the kind: 108 for No Action and 116 for Double Click. Insert uses its own
// numbering from 102.
TEST(EditCommands, AFailedAppendIsReportedAndEachFieldStepReportsOnItsOwn) {
  struct Case {
    KindOption kind;
    bool insert;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {KindOption::kNoAction, false, {"100", "102", "104", "108"}},
      {KindOption::kDoubleClick, false, {"100", "102", "104", "116"}},
      {KindOption::kSingleClick, true, {"102", "104", "106", "114"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    Fill(f.list, 2, 1);
    FailingInsertObserver observer;
    f.list.AddObserver(&observer);
    f.entry.kind = c.kind;
    c.insert ? f.commands.PushButton7_Click() : f.commands.PushButton1_Click();
    std::vector<std::string> steps;
    // Takes the three-digit step number that follows "at line " in each report.
    for (const auto& box : f.boxes.shown) steps.push_back(box.text.substr(box.text.find("at line ") + 8, 3));
    EXPECT_EQ(steps, c.steps);
    f.list.RemoveObserver(&observer);
  }
}

// The samples go after existing rows and leave the selection alone; running the command twice adds
// two copies.
TEST(EditCommands, SamplesAppendTheThreeRowsWithStepsOneHundredToOneHundredTwentyTwo) {
  Fixture f;
  Fill(f.list, 2, {});
  f.commands.PushButton6_Click();
  f.commands.PushButton6_Click();
  ASSERT_EQ(f.list.Count(), 8u);
  const std::vector<Action> samples = {
      {"0", "0", "2", "No Action"}, {"1200", "350", "1", "No Action"}, {"1600", "750", "3", "No Action"}};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(f.list.Row(3 + i), samples[i % 3]);
  EXPECT_EQ(f.list.Selected(), std::nullopt);

  // With every field change failing, each of the nine field steps reports once. The rows still
  // equal the samples, because each value is set before the observer throws.
  Fixture failing;
  FailingFieldObserver observer;
  failing.list.AddObserver(&observer);
  failing.commands.PushButton6_Click();
  std::vector<std::string> steps;
  for (const auto& box : failing.boxes.shown) steps.push_back(box.text.substr(box.text.find("at line ") + 8, 3));
  EXPECT_EQ(steps, (std::vector<std::string>{"102", "104", "106", "110", "112", "114", "118", "120", "122"}));
  EXPECT_EQ(failing.list.Rows(), samples);
}

// Unlike the error reports, help uses the title "Tarvelin" and no icon.
TEST(EditCommands, HelpShowsTheHelpTextWithoutIcon) {
  Fixture f;
  f.commands.PushButton2_Click();
  ASSERT_EQ(f.boxes.shown.size(), 1u);
  EXPECT_EQ(f.boxes.shown[0].text, HelpText());
  EXPECT_EQ(f.boxes.shown[0].text.substr(0, 24), "Move your mouse to the d");
  EXPECT_EQ(f.boxes.shown[0].title, "Tarvelin");
  EXPECT_EQ(f.boxes.shown[0].icon, MessageIcon::kNone);
}

// Text1_Change stores every text under "Wait" without checking it, blank and non-numeric included.
TEST(EditCommands, EveryChangeOfTheWaitFieldIsStored) {
  Fixture f;
  for (const char* text : {"1", "12", "", "abc"}) f.commands.Text1_Change(text);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"Wait", "1"}, {"Wait", "12"}, {"Wait", ""}, {"Wait", "abc"}};
  EXPECT_EQ(f.settings.writes, expected);
}

// Text1_LostFocus returns true when it rejects the text, showing one warning box, and never writes
// settings. The text is read under the given decimal and group separators. Blank or non-numeric
// text is rejected, while surrounding spaces and a sign pass. Under spaceGroups, whose decimal is
// a comma and whose group separator is neither comma nor dot, "1.5" is rejected.
TEST(EditCommands, LostFocusChecksTheWaitUnderTheUsersFormat) {
  const NumberFormat dot{".", ","};
  const NumberFormat comma{",", "."};
  const NumberFormat spaceGroups{",", "\xC2\xA0"};
  struct Case {
    std::string text;
    const NumberFormat& format;
    bool rejected;
  };
  const std::vector<Case> cases = {
      {"", dot, true},      {"", comma, true},          {"abc", dot, true},          {"abc", comma, true},
      {"1,5", dot, false},  {"1,5", comma, false},      {"1.5", dot, false},         {"1.5", comma, false},
      {" -2 ", dot, false}, {"1.5", spaceGroups, true}, {"1,5", spaceGroups, false},
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.commands.Text1_LostFocus(c.text, c.format), c.rejected) << c.text;
    if (c.rejected) {
      ASSERT_EQ(f.boxes.shown.size(), 1u);
      EXPECT_EQ(f.boxes.shown[0].text, "Must be numeric entry.");
      EXPECT_EQ(f.boxes.shown[0].title, "Tarvelin");
      EXPECT_EQ(f.boxes.shown[0].icon, MessageIcon::kWarning);
    } else {
      EXPECT_TRUE(f.boxes.shown.empty()) << c.text;
    }
    EXPECT_TRUE(f.settings.writes.empty());
  }
}

}  // namespace
}  // namespace tarvelin
