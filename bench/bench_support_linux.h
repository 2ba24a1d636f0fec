#pragma once

// The clocks and waits of the Linux playback benchmarks (Qt's event loop).
#include <sys/resource.h>

#include <chrono>
#include <ctime>

#include "bench_support.h"
#include "playback/wait_qt.h"

namespace tarvelin {

inline double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time of day in seconds since midnight as a single-precision number.
inline float TimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
         static_cast<float>(now.tv_nsec) / 1e9f;
}

inline bool BusyWait(double seconds) { return PollTimeOfDay(seconds, TimeOfDay, YieldToEventLoop); }

inline constexpr BenchPlatform kQtBench{WaitSeconds, BusyWait, YieldToEventLoop, NowSeconds, CpuSeconds};

}  // namespace tarvelin
