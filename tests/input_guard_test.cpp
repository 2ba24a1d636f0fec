/*
 * Tests GuardedMouse, which stands between playback and the real mouse. Before each move or click
 * it checks that the input desktop is the user's, and while it is not it waits in polls. A click
 * that fell due during that time is dropped, and once per run it says when a spot lies over a more
 * privileged window. A single Rig plays every port (mouse, session and waiter) and writes one log
 * line per call, so each test compares the exact order of calls. Later tests drive a whole Player
 * run through the guard, and the last checks the privilege comparison on its own.
 */
#include "playback/input_guard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fake_message_box.h"

namespace tarvelin {
namespace {

// Every port writes one line per call into one log, so a test sees the order
// of the calls. The desktop's answers are scripted: each look takes the next
// one, and the last one holds.
struct Rig : Mouse, InputSession, Waiter {
  std::vector<std::string> log;
  // Scripted answer queues. The defaults say the desktop is the user's and that no input was
  // refused.
  std::deque<bool> desktop{true};
  std::deque<bool> refused{false};
  std::vector<std::pair<int, int>> privilegedSpots;
  // Called after each poll with the running count of waits, so a test can raise a stop at a chosen
  // wait.
  std::function<void(int wait)> onWait;
  // When set, every poll wait reports that the program is ending.
  bool quitAtWait = false;
  int waits = 0;

  PlaybackState state;
  FakeMessageBox boxes;
  // Declared after the ports and state it refers to, so those are constructed before it.
  GuardedMouse mouse{*this, *this, *this, boxes, state};

  static bool Next(std::deque<bool>& answers) {
    const bool answer = answers.front();
    // The last answer is never popped, so a queue of {false} answers false to every later look.
    if (answers.size() > 1) answers.pop_front();
    return answer;
  }

  void MoveMouse(std::int32_t x, std::int32_t y) override {
    log.push_back("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void SingleClick() override { log.push_back("click"); }
  void DoubleClick() override { log.push_back("double"); }

  bool UserInputDesktop() override {
    const bool user = Next(desktop);
    log.push_back(user ? "desktop user" : "desktop away");
    return user;
  }
  bool LastInputRefused() override { return Next(refused); }
  bool SpotMorePrivileged(std::int32_t x, std::int32_t y) override {
    for (auto [px, py] : privilegedSpots) {
      if (px == x && py == y) return true;
    }
    return false;
  }
  void RefreshStopKey() override { log.push_back("refresh"); }

  bool WaitSeconds(double seconds) override {
    // Every wait the guard makes here must be a pause poll of kPausedPollSeconds; any other length
    // fails the test.
    EXPECT_EQ(seconds, kPausedPollSeconds);
    log.push_back("wait");
    ++waits;
    if (onWait) onWait(waits);
    // Returning false tells the guard that the program is ending.
    return !quitAtWait;
  }
  bool Yield() override {
    log.push_back("yield");
    return true;
  }
};

using Log = std::vector<std::string>;

TEST(GuardedMouse, OnTheUsersDesktopMovesAndClicksPassStraightThrough) {
  Rig rig;
  rig.mouse.MoveMouse(-35, 5000);
  rig.mouse.SingleClick();
  rig.mouse.DoubleClick();
  // A move refreshes the stop key before it looks at the desktop; clicks do not. Each of the three
  // calls looks at the desktop once before acting.
  EXPECT_EQ(rig.log,
            (Log{"refresh", "desktop user", "move -35,5000", "desktop user", "click", "desktop user", "double"}));
  EXPECT_TRUE(rig.boxes.shown.empty());
}

// The user locks the screen, an elevation prompt shows, or the session is
// disconnected: the run moves and clicks nothing until the user is back.
TEST(GuardedMouse, WhileTheDesktopIsNotTheUsersNothingIsMovedOrClicked) {
  struct Case {
    const char* name;
    std::deque<bool> desktop;
    std::deque<bool> refused;
    std::function<void(Rig&)> act;
    Log expected;
  };
  // In the second case the move is made and LastInputRefused answers true, so the guard waits a
  // poll before looking again. It finds the desktop away, polls once more, and back on the user's
  // desktop repeats the move; the second refusal check answers false.
  const Case cases[] = {
      {"a move waits for the user, then goes to the spot",
       {false, false, true},
       {false},
       [](Rig& r) { r.mouse.MoveMouse(1, 2); },
       {"refresh", "desktop away", "wait", "desktop away", "wait", "desktop user", "move 1,2"}},
      {"a refused move waits a poll at least, then moves again",
       {true, false, true},
       {true, false},
       [](Rig& r) { r.mouse.MoveMouse(1, 2); },
       {"refresh", "desktop user", "move 1,2", "wait", "desktop away", "wait", "desktop user", "move 1,2"}},
      {"a click due while away is not made",
       {false, true},
       {false},
       [](Rig& r) { r.mouse.SingleClick(); },
       {"desktop away", "wait", "desktop user"}},
      {"a double click due while away is not made",
       {false, true},
       {false},
       [](Rig& r) { r.mouse.DoubleClick(); },
       {"desktop away", "wait", "desktop user"}},
      {"a refused click waits for the user and is not made again",
       {true, false, true},
       {true, false},
       [](Rig& r) { r.mouse.SingleClick(); },
       {"desktop user", "click", "wait", "desktop away", "wait", "desktop user"}},
  };
  // Moves are repeated after a refusal, but clicks are not. A click due while away is dropped
  // rather than made late.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.desktop = c.desktop;
    rig.refused = c.refused;
    c.act(rig);
    EXPECT_EQ(rig.log, c.expected);
    // None of these pauses counts as a stop.
    EXPECT_FALSE(rig.state.stopRequested);
  }
}

TEST(GuardedMouse, AStopOrTheProgramsEndWhileAwayEndsThePauseWithoutInput) {
  // "stop" raises stopRequested from inside the third poll; "quit" makes the first poll report
  // that the program is ending.
  for (const char* how : {"stop", "quit"}) {
    SCOPED_TRACE(how);
    Rig rig;
    rig.desktop = {false};
    if (std::string(how) == "stop") {
      rig.onWait = [&](int wait) {
        if (wait == 3) rig.state.stopRequested = true;
      };
    } else {
      rig.quitAtWait = true;
    }
    rig.mouse.MoveMouse(5, 5);
    rig.mouse.SingleClick();
    // The click after the ended pause makes no poll of its own, so the count stays at 3 or 1: once
    // stopped or ending, the guard neither waits nor acts.
    EXPECT_EQ(rig.waits, std::string(how) == "stop" ? 3 : 1);
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "move 5,5"), 0);
    EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "click"), 0);
    // quitSeen records the end reported by the waiter; a plain stop leaves it false.
    EXPECT_EQ(rig.state.quitSeen, std::string(how) == "quit");
  }
}

TEST(GuardedMouse, ASpotOverAMorePrivilegedWindowIsSaidOnceARun) {
  Rig rig;
  rig.privilegedSpots = {{1200, 40}, {-300, 10}};
  // BeginRun starts a run, which allows one notice again.
  rig.mouse.BeginRun();
  rig.mouse.MoveMouse(10, 10);
  EXPECT_TRUE(rig.boxes.shown.empty()) << "an ordinary window";
  rig.mouse.MoveMouse(1200, 40);
  rig.mouse.MoveMouse(-300, 10);
  rig.mouse.MoveMouse(1200, 40);
  // Three moves onto two privileged spots give a single box, and it names the first spot.
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text,
            "The window at 1200, 40 belongs to a program that runs as administrator. Windows does not let Tarvelin "
            "click it, so nothing happens there.\rTo play actions on such programs, close Tarvelin and run it as "
            "administrator.");
  EXPECT_EQ(rig.boxes.shown[0].title, "Tarvelin");
  // The notice does not hold back the move: both moves to 1200,40 were made.
  EXPECT_EQ(std::count(rig.log.begin(), rig.log.end(), "move 1200,40"), 2) << "the run goes on as before";

  rig.mouse.BeginRun();
  rig.mouse.MoveMouse(-300, 10);
  ASSERT_EQ(rig.boxes.shown.size(), 2u) << "the next run says it again";
  EXPECT_NE(rig.boxes.shown[1].text.find("-300, 10"), std::string::npos);
}

TEST(GuardedMouse, AStopWhileTheBoxShowsLeavesThePointerAlone) {
  struct StoppingBox : MessageBoxPort {
    PlaybackState* state = nullptr;
    void Show(std::string_view, std::string_view, MessageIcon) override { state->stopRequested = true; }
  } box;
  Rig rig;
  box.state = &rig.state;
  // A guard of its own, so that its box is the stopping one. BeginRun is never called here, and
  // the notice is still shown.
  GuardedMouse mouse(rig, rig, rig, box, rig.state);
  rig.privilegedSpots = {{7, 7}};
  mouse.MoveMouse(7, 7);
  // The privilege check comes after the desktop look and before the move, and the stop raised
  // while the box is open keeps the move from being made.
  EXPECT_EQ(rig.log, (Log{"refresh", "desktop user"}));
}

// The whole run with the guard in: a lock during the run pauses it without
// moving or clicking; when the user is back the rows play on; a Stop during
// the pause ends the run as any stop does.
struct RunRig : Rig, PlayerWindow, KeyboardHook {
  // Declared after the base Rig members, so player is built on Rig's already-built mouse and
  // state.
  ActionList list;
  Player player{list, PlayerPorts{*this, mouse, *this, *this, boxes}, NumberFormat{}, state};
  std::string caption{kStartRunningCaption};

  std::string Button5Caption() override { return caption; }
  void SetButton5Caption(std::string_view text) override { caption = text; }
  void Minimize() override { log.push_back("minimize"); }
  void MakeVisible() override { log.push_back("visible"); }
  void SetFocus() override { log.push_back("focus"); }
  void ClearHiddenInTray() override {}
  void InstallKeyboardHook() override { log.push_back("install"); }
  void RemoveKeyboardHook() override { log.push_back("remove"); }
  bool WaitSeconds(double seconds) override {
    // Pause polls go to Rig's wait. Any other length is the wait after a row, logged separately
    // but counted on the same counter, so stopAtWait numbers both kinds together.
    if (seconds == kPausedPollSeconds) return Rig::WaitSeconds(seconds);
    log.push_back("row wait");
    if (onWait) onWait(++waits);
    return true;
  }
};

TEST(GuardedMouse, ARunPausesWhileTheUserIsAwayAndAStopStillEndsIt) {
  struct Case {
    const char* name;
    std::deque<bool> desktop;
    int stopAtWait;
    Log expected;
  } const cases[] = {
      {"locked after the first row, back two polls later",
       {true, true, false, false, true},
       4,
       {"minimize", "install",      "refresh",      "desktop user", "move 1,1",     "desktop user", "click",
        "row wait", "refresh",      "desktop away", "wait",         "desktop away", "wait",         "desktop user",
        "move 1,1", "desktop user", "click",        "row wait",     "visible",      "focus",        "remove"}},
      {"locked all along, then Stop",
       {false},
       2,
       {"minimize", "install", "refresh", "desktop away", "wait", "desktop away", "wait", "visible", "focus",
        "remove"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunRig rig;
    rig.list.Append({"1", "1", "0.5", "Single Click"});
    rig.desktop = c.desktop;
    rig.onWait = [&](int wait) {
      if (wait == c.stopAtWait) rig.state.stopRequested = true;
    };
    rig.player.PushButton5_Click();
    EXPECT_EQ(rig.log, c.expected);
    // After the stop the button's caption is back to its start text.
    EXPECT_EQ(rig.caption, kStartRunningCaption);
  }
}

TEST(GuardedMouse, MorePrivilegedFromIntegrityLevels) {
  constexpr std::uint32_t kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000, kLow = 0x1000;
  struct Case {
    IntegrityRead read;
    std::uint32_t theirs, ours;
    bool more;
  } const cases[] = {
      {IntegrityRead::kRead, kHigh, kMedium, true},     {IntegrityRead::kRead, kSystem, kHigh, true},
      {IntegrityRead::kRead, kMedium, kMedium, false},  {IntegrityRead::kRead, kMedium, kHigh, false},
      {IntegrityRead::kRead, kLow, kMedium, false},     {IntegrityRead::kAccessDenied, 0, kMedium, true},
      {IntegrityRead::kAccessDenied, 0, kSystem, true}, {IntegrityRead::kGone, 0, kMedium, false},
  };
  // With kRead, only a strictly higher level of theirs counts. An access-denied read counts as
  // more privileged whatever ours is, and a window that is gone does not count.
  for (const Case& c : cases) {
    // The cases have no names, so each is traced by its three numbers.
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.read) << " " << c.theirs << " " << c.ours);
    EXPECT_EQ(MorePrivileged(c.read, c.theirs, c.ours), c.more);
  }
}

}  // namespace
}  // namespace tarvelin
