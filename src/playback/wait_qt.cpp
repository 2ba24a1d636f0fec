#include "playback/wait_qt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace tarvelin {
namespace {

using Clock = std::chrono::steady_clock;

bool& Ended() {
  static bool ended = false;
  return ended;
}

// A timer's event fires up to a millisecond after its time (the event loop
// polls with millisecond timeouts), so the loop is left this much early and
// the rest is slept on the monotonic clock itself.
constexpr auto kMargin = std::chrono::microseconds(2000);

void SleepUntil(Clock::time_point deadline) {
  // steady_clock is CLOCK_MONOTONIC on Linux.
  const auto since = deadline.time_since_epoch();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
  timespec at{};
  at.tv_sec = static_cast<time_t>(secs.count());
  at.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count());
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

}  // namespace

bool EventLoopsEnded() { return Ended(); }

void EndEventLoops(int exitCode) {
  Ended() = true;
  // Leaves every running event loop of the thread, the nested ones of a wait
  // and a modal box included.
  QCoreApplication::exit(exitCode);
}

bool YieldToEventLoop() {
  if (Ended()) return false;
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !Ended();
}

bool WaitSeconds(double seconds) {
  if (!(seconds > 0)) return true;
  // Far beyond any wait a user means; keeps the clock arithmetic in range.
  const double capped = seconds < 1e9 ? seconds : 1e9;
  const auto deadline = Clock::now() +
                        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(capped)) +
                        Clock::duration(1);  // the conversion may round down: never early
  for (;;) {
    if (!YieldToEventLoop()) return false;
    const auto remaining = deadline - Clock::now();
    if (remaining <= Clock::duration::zero()) return true;
    if (remaining <= kMargin) {
      SleepUntil(deadline);
      continue;
    }
    const auto blockFor = std::chrono::duration_cast<std::chrono::milliseconds>(remaining - kMargin);
    if (blockFor.count() <= 0) {
      SleepUntil(deadline - kMargin);
      continue;
    }
    // Everything that arrives meanwhile is handled inside this loop: clicks,
    // the tray, the stop key's socket.
    QEventLoop loop;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(blockFor);
    loop.exec();
  }
}

}  // namespace tarvelin
