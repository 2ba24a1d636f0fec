// Playback on X11 (the Linux edition): each figure is measured side by side
// with its baseline in the same run and printed as a table.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks: actions per second, against a
//            bare loop making the same X calls (XTest move, press, release,
//            flush, one pass of the event loop per action)
//   hot key  Ctrl+S by XTest from a second connection to the end of a run
//            whose waits are 0
// Run under a display: tools/x11-exec build/native/playback_x11_bench
#include <sys/resource.h>
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "bench_support.h"
#include "playback/display_x11.h"
#include "playback/mouse_x11.h"
#include "playback/player.h"
#include "playback/stop_key_x11.h"
#include "playback/wait_qt.h"
// Last: Xlib's macros clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tarvelin {
namespace {

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The time of day in seconds since midnight as a single-precision number,
// polled with a yield and no sleep: the wait as first designed.
float TimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
         static_cast<float>(now.tv_nsec) / 1e9f;
}

bool BusyWait(double seconds) {
  const float start = TimeOfDay();
  while (TimeOfDay() - start < seconds) {
    if (!YieldToEventLoop()) return false;
  }
  return true;
}

struct NoHook : KeyboardHook {
  void InstallKeyboardHook() override {}
  void RemoveKeyboardHook() override {}
};

// The real or the busy wait, with a script after every pass.
class BenchWaiter : public Waiter {
 public:
  explicit BenchWaiter(bool busy) : busy_(busy) {}
  std::function<void(int pass)> afterPass;
  bool WaitSeconds(double seconds) override {
    const bool result = busy_ ? BusyWait(seconds) : tarvelin::WaitSeconds(seconds);
    return After(result);
  }
  bool Yield() override { return After(YieldToEventLoop()); }

 private:
  bool After(bool result) {
    ++passes_;
    if (afterPass) afterPass(passes_);
    return result;
  }
  bool busy_;
  int passes_ = 0;
};

// Plays `list` until `afterPass` sets the stop request.
void Play(const ActionList& list, Waiter& waiter, Mouse& mouse, KeyboardHook& hook) {
  NoWindow window;
  NoBoxes boxes;
  Player player(list, PlayerPorts{window, mouse, hook, waiter, boxes}, NumberFormat{}, SharedPlaybackState());
  player.PushButton5_Click();
}

struct CpuFigure {
  double wall, cpu;
};

CpuFigure CpuOfRun(bool busy, int seconds, Mouse& mouse) {
  ActionList list;
  list.Append({"200", "200", "1", "No Action"});
  BenchWaiter waiter(busy);
  waiter.afterPass = [&](int pass) {
    if (pass >= seconds) SharedPlaybackState().stopRequested = true;
  };
  NoHook hook;
  const double cpu0 = CpuSeconds(), wall0 = NowSeconds();
  Play(list, waiter, mouse, hook);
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

// Counts actions by their moves.
class CountingMouse : public X11Mouse {
 public:
  using X11Mouse::X11Mouse;
  int moves = 0;
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    ++moves;
    X11Mouse::MoveMouse(x, y);
  }
};

double PlayerActionsPerSecond(Display* display, int actions) {
  WaitSeconds(0.2);  // the clicks of the loop before are handled first
  ActionList list;
  list.Append(
      {{"100", "100", "0", "Single Click"}, {"200", "150", "0", "Single Click"}, {"300", "300", "0", "Single Click"}});
  BenchWaiter waiter(false);
  CountingMouse mouse(display);
  waiter.afterPass = [&](int) {
    if (mouse.moves >= actions) SharedPlaybackState().stopRequested = true;
  };
  NoHook hook;
  const double start = NowSeconds();
  Play(list, waiter, mouse, hook);
  return mouse.moves / (NowSeconds() - start);
}

double BareActionsPerSecond(Display* display, int actions) {
  WaitSeconds(0.2);
  const int points[3][2] = {{100, 100}, {200, 150}, {300, 300}};
  const double start = NowSeconds();
  for (int i = 0; i < actions; ++i) {
    XTestFakeMotionEvent(display, -1, points[i % 3][0], points[i % 3][1], CurrentTime);
    XFlush(display);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    YieldToEventLoop();
  }
  return actions / (NowSeconds() - start);
}

// Ctrl goes down first and S 100 ms later, as a person presses them, typed
// from a connection of their own; timed from S going down to the end of the
// run. Negative: the run did not stop.
double HotKeyLatencyMs(Display* keyboard, X11StopKey& stopKey, Mouse& mouse) {
  ActionList list;
  list.Append({"250", "250", "0", "No Action"});
  BenchWaiter waiter(false);
  double ctrlAt = 0, sAt = 0;
  const auto key = [&](KeySym sym, bool down) {
    XTestFakeKeyEvent(keyboard, XKeysymToKeycode(keyboard, sym), down ? True : False, CurrentTime);
    XFlush(keyboard);
  };
  waiter.afterPass = [&](int pass) {
    if (pass == 20) {
      key(XK_Control_L, true);
      ctrlAt = NowSeconds();
    } else if (ctrlAt > 0 && sAt == 0 && NowSeconds() - ctrlAt > 0.1) {
      key(XK_s, true);
      sAt = NowSeconds();
    } else if (sAt > 0 && NowSeconds() - sAt > 2.0) {
      SharedPlaybackState().stopRequested = true;  // give up
    }
  };
  Play(list, waiter, mouse, stopKey);
  const double end = NowSeconds();
  const bool stopped = end - sAt < 2.0;
  key(XK_s, false);
  key(XK_Control_L, false);
  WaitSeconds(0.1);
  return stopped ? (end - sAt) * 1000.0 : -1;
}

int Main(int argc, char** argv) {
  QApplication app(argc, argv);
  X11Connection pointer, keys, keyboard;
  if (!pointer || !keys || !keyboard) {
    std::fprintf(stderr, "playback_x11_bench: no X display\n");
    return 1;
  }
  // A window of our own under the rows, so the clicks land somewhere harmless.
  QWidget target(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  target.setGeometry(0, 0, 400, 400);
  target.show();
  X11StopKey stopKey(keys.Get(), SharedPlaybackState());
  QSocketNotifier notifier(keys.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { stopKey.HandlePendingEvents(); });
  WaitSeconds(0.3);
  X11Mouse mouse(pointer.Get());

  std::printf("%-34s %14s %14s %10s\n", "figure", "WaitSeconds", "baseline", "ratio");

  const CpuFigure mine = CpuOfRun(false, 10, mouse);
  const CpuFigure busy = CpuOfRun(true, 10, mouse);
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
  for (int round = 0; round < 9; ++round) {
    if (round % 2 == 0) {
      player.push_back(PlayerActionsPerSecond(pointer.Get(), 3000));
      bare.push_back(BareActionsPerSecond(pointer.Get(), 3000));
    } else {
      bare.push_back(BareActionsPerSecond(pointer.Get(), 3000));
      player.push_back(PlayerActionsPerSecond(pointer.Get(), 3000));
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
    const double ms = HotKeyLatencyMs(keyboard.Get(), stopKey, mouse);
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
  return 0;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) { return tarvelin::Main(argc, argv); }
