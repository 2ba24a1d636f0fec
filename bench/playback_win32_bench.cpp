// Playback under Windows (or Wine): each figure is measured side by side with
// its baseline in the same run and printed as a table.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks: actions per second, against a
//            bare loop making the same Windows calls
//   hot key  Ctrl+S by SendInput to the end of a run whose waits are 0
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/message_loop_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/mouse_win32.h"
#include "playback/player.h"
#include "playback/player_win32.h"
#include "playback/wait_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

double CpuSeconds() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// The time of day in seconds since midnight as a single-precision number,
// polled with a yield and no sleep: the wait as first designed.
float TimeOfDay() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return static_cast<float>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond) +
         static_cast<float>(t.wMilliseconds) / 1000.0f;
}

bool BusyWait(double seconds) {
  const float start = TimeOfDay();
  while (TimeOfDay() - start < seconds) {
    if (!PumpPendingMessages()) return false;
  }
  return true;
}

// The real or the busy wait, with a script after every pass.
class BenchWaiter : public Waiter {
 public:
  explicit BenchWaiter(bool busy) : busy_(busy) {}
  std::function<void(int pass)> afterPass;
  bool WaitSeconds(double seconds) override {
    const bool result = busy_ ? BusyWait(seconds) : tarvelin::WaitSeconds(seconds);
    return After(result);
  }
  bool Yield() override { return After(PumpPendingMessages()); }

 private:
  bool After(bool result) {
    ++passes_;
    if (afterPass) afterPass(passes_);
    return result;
  }
  bool busy_;
  int passes_ = 0;
};

// A window of our own under the rows, so the clicks land somewhere harmless.
HWND ClickTarget() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TarvelinBenchTarget";
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_TOPMOST, L"TarvelinBenchTarget", L"target", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Plays `list` until `afterPass` sets the stop request.
void Play(const ActionList& list, Waiter& waiter, Mouse& mouse) {
  NoWindow window;
  Win32KeyboardHook hook;
  NoBoxes boxes;
  Player player(list, PlayerPorts{window, mouse, hook, waiter, boxes}, NumberFormat{}, SharedPlaybackState());
  player.PushButton5_Click();
}

struct CpuFigure {
  double wall, cpu;
};

CpuFigure CpuOfRun(bool busy, int seconds) {
  ActionList list;
  list.Append({"200", "200", "1", "No Action"});
  BenchWaiter waiter(busy);
  waiter.afterPass = [&](int pass) {
    if (pass >= seconds) SharedPlaybackState().stopRequested = true;
  };
  Win32Mouse mouse;
  const double cpu0 = CpuSeconds(), wall0 = NowSeconds();
  Play(list, waiter, mouse);
  return {NowSeconds() - wall0, CpuSeconds() - cpu0};
}

Overshoot Accuracy(bool busy, int count, double seconds) {
  return MeasureOvershoot(count, seconds, NowSeconds, [busy](double s) {
    if (busy) {
      BusyWait(s);
    } else {
      WaitSeconds(s);
    }
  });
}

// Counts actions by their moves: a pass with wait 0 calls both the wait and
// the yield.
class CountingMouse : public Win32Mouse {
 public:
  int moves = 0;
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    ++moves;
    Win32Mouse::MoveMouse(x, y);
  }
};

double PlayerActionsPerSecond(int actions) {
  WaitSeconds(0.2);  // the clicks of the loop before are handled first
  ActionList list;
  list.Append(
      {{"100", "100", "0", "Single Click"}, {"200", "150", "0", "Single Click"}, {"300", "300", "0", "Single Click"}});
  BenchWaiter waiter(false);
  CountingMouse mouse;
  waiter.afterPass = [&](int) {
    if (mouse.moves >= actions) SharedPlaybackState().stopRequested = true;
  };
  const double start = NowSeconds();
  Play(list, waiter, mouse);
  return mouse.moves / (NowSeconds() - start);
}

double BareActionsPerSecond(int actions) {
  WaitSeconds(0.2);
  const POINT points[3] = {{100, 100}, {200, 150}, {300, 300}};
  InstallKeyboardHook();
  const double start = NowSeconds();
  for (int i = 0; i < actions; ++i) {
    SetCursorPos(points[i % 3].x, points[i % 3].y);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(INPUT));
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(INPUT));
    PumpPendingMessages();
  }
  const double rate = actions / (NowSeconds() - start);
  RemoveKeyboardHook();
  return rate;
}

// Ctrl goes down first and S 100 ms later, as a person presses them (Wine
// keeps a key's "up" answer for up to 50 ms); timed from S going down to the
// end of the run. Negative: the run did not stop.
double HotKeyLatencyMs() {
  ActionList list;
  list.Append({"250", "250", "0", "No Action"});
  BenchWaiter waiter(false);
  double ctrlAt = 0, sAt = 0;
  waiter.afterPass = [&](int pass) {
    if (pass == 20) {
      SendKey(VK_CONTROL, false);
      ctrlAt = NowSeconds();
    } else if (ctrlAt > 0 && sAt == 0 && NowSeconds() - ctrlAt > 0.1) {
      SendKey('S', false);
      sAt = NowSeconds();
    } else if (sAt > 0 && NowSeconds() - sAt > 2.0) {
      SharedPlaybackState().stopRequested = true;  // give up
    }
  };
  Win32Mouse mouse;
  Play(list, waiter, mouse);
  const double end = NowSeconds();
  const bool stopped = end - sAt < 2.0;
  SendKey('S', true);
  SendKey(VK_CONTROL, true);
  WaitSeconds(0.1);
  return stopped ? (end - sAt) * 1000.0 : -1;
}

int Main() {
  HWND target = ClickTarget();
  WaitSeconds(0.3);
  std::printf("%-34s %14s %14s %10s\n", "figure", "WaitSeconds", "baseline", "ratio");

  const CpuFigure mine = CpuOfRun(false, 10);
  const CpuFigure busy = CpuOfRun(true, 10);
  const double minePct = 100.0 * mine.cpu / mine.wall, busyPct = 100.0 * busy.cpu / busy.wall;
  std::printf("%-34s %13.3f%% %13.3f%% %10.4f\n", "CPU, 10 s run of 1 s waits", minePct, busyPct,
              busyPct > 0 ? minePct / busyPct : 0.0);
  std::printf("%-34s %13.2fs %13.2fs\n", "  wall time of that run", mine.wall, busy.wall);

  const Overshoot a = Accuracy(false, 200, 0.020);
  const Overshoot b = Accuracy(true, 200, 0.020);
  std::printf("%-34s %12.3fms %12.3fms\n", "20 ms waits x200: least overshoot", a.min, b.min);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  median overshoot", a.median, b.median,
              b.median != 0 ? a.median / b.median : 0.0);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  99th percentile overshoot", a.p99, b.p99,
              b.p99 != 0 ? a.p99 / b.p99 : 0.0);
  std::printf("%-34s %12.3fms %12.3fms\n", "  most overshoot", a.max, b.max);

  std::vector<double> player, bare;
  // Alternating, so that a slower stretch of the machine hurts both.
  for (int round = 0; round < 5; ++round) {
    if (round % 2 == 0) {
      player.push_back(PlayerActionsPerSecond(1500));
      bare.push_back(BareActionsPerSecond(1500));
    } else {
      bare.push_back(BareActionsPerSecond(1500));
      player.push_back(PlayerActionsPerSecond(1500));
    }
  }
  std::vector<double> ratios;
  for (std::size_t round = 0; round < player.size(); ++round) {
    ratios.push_back(player[round] / bare[round]);
    std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", round == 0 ? "  rounds, paired" : "", player[round], bare[round],
                ratios.back());
  }
  std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", "actions, wait 0, single clicks", Median(player), Median(bare),
              Median(ratios));

  std::vector<double> latency;
  int missed = 0;
  for (int i = 0; i < 10; ++i) {
    const double ms = HotKeyLatencyMs();
    if (ms < 0) {
      ++missed;
    } else {
      latency.push_back(ms);
    }
  }
  if (!latency.empty()) {
    std::sort(latency.begin(), latency.end());
    std::printf("%-34s %12.3fms %13s %10.4f\n", "Ctrl+S to end of run, median", Median(latency), "50 ms budget",
                Median(latency) / 50.0);
    std::printf("%-34s %12.3fms %13s %10.4f\n", "  slowest of 10", latency.back(), "50 ms budget",
                latency.back() / 50.0);
  }
  std::printf("%-34s %14d\n", "  hot key presses missed", missed);
  DestroyWindow(target);
  return 0;
}

}  // namespace
}  // namespace tarvelin

int wmain() { return tarvelin::Main(); }
