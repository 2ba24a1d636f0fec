#include "playback/wait_win32.h"

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "base/message_loop_win32.h"
#include "base/unique_handle_win32.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace tarvelin {
namespace {

std::int64_t QpcFrequency() {
  static const std::int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  return frequency;
}

std::int64_t QpcNow() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Millisecond timeouts follow the 15.6 ms system tick on Windows, so a
// high-resolution waitable timer carries the deadline there. Wine accepts the
// flag but ignores it and wakes 0.5-1 ms late, while its plain timeouts are
// accurate to a few microseconds: there the timeouts are the better clock.
class DeadlineTimer {
 public:
  explicit DeadlineTimer(WaitBlocking blocking) {
    if (blocking == WaitBlocking::kTimeouts || (blocking == WaitBlocking::kAuto && RunningUnderWine())) return;
    timer_ = KernelObjectHandle(
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
  }

  HANDLE Handle() const { return timer_.Get(); }

  // Arms the timer `ticks` QPC ticks from now; false when there is no timer.
  bool Arm(std::int64_t ticks) {
    if (!timer_) return false;
    // Relative due times are negative, in 100 ns units; round up so the
    // timer never fires before the deadline.
    const double units = std::ceil(static_cast<double>(ticks) * 1e7 / static_cast<double>(QpcFrequency()));
    LARGE_INTEGER due;
    due.QuadPart = -(units > 1 ? static_cast<LONGLONG>(units) : 1);
    return SetWaitableTimerEx(timer_.Get(), &due, 0, nullptr, nullptr, nullptr, 0) != FALSE;
  }

 private:
  KernelObjectHandle timer_;
};

// The wait runs on the user-interface thread only. A nested wait (a handler
// that waits inside a wait) re-arms the same timer; the outer wait re-arms it
// for its own deadline on its next pass.
std::unique_ptr<DeadlineTimer>& TimerSlot() {
  static std::unique_ptr<DeadlineTimer> timer;
  return timer;
}

DeadlineTimer& TheTimer() {
  if (!TimerSlot()) TimerSlot() = std::make_unique<DeadlineTimer>(WaitBlocking::kAuto);
  return *TimerSlot();
}

}  // namespace

void SetWaitBlocking(WaitBlocking blocking) { TimerSlot() = std::make_unique<DeadlineTimer>(blocking); }

bool WaitUsesTimer() { return TheTimer().Handle() != nullptr; }

bool YieldToMessageLoop() { return PumpPendingMessages(); }

bool WaitSeconds(double seconds) {
  if (!(seconds > 0)) return true;
  const std::int64_t frequency = QpcFrequency();
  // Far beyond any wait a user means; keeps the tick count in range.
  const double capped = seconds < 1e9 ? seconds : 1e9;
  const std::int64_t deadline =
      QpcNow() + static_cast<std::int64_t>(std::ceil(capped * static_cast<double>(frequency)));
  // A blocked thread wakes a few tenths of a millisecond after its timeout
  // (longer on a busy machine), so the block ends this much early and the
  // rest of the wait only yields: at most 2 ms of CPU per wait.
  const std::int64_t margin = frequency / 500;
  DeadlineTimer& timer = TheTimer();
  for (;;) {
    if (!PumpPendingMessages()) return false;
    const std::int64_t remaining = deadline - QpcNow();
    if (remaining <= 0) return true;
    if (remaining <= margin) {
      SwitchToThread();
      continue;
    }
    if (timer.Arm(remaining - margin)) {
      HANDLE handle = timer.Handle();
      MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    } else {
      const double ms = std::floor(static_cast<double>(remaining - margin) * 1000.0 / static_cast<double>(frequency));
      const DWORD timeout = ms < 0x7FFFFFFE ? static_cast<DWORD>(ms) : 0x7FFFFFFE;
      MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
  }
}

}  // namespace tarvelin
