#include "actions/store_timer_qt.h"

#include <gtest/gtest.h>

#include <string>

#include "playback/wait_qt.h"
#include "qt_test_support.h"

namespace tarvelin {
namespace {

using std::chrono::milliseconds;

// Handles the program's events until `done` holds; false after 10 s.
template <typename Done>
bool HandleEventsUntil(Done done) {
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    WaitSeconds(0.01);
  }
  return done();
}

TEST(QtStoreTimer, FiresOnceFromTheEventLoopAStartReplacesTheCallStillToComeAndStopCancelsIt) {
  TestApp();
  QtStoreTimer timer;
  std::string calls;
  timer.Start(milliseconds(10), [&] { calls += "a"; });
  EXPECT_TRUE(HandleEventsUntil([&] { return calls == "a"; }));
  EXPECT_TRUE(WaitSeconds(0.05));
  EXPECT_EQ(calls, "a") << "one shot";

  timer.Start(milliseconds(10), [&] { calls += "b"; });
  timer.Start(milliseconds(10), [&] { calls += "c"; });
  EXPECT_TRUE(HandleEventsUntil([&] { return calls == "ac"; }));
  EXPECT_TRUE(WaitSeconds(0.05));
  EXPECT_EQ(calls, "ac");

  timer.Start(milliseconds(10), [&] { calls += "d"; });
  timer.Stop();
  EXPECT_TRUE(WaitSeconds(0.1));
  EXPECT_EQ(calls, "ac");

  // The call may start the timer again, as the keeper's next change does.
  timer.Start(milliseconds(5), [&] {
    calls += "e";
    timer.Start(milliseconds(5), [&] { calls += "f"; });
  });
  EXPECT_TRUE(HandleEventsUntil([&] { return calls == "acef"; })) << calls;
}

}  // namespace
}  // namespace tarvelin
