#include "playback/focus_after_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

// Windows refuses the foreground to a program that did not get the last
// input. Ctrl+Alt+S's hot key message gives it that right; the hook may end
// the run before the message is handled.
struct Rig : ForegroundPort, Waiter {
  std::vector<std::string> log;
  bool expected = false;
  int seenAfterWaits = -1;  // -1: the message never comes
  bool grantedWithoutHotKey = false;
  int waits = 0;

  bool Seen() const { return seenAfterWaits >= 0 && waits >= seenAfterWaits; }
  bool TakeForeground() override {
    const bool front = grantedWithoutHotKey || Seen();
    log.push_back(front ? "front" : "refused");
    return front;
  }
  bool StopHotKeyExpected() override { return expected; }
  bool StopHotKeySeen() override { return Seen(); }
  bool WaitSeconds(double seconds) override {
    EXPECT_EQ(seconds, kHotKeyPollSeconds);
    ++waits;
    return true;
  }
  bool Yield() override { return true; }
};

TEST(FocusAfterRun, TheForegroundIsTakenWhenTheSystemAllowsIt) {
  struct Case {
    const char* name;
    bool granted;
    bool expected;
    int seenAfterWaits;
    bool front;
    int waits;
    std::vector<std::string> log;
  } const cases[] = {
      {"a Stop click or an emptied list: the program had the last input", true, false, -1, true, 0, {"front"}},
      {"Ctrl+Alt+S, its message already handled", false, true, 0, true, 0, {"front"}},
      {"Ctrl+Alt+S, its message comes after the run ended", false, true, 3, true, 3, {"refused", "front"}},
      {"Ctrl+S without Alt: no right to wait for", false, false, -1, false, 0, {"refused"}},
      {"Ctrl+Alt+S whose message never comes: a bounded wait", false, true, -1, false, kHotKeyPolls, {"refused"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    rig.grantedWithoutHotKey = c.granted;
    rig.expected = c.expected;
    rig.seenAfterWaits = c.seenAfterWaits;
    EXPECT_EQ(FocusAfterRun(rig, rig), c.front);
    EXPECT_EQ(rig.waits, c.waits);
    EXPECT_EQ(rig.log, c.log);
  }
}

}  // namespace
}  // namespace tarvelin
