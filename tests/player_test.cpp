/*
 * Drives Player through PushButton5_Click against a rig that serves as every port it needs
 * (window, mouse, keyboard hook, waiter) and logs each call in one list, so each test compares the
 * exact sequence of a run. Tests steer a run from inside port calls through onEvent: they stop it,
 * edit or empty the list, nest a second click as a Stop, or make a wait or yield report a quit.
 * kRunStart and kRunEnd bracket every normal run. After it, the tests check the message boxes, the
 * caption, the tray and hook flags and the shared PlaybackState.
 */
#include "playback/player.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "actions/list_keeper.h"
#include "actions/settings_codec.h"
#include "base/command_runner.h"
#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "player_cases.h"

namespace tarvelin {
namespace {

// Every port writes one line per call into the same log, so a test sees the
// order of everything the run did. `onEvent` lets a test act at any point.
struct Rig : PlayerWindow, Mouse, KeyboardHook, Waiter {
  // Every port call in order, one line each; tests compare it whole against Concat of the expected
  // parts.
  std::vector<std::string> log;
  std::function<void(const std::string&)> onEvent;
  std::function<bool(const std::string&)> quitOn;  // the yield that sees WM_QUIT
  // Button5Caption returns this, so what SetButton5Caption last wrote is what the player reads
  // back; a test may preset it to the Stop caption.
  std::string caption{kStartRunningCaption};
  bool hiddenInTray = false;
  bool hookInstalled = false;

  ActionList list;
  PlaybackState state;
  FakeMessageBox boxes;
  // Declared after list, state and boxes so those members are built before the player that is
  // given them; the rig itself is passed as the four ports.
  Player player{list, PlayerPorts{*this, *this, *this, *this, boxes}, NumberFormat{}, state};

  // Logs first, then calls onEvent, so a handler already sees this call in the log and acts before
  // the port returns to the player.
  void Event(const std::string& event) {
    log.push_back(event);
    if (onEvent) onEvent(event);
    // A run that never ends would hang the test: end it as the hot key does.
    if (log.size() >= 1000) state.stopRequested = true;
  }
  // Stops the run (as the hot key does) at the n-th occurrence of `event`.
  void StopAt(const std::string& event, int n = 1) {
    // seen is a counter kept by the mutable lambda: with StopAt("wait 1", 2) the first "wait 1"
    // only raises it to 1, and the second sets stopRequested.
    onEvent = [this, event, n, seen = 0](const std::string& e) mutable {
      if (e == event && ++seen == n) state.stopRequested = true;
    };
  }
  // True means go on; false only when quitOn matches this event, which is how a wait or yield
  // reports the quit to the player.
  bool Quit(const std::string& event) { return !(quitOn && quitOn(event)); }

  std::string Button5Caption() override { return caption; }
  void SetButton5Caption(std::string_view text) override {
    caption = text;
    // Only the two known captions get a readable line; any other text logs "caption ?", so a stray
    // caption shows up in the comparison.
    Event(text == kStopRunningCaption ? "caption stop" : text == kStartRunningCaption ? "caption start" : "caption ?");
  }
  void Minimize() override {
    hiddenInTray = true;
    Event("minimize");
  }
  void MakeVisible() override { Event("visible"); }
  void SetFocus() override { Event("focus"); }
  void ClearHiddenInTray() override {
    hiddenInTray = false;
    Event("unhide");
  }
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    Event("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void SingleClick() override { Event("single"); }
  void DoubleClick() override { Event("double"); }
  void InstallKeyboardHook() override {
    hookInstalled = true;
    Event("install");
  }
  void RemoveKeyboardHook() override {
    hookInstalled = false;
    Event("remove");
  }
  bool WaitSeconds(double seconds) override {
    // Default stream formatting writes 1 as "1", 0.5 as "0.5" and 0.25 as "0.25", which is why the
    // expected logs spell waits that way.
    std::ostringstream text;
    text << "wait " << seconds;
    Event(text.str());
    return Quit(text.str());
  }
  bool Yield() override {
    Event("yield");
    return Quit("yield");
  }
};

using Log = std::vector<std::string>;
// The port calls at the start of every run: Stop caption, window minimised to the tray, stop-key
// hook installed.
const Log kRunStart = {"caption stop", "minimize", "install"};
// A stopped run, or one whose list was emptied, undoes the start in this order; a quit instead
// ends with "remove" alone.
const Log kRunEnd = {"caption start", "visible", "focus", "unhide", "remove"};

Log Concat(std::initializer_list<Log> parts) {
  Log all;
  for (const Log& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(PlayerTest, PlaysEveryRowInOrderFromRowOneAndStartsOverUntilStopped) {
  Rig rig;
  rig.list.Append(
      {{"10", "20", "1", "Single Click"}, {"30", "40", "0.5", "Double Click"}, {"-5", "-6", "2", "No Action"}});
  rig.list.Select(3);  // a run begins at row 1 whatever is selected
  // Rows play 1, 2, 3 and then 1 again; the second "wait 1" stops it, so the log ends after row
  // 1's second pass.
  rig.StopAt("wait 1", 2);

  rig.player.PushButton5_Click();

  EXPECT_EQ(rig.log, Concat({kRunStart,
                             {"move 10,20", "single", "wait 1", "move 30,40", "double", "wait 0.5", "move -5,-6",
                              "wait 2", "move 10,20", "single", "wait 1"},
                             kRunEnd}));
  EXPECT_EQ(rig.caption, kStartRunningCaption);
  EXPECT_FALSE(rig.hiddenInTray);
  EXPECT_FALSE(rig.hookInstalled);
  EXPECT_TRUE(rig.boxes.shown.empty());
  // The selection stays at 3, not the row last played.
  EXPECT_EQ(rig.list.Selected(), 3u);
  EXPECT_TRUE(rig.state.stopRequested);  // not reset at the end of a run
}

TEST(PlayerTest, OneRowRepeats) {
  Rig rig;
  rig.list.Append({"7", "8", "3", "Single Click"});
  // The third "wait 3" stops it: three passes over the lone row.
  rig.StopAt("wait 3", 3);
  rig.player.PushButton5_Click();
  EXPECT_EQ(rig.log,
            Concat({kRunStart,
                    {"move 7,8", "single", "wait 3", "move 7,8", "single", "wait 3", "move 7,8", "single", "wait 3"},
                    kRunEnd}));
}

TEST(PlayerTest, ReadsEachRowAndTheRowCountAfreshWhenItReachesThem) {
  Rig rig;
  rig.list.Append({{"1", "1", "1", "No Action"}, {"2", "2", "2", "No Action"}});
  // At the first "wait 1" (Count still 2) row 2 is edited and row 3 added; "wait 3" removes rows 3
  // and 2; the next "wait 1", with Count now 1, stops. The log shows row 2's new 99 and Double
  // Click read when it is reached, and row 1 again after row 3.
  rig.onEvent = [&](const std::string& e) {
    if (e == "wait 1" && rig.list.Count() == 2) {  // first pass over row 1
      rig.list.SetField(2, ActionField::kX, "99");
      rig.list.SetField(2, ActionField::kKind, "Double Click");
      rig.list.Append({"3", "3", "3", "No Action"});
    } else if (e == "wait 3") {  // row 3 goes: the run is past the end and starts over
      rig.list.Remove(3);
      rig.list.Remove(2);
    } else if (e == "wait 1") {
      rig.state.stopRequested = true;
    }
  };
  rig.player.PushButton5_Click();
  EXPECT_EQ(rig.log,
            Concat({kRunStart,
                    {"move 1,1", "wait 1", "move 99,2", "double", "wait 2", "move 3,3", "wait 3", "move 1,1", "wait 1"},
                    kRunEnd}));
  EXPECT_TRUE(rig.boxes.shown.empty());
}

TEST(PlayerTest, ConvertsEachFieldWhereItIsUsedAndReportsFailuresAndGoesOn) {
  // Each case gets a fresh rig and stops at its first wait or yield, so the log is one pass over
  // its row and the boxes hold only that pass's reports.
  for (const RowCase& c : RowCases()) {
    SCOPED_TRACE(c.row.x + "|" + c.row.y + "|" + c.row.wait + "|" + c.row.kind);
    Rig rig;
    rig.list.Append(c.row);
    rig.onEvent = [&](const std::string& e) {
      if (e.starts_with("wait ") || e == "yield") rig.state.stopRequested = true;
    };
    rig.player.PushButton5_Click();
    EXPECT_EQ(rig.log, Concat({kRunStart, c.pass, kRunEnd}));
    ASSERT_EQ(rig.boxes.shown.size(), c.failedSteps.size());
    for (std::size_t i = 0; i < c.failedSteps.size(); ++i) {
      // One box per failed conversion in step order, with the step numbers from RowCases: 114 for
      // a bad X or Y, 128 for a bad wait.
      EXPECT_EQ(rig.boxes.shown[i].text, ErrorReportText("Type mismatch", "PushButton5_Click", c.failedSteps[i]));
      EXPECT_EQ(rig.boxes.shown[i].title, "Application Error");
      EXPECT_EQ(rig.boxes.shown[i].icon, MessageIcon::kWarning);
    }
  }
}

TEST(PlayerTest, ReadsNumbersWithTheRegionalFormat) {
  Rig rig;
  // A second player over the rig's list, ports and state, reading "," as the decimal mark and "."
  // as grouping: "1.234" is 1234, "2,5" is 2.5, which rounds to the even 2, and "0,25" waits 0.25.
  Player player(rig.list, PlayerPorts{rig, rig, rig, rig, rig.boxes}, NumberFormat{",", "."}, rig.state);
  rig.list.Append({"1.234", "2,5", "0,25", "No Action"});
  rig.StopAt("wait 0.25");
  player.PushButton5_Click();
  EXPECT_EQ(rig.log, Concat({kRunStart, {"move 1234,2", "wait 0.25"}, kRunEnd}));
}

TEST(PlayerTest, ARowThatHasGoneFromAListStillHoldingRowsIsReportedAndItsClickStillHappens) {
  Rig rig;
  rig.list.Append({{"1", "1", "1", "No Action"}, {"2", "2", "1", "No Action"}});
  rig.onEvent = [&](const std::string& e) {
    // Row 2 goes after its move; with row 1 left the list is not empty, so the kind read reports
    // 118, the wait read reports 128, and the pass still reaches its yield.
    if (e == "move 2,2") rig.list.Remove(2);
    if (e == "yield") rig.state.stopRequested = true;
  };
  rig.player.PushButton5_Click();
  // A failed branch test counts as passed, so the single click it guards runs.
  EXPECT_EQ(rig.log, Concat({kRunStart, {"move 1,1", "wait 1", "move 2,2", "single", "yield"}, kRunEnd}));
  ASSERT_EQ(rig.boxes.shown.size(), 2u);
  EXPECT_EQ(rig.boxes.shown[0].text, ErrorReportText("Subscript out of range", "PushButton5_Click", 118));
  EXPECT_EQ(rig.boxes.shown[1].text, ErrorReportText("Subscript out of range", "PushButton5_Click", 128));
}

TEST(PlayerTest, AListEmptiedDuringARunEndsItAsAStopDoesWithoutAReportOrAClick) {
  struct Case {
    const char* emptyAt;  // the port call during which the user empties the list
    const char* wait;
    Log pass;
  } const cases[] = {
      {"wait 1", "1", {"move 1,2", "single", "wait 1"}},          // the real case: during the wait
      {"yield", "0", {"move 1,2", "single", "wait 0", "yield"}},  // the yield after a zero wait
      {"move 1,2", "1", {"move 1,2"}},                            // before the kind is read
      {"single", "1", {"move 1,2", "single"}},                    // before the wait is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.emptyAt);
    Rig rig;
    rig.list.Append({"1", "2", c.wait, "Single Click"});
    // The list is cleared inside the named port call; each case expects the run to end right after
    // it with the normal end sequence, no box, and no further move or click.
    rig.onEvent = [&](const std::string& e) {
      if (e == c.emptyAt) rig.list.Clear();
    };
    rig.player.PushButton5_Click();
    EXPECT_EQ(rig.log, Concat({kRunStart, c.pass, kRunEnd}));
    EXPECT_TRUE(rig.boxes.shown.empty());
    EXPECT_EQ(rig.caption, kStartRunningCaption);
    EXPECT_FALSE(rig.hiddenInTray);
    EXPECT_FALSE(rig.hookInstalled);
  }
}

TEST(PlayerTest, AStopClickStopsARunWhoseListWasEmptiedAndTheNextClickFindsTheListEmpty) {
  Rig rig;
  rig.list.Append({"1", "2", "10", "No Action"});
  rig.onEvent = [&](const std::string& e) {
    // The list is cleared and a Stop click nested in the same wait; that nested click logs
    // "yield", "yield", "remove" itself, and the outer run then ends with the full end sequence,
    // so "remove" appears twice.
    if (e == "wait 10") {
      rig.list.Clear();
      rig.player.PushButton5_Click();  // the Stop click, nested in the wait
    }
  };
  rig.player.PushButton5_Click();
  EXPECT_EQ(rig.log, Concat({kRunStart, {"move 1,2", "wait 10", "yield", "yield", "remove"}, kRunEnd}));
  EXPECT_TRUE(rig.state.stopRequested);
  EXPECT_TRUE(rig.boxes.shown.empty());

  rig.onEvent = nullptr;
  rig.log.clear();
  rig.player.PushButton5_Click();  // no run now: the empty test decides
  EXPECT_TRUE(rig.log.empty());
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text, "No items in the list.");
}

TEST(PlayerTest, AStopIsNoticedAtTheNextTestAfterTheMoveTheClickOrTheWait) {
  struct Case {
    const char* stopAt;
    Log pass;
  } const cases[] = {
      {"move 4,5", {"move 4,5"}},
      {"double", {"move 4,5", "double"}},
      {"wait 0", {"move 4,5", "double", "wait 0"}},  // the yield after it still comes first
      {"yield", {"move 4,5", "double", "wait 0", "yield"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopAt);
    Rig rig;
    rig.list.Append({"4", "5", "0", "Double Click"});
    rig.StopAt(c.stopAt);
    rig.player.PushButton5_Click();
    Log pass = c.pass;
    // A stop set during a zero wait is seen only after the yield that follows it, so that case
    // expects one more "yield".
    if (std::string(c.stopAt) == "wait 0") pass.push_back("yield");
    EXPECT_EQ(rig.log, Concat({kRunStart, pass, kRunEnd}));
  }
}

TEST(PlayerTest, AStopClickDuringAWaitRemovesTheHookAndTheRunEndsAfterThatWait) {
  Rig rig;
  rig.list.Append({{"1", "2", "10", "Single Click"}, {"3", "4", "1", "Single Click"}});
  rig.onEvent = [&](const std::string& e) {
    if (e == "wait 10") {
      // The caption is still Stop during the wait, so this nested click is the Stop click.
      EXPECT_EQ(rig.caption, kStopRunningCaption);
      rig.player.PushButton5_Click();  // nested, as the real Stop click is
      EXPECT_TRUE(rig.state.stopRequested);
      EXPECT_FALSE(rig.hookInstalled);
    }
  };
  rig.player.PushButton5_Click();
  // No "move 3,4": the run ends after row 1's wait although row 2 remains.
  EXPECT_EQ(rig.log, Concat({kRunStart, {"move 1,2", "single", "wait 10", "yield", "yield", "remove"}, kRunEnd}));
  EXPECT_TRUE(rig.boxes.shown.empty());
}

TEST(PlayerTest, StopRequestedStaysSetUntilTheNextStartHasInstalledTheHook) {
  Rig rig;
  rig.list.Append({"1", "2", "1", "No Action"});
  rig.StopAt("wait 1");
  rig.player.PushButton5_Click();
  ASSERT_TRUE(rig.state.stopRequested);

  std::vector<bool> seen;
  // Records stopRequested at each port call of the second run: true through "install" (left from
  // the first run), false at "move 1,2" and "wait 1" (recorded before this handler sets it), then
  // true for the five end calls: ten entries.
  rig.onEvent = [&](const std::string& e) {
    seen.push_back(rig.state.stopRequested);
    if (e == "wait 1") rig.state.stopRequested = true;
  };
  rig.log.clear();
  rig.player.PushButton5_Click();
  ASSERT_EQ(rig.log, Concat({kRunStart, {"move 1,2", "wait 1"}, kRunEnd}));
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, false, true, true, true, true, true}));
}

TEST(PlayerTest, AnEmptyListShowsTheMessageAndChangesNothingWhateverTheCaption) {
  for (std::string_view caption : {kStartRunningCaption, kStopRunningCaption}) {
    SCOPED_TRACE(caption);
    Rig rig;
    rig.caption = caption;
    // Set beforehand to show that the empty-list path leaves it as it was.
    rig.state.stopRequested = true;
    rig.player.PushButton5_Click();
    EXPECT_TRUE(rig.log.empty());
    EXPECT_EQ(rig.caption, caption);
    EXPECT_TRUE(rig.state.stopRequested);
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].text, "No items in the list.");
    EXPECT_EQ(rig.boxes.shown[0].title, "Tarvelin");
    EXPECT_EQ(rig.boxes.shown[0].icon, MessageIcon::kNone);
  }
}

TEST(PlayerTest, QuittingDuringARunEndsItWithoutTouchingTheWindow) {
  for (const char* wait : {"2", "0"}) {
    SCOPED_TRACE(wait);
    Rig rig;
    rig.list.Append({{"1", "2", wait, "No Action"}, {"3", "4", wait, "No Action"}});
    // With a 2-second wait the quit comes from the wait; with 0 the wait returns at once and the
    // quit comes from the yield after it.
    const std::string quitAt = std::string(wait) == "2" ? "wait 2" : "yield";
    rig.quitOn = [&](const std::string& e) { return e == quitAt; };
    rig.player.PushButton5_Click();
    Log pass = {"move 1,2", "wait " + std::string(wait)};
    if (quitAt == "yield") pass.push_back("yield");
    // A quit skips the window part of the end: only the hook is removed, and row 2 never starts.
    EXPECT_EQ(rig.log, Concat({kRunStart, pass, {"remove"}}));
    EXPECT_TRUE(rig.state.quitSeen);
  }
}

// A run only reads the rows: it leaves the stored list alone, and an edit
// made during it is stored as any other.
TEST(PlayerTest, ARunStoresNothingAndAnEditDuringItIsStored) {
  // Keeps the call ListKeeper schedules instead of running a real timer, so the test decides when
  // the store happens.
  struct Timer : StoreTimer {
    std::function<void()> due;
    void Start(std::chrono::milliseconds, std::function<void()> call) override { due = std::move(call); }
    void Stop() override { due = nullptr; }
  } timer;
  Rig rig;
  rig.list.Append({{"1", "1", "1", "Single Click"}, {"2", "2", "2", "No Action"}});
  FakeSettingsStore settings;
  // The keeper watches the same list the player reads.
  ListKeeper keeper(rig.list, settings, timer);
  rig.StopAt("wait 2", 2);
  rig.player.PushButton5_Click();
  // A run alone scheduled no store and wrote nothing.
  EXPECT_FALSE(timer.due);
  EXPECT_TRUE(settings.writes.empty());

  rig.state.stopRequested = false;
  rig.onEvent = [&](const std::string& e) {
    // Count() == 2 limits the append to the first pass over row 1.
    if (e == "wait 1" && rig.list.Count() == 2) rig.list.Append({"3", "3", "3", "No Action"});
    // The store comes from the run's own yields and waits.
    if (e.rfind("wait", 0) == 0 && timer.due) std::exchange(timer.due, nullptr)();
    // Stops once the appended row 3 is reached, after the store has run at an earlier wait.
    if (e == "wait 3") rig.state.stopRequested = true;
  };
  rig.player.PushButton5_Click();
  ASSERT_EQ(settings.writes.size(), 1u);
  // The single write holds all three rows, including the one appended mid-run.
  EXPECT_EQ(settings.writes[0].second, EncodeActions(rig.list.Rows()));
}

}  // namespace
}  // namespace tarvelin
