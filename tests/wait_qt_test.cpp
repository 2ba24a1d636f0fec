/*
 * Tests WaitSeconds: it lasts at least the time asked for and handles pending Qt events meanwhile,
 * while zero or negative times return at once without handling any.
 */
#include "playback/wait_qt.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>

#include "qt_test_support.h"

namespace tarvelin {
namespace {

TEST(WaitQt, NeverEndsEarlyAndHandlesEventsMeanwhile) {
  TestApp();
  using Clock = std::chrono::steady_clock;
  for (double seconds : {0.001, 0.02, 0.15}) {
    int fired = 0;
    // A zero-delay timer is already due, so it fires exactly once during the wait if events are
    // handled.
    QTimer::singleShot(0, [&] { ++fired; });
    const auto start = Clock::now();
    EXPECT_TRUE(WaitSeconds(seconds));
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), seconds);
    EXPECT_EQ(fired, 1) << seconds;
  }
  // 0 or less returns at once, handling nothing.
  int fired = 0;
  QTimer::singleShot(0, [&] { ++fired; });
  EXPECT_TRUE(WaitSeconds(0));
  EXPECT_TRUE(WaitSeconds(-3));
  EXPECT_EQ(fired, 0);
  // The timer that the zero and negative waits left pending fires here.
  EXPECT_TRUE(YieldToEventLoop());
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(EventLoopsEnded());
}

}  // namespace
}  // namespace tarvelin
