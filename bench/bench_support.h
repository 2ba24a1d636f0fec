#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "base/message_box.h"
#include "playback/player.h"

namespace tarvelin {

// `count` rows of the kinds and waits people use, spread over a 1920 x 1080
// screen.
inline std::vector<Action> RealisticRows(std::size_t count) {
  static constexpr std::string_view kWaits[] = {"2", "0.5", "1", "10", "0.25"};
  static constexpr std::string_view kKinds[] = {kSingleClick, kNoAction, kDoubleClick};
  std::vector<Action> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({std::to_string((i * 37) % 1920), std::to_string((i * 53) % 1080), std::string(kWaits[i % 5]),
                    std::string(kKinds[i % 3])});
  }
  return rows;
}

// A window and boxes that only let the player run: the benchmarks time the
// run, not the window.
struct NoWindow : PlayerWindow {
  std::string caption{kStartRunningCaption};
  std::string Button5Caption() override { return caption; }
  void SetButton5Caption(std::string_view text) override { caption = text; }
  void Minimize() override {}
  void MakeVisible() override {}
  void SetFocus() override {}
  void ClearHiddenInTray() override {}
};

struct NoBoxes : MessageBoxPort {
  void Show(std::string_view, std::string_view, MessageIcon) override {}
};

struct Overshoot {
  double min, median, p99, max;  // milliseconds past the deadline; negative is early
};

// Times `count` calls of wait(seconds) on the clock now() (in seconds).
template <typename Now, typename Wait>
Overshoot MeasureOvershoot(int count, double seconds, Now now, Wait wait) {
  std::vector<double> over;
  for (int i = 0; i < count; ++i) {
    const double start = now();
    wait(seconds);
    over.push_back((now() - start - seconds) * 1000.0);
  }
  std::sort(over.begin(), over.end());
  return {over.front(), over[over.size() / 2], over[(over.size() * 99) / 100], over.back()};
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The playback benchmarks' table: each figure of the program's against its
// baseline, measured side by side in the same run.

// How a platform waits and keeps time.
struct BenchPlatform {
  bool (*wait)(double seconds);      // the program's own wait
  bool (*busyWait)(double seconds);  // the one it is measured against
  bool (*yield)();                   // one pass of the event loop
  double (*now)();                   // seconds on a monotonic clock
  double (*cpu)();                   // CPU seconds this process has used
};

// `timeOfDay` (seconds since midnight, single precision) polled with a yield
// and no sleep: the wait as first designed.
inline bool PollTimeOfDay(double seconds, float (*timeOfDay)(), bool (*yield)()) {
  const float start = timeOfDay();
  while (timeOfDay() - start < seconds) {
    if (!yield()) return false;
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
  BenchWaiter(const BenchPlatform& platform, bool busy) : platform_(platform), busy_(busy) {}
  std::function<void(int pass)> afterPass;
  bool WaitSeconds(double seconds) override {
    return After(busy_ ? platform_.busyWait(seconds) : platform_.wait(seconds));
  }
  bool Yield() override { return After(platform_.yield()); }

 private:
  bool After(bool result) {
    ++passes_;
    if (afterPass) afterPass(passes_);
    return result;
  }
  const BenchPlatform& platform_;
  bool busy_;
  int passes_ = 0;
};

// Plays `list` until `afterPass` sets the stop request.
inline void Play(const ActionList& list, Waiter& waiter, Mouse& mouse, KeyboardHook& hook) {
  NoWindow window;
  NoBoxes boxes;
  Player player(list, PlayerPorts{window, mouse, hook, waiter, boxes}, NumberFormat{}, SharedPlaybackState());
  player.PushButton5_Click();
}

inline void PrintTableHead() { std::printf("%-34s %14s %14s %10s\n", "figure", "WaitSeconds", "baseline", "ratio"); }

struct CpuFigure {
  double wall, cpu;
};

// One row, wait 1 s, until `seconds` waits have passed.
inline CpuFigure CpuOfRun(const BenchPlatform& platform, bool busy, int seconds, Mouse& mouse, KeyboardHook& hook) {
  ActionList list;
  list.Append({"200", "200", "1", "No Action"});
  BenchWaiter waiter(platform, busy);
  waiter.afterPass = [&](int pass) {
    if (pass >= seconds) SharedPlaybackState().stopRequested = true;
  };
  const double cpu0 = platform.cpu(), wall0 = platform.now();
  Play(list, waiter, mouse, hook);
  return {platform.now() - wall0, platform.cpu() - cpu0};
}

// CPU share of one core over a run of 1 s waits, the program's wait against
// the busy one.
inline void PrintCpuRows(const BenchPlatform& platform, int seconds, Mouse& mouse, KeyboardHook& hook) {
  const CpuFigure mine = CpuOfRun(platform, false, seconds, mouse, hook);
  const CpuFigure busy = CpuOfRun(platform, true, seconds, mouse, hook);
  const double minePct = 100.0 * mine.cpu / mine.wall, busyPct = 100.0 * busy.cpu / busy.wall;
  std::printf("%-34s %13.3f%% %13.3f%% %10.4f\n", ("CPU, " + std::to_string(seconds) + " s run of 1 s waits").c_str(),
              minePct, busyPct, busyPct > 0 ? minePct / busyPct : 0.0);
  std::printf("%-34s %13.2fs %13.2fs\n", "  wall time of that run", mine.wall, busy.wall);
}

// Overshoot of `count` waits of 20 ms, the program's wait against the busy one.
inline void PrintAccuracyRows(const BenchPlatform& platform, int count) {
  const Overshoot a = MeasureOvershoot(count, 0.020, platform.now, platform.wait);
  const Overshoot b = MeasureOvershoot(count, 0.020, platform.now, platform.busyWait);
  std::printf("%-34s %12.3fms %12.3fms\n", ("20 ms waits x" + std::to_string(count) + ": least overshoot").c_str(),
              a.min, b.min);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  median overshoot", a.median, b.median,
              b.median != 0 ? a.median / b.median : 0.0);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  99th percentile overshoot", a.p99, b.p99,
              b.p99 != 0 ? a.p99 / b.p99 : 0.0);
  std::printf("%-34s %12.3fms %12.3fms\n", "  most overshoot", a.max, b.max);
}

// A mouse counting the actions by their moves.
class CountingMouse : public Mouse {
 public:
  explicit CountingMouse(Mouse& inner) : inner_(inner) {}
  int moves = 0;
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    ++moves;
    inner_.MoveMouse(x, y);
  }
  void SingleClick() override { inner_.SingleClick(); }
  void DoubleClick() override { inner_.DoubleClick(); }

 private:
  Mouse& inner_;
};

// The speed figure's rows, clicked in turn by the player and the bare loop.
inline constexpr int kSpeedPoints[3][2] = {{100, 100}, {200, 150}, {300, 300}};

// Actions per second of the player on rows with wait 0 and single clicks.
inline double PlayerActionsPerSecond(const BenchPlatform& platform, Mouse& programMouse, KeyboardHook& hook,
                                     int actions) {
  platform.wait(0.2);  // the clicks of the loop before are handled first
  ActionList list;
  for (const auto& p : kSpeedPoints) list.Append({std::to_string(p[0]), std::to_string(p[1]), "0", "Single Click"});
  BenchWaiter waiter(platform, false);
  CountingMouse mouse(programMouse);
  waiter.afterPass = [&](int) {
    if (mouse.moves >= actions) SharedPlaybackState().stopRequested = true;
  };
  const double start = platform.now();
  Play(list, waiter, mouse, hook);
  return mouse.moves / (platform.now() - start);
}

// `rounds` rounds of the player's and the bare loop's actions per second,
// each round's pair and then their medians.
inline void PrintSpeedRows(int rounds, const std::function<double()>& player, const std::function<double()>& bare) {
  std::vector<double> playerRates, bareRates;
  // Alternating, so that a slower stretch of the machine hurts both.
  for (int round = 0; round < rounds; ++round) {
    if (round % 2 == 0) {
      playerRates.push_back(player());
      bareRates.push_back(bare());
    } else {
      bareRates.push_back(bare());
      playerRates.push_back(player());
    }
  }
  std::vector<double> ratios;
  for (std::size_t round = 0; round < playerRates.size(); ++round) {
    ratios.push_back(playerRates[round] / bareRates[round]);
    std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", round == 0 ? "  rounds, paired" : "", playerRates[round],
                bareRates[round], ratios.back());
  }
  std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", "actions, wait 0, single clicks", Median(playerRates),
              Median(bareRates), Median(ratios));
}

// The hot key's keys as the benchmark types them: Ctrl or S, down or up.
enum class StopKeyPart { kCtrl, kS };
using TypeStopKey = std::function<void(StopKeyPart key, bool down)>;

// When the keys go down in a run and how long a run may go on after them.
struct HotKeyPace {
  double settleSeconds = 0;  // into the run before Ctrl goes down (20 passes at least)
  double giveUpSeconds = 2.0;
};

// Ctrl goes down first and S 100 ms later, as a person presses them; timed
// from S going down to the end of a run whose waits are 0. Negative: the run
// did not stop.
inline double HotKeyLatencyMs(const BenchPlatform& platform, const TypeStopKey& type, Mouse& mouse,
                              KeyboardHook& stopKey, const HotKeyPace& pace = {}) {
  ActionList list;
  list.Append({"250", "250", "0", "No Action"});
  BenchWaiter waiter(platform, false);
  const double runStart = platform.now();
  double ctrlAt = 0, sAt = 0;
  waiter.afterPass = [&](int pass) {
    if (ctrlAt == 0 && pass >= 20 && platform.now() - runStart >= pace.settleSeconds) {
      type(StopKeyPart::kCtrl, true);
      ctrlAt = platform.now();
    } else if (ctrlAt > 0 && sAt == 0 && platform.now() - ctrlAt > 0.1) {
      type(StopKeyPart::kS, true);
      sAt = platform.now();
    } else if (sAt > 0 && platform.now() - sAt > pace.giveUpSeconds) {
      SharedPlaybackState().stopRequested = true;  // give up
    }
  };
  Play(list, waiter, mouse, stopKey);
  const double end = platform.now();
  const bool stopped = sAt > 0 && end - sAt < pace.giveUpSeconds;
  type(StopKeyPart::kS, false);
  type(StopKeyPart::kCtrl, false);
  platform.wait(0.1);
  return stopped ? (end - sAt) * 1000.0 : -1;
}

// `presses` presses of the hot key, against a budget of 50 ms.
// Returns the number missed.
inline int PrintHotKeyRows(const BenchPlatform& platform, int presses, const TypeStopKey& type, Mouse& mouse,
                           KeyboardHook& stopKey, const HotKeyPace& pace = {}) {
  std::vector<double> latency;
  int missed = 0;
  for (int i = 0; i < presses; ++i) {
    const double ms = HotKeyLatencyMs(platform, type, mouse, stopKey, pace);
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
    std::printf("%-34s %12.3fms %13s %10.4f\n", ("  slowest of " + std::to_string(presses)).c_str(), latency.back(),
                "50 ms budget", latency.back() / 50.0);
  }
  std::printf("%-34s %14d\n", "  hot key presses missed", missed);
  return missed;
}

}  // namespace tarvelin
