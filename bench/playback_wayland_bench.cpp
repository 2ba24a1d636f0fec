// Playback on Wayland (the Linux edition as a native Wayland client, its input
// side as the program chooses it): each figure is measured side by side with
// its baseline in the same run and printed as a table, as on X11.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks: actions per second, against a
//            bare loop making the same protocol requests on a connection of
//            its own (virtual pointer: absolute motion, frame, press, frame,
//            release, frame; fake input: absolute motion, press, release; a
//            flush after the move and after the click, one pass of the event
//            loop per action)
//   hot key  Ctrl+S typed by a keyboard of the tests' own (a second client) to
//            the end of a run whose waits are 0
// Run under a compositor: tools/wayland-exec sway|kwin build/native/playback_wayland_bench
// (KWin: the bench's path in TARVELIN_WAYLAND_TRUSTED). Without a Wayland
// session it runs itself under both, one table each. --smoke: a few seconds
// of each figure, for tools/test (the figures then mean little).
#include <sys/resource.h>
#include <unistd.h>
#include <wayland-client.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "fake-input-client-protocol.h"
#include "linux/wayland_input.h"
#include "playback/player.h"
#include "playback/pointer_layout.h"
#include "playback/wait_qt.h"
#include "playback/wayland_session_wayland.h"
#include "wayland_user_input.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace tarvelin {
namespace {

struct Sizes {
  int cpuSeconds = 10, waits = 200, rounds = 9, actions = 3000, presses = 10;
};

double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::uint32_t NowMs() { return static_cast<std::uint32_t>(NowSeconds() * 1000.0); }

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

// The program's mouse, counting actions by their moves.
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

constexpr int kPoints[3][2] = {{100, 100}, {200, 150}, {300, 300}};

double PlayerActionsPerSecond(Mouse& programMouse, int actions) {
  WaitSeconds(0.2);  // the clicks of the loop before are handled first
  ActionList list;
  for (const auto& p : kPoints) list.Append({std::to_string(p[0]), std::to_string(p[1]), "0", "Single Click"});
  BenchWaiter waiter(false);
  CountingMouse mouse(programMouse);
  waiter.afterPass = [&](int) {
    if (mouse.moves >= actions) SharedPlaybackState().stopRequested = true;
  };
  NoHook hook;
  const double start = NowSeconds();
  Play(list, waiter, mouse, hook);
  return mouse.moves / (NowSeconds() - start);
}

// The same requests with none of the program around them, from a
// connection and a device of the bench's own.
class BareLoop {
 public:
  BareLoop() {
    if (!session_) return;
    if (session_.VirtualPointerManager()) {
      pointer_ =
          zwlr_virtual_pointer_manager_v1_create_virtual_pointer(session_.VirtualPointerManager(), session_.Seat());
    } else if (session_.FakeInput()) {
      org_kde_kwin_fake_input_authenticate(session_.FakeInput(), "Tarvelin bench", "the bare loop");
      fake_ = session_.FakeInput();
    }
    session_.Roundtrip();
  }
  ~BareLoop() {
    if (pointer_) zwlr_virtual_pointer_v1_destroy(pointer_);
    if (session_) session_.Roundtrip();
  }
  bool Available() const { return pointer_ || fake_; }

  double ActionsPerSecond(int actions) {
    WaitSeconds(0.2);
    const LayoutRect bounds = session_.Bounds().value_or(LayoutRect{0, 0, 1, 1});
    const double start = NowSeconds();
    for (int i = 0; i < actions; ++i) {
      const int* p = kPoints[i % 3];
      if (pointer_) {
        const AbsoluteMotion m = MotionToLayoutSpot(bounds, p[0], p[1]);
        zwlr_virtual_pointer_v1_motion_absolute(pointer_, NowMs(), m.x, m.y, m.xExtent, m.yExtent);
        zwlr_virtual_pointer_v1_frame(pointer_);
        session_.Flush();
        zwlr_virtual_pointer_v1_button(pointer_, NowMs(), 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
        zwlr_virtual_pointer_v1_frame(pointer_);
        zwlr_virtual_pointer_v1_button(pointer_, NowMs(), 0x110, WL_POINTER_BUTTON_STATE_RELEASED);
        zwlr_virtual_pointer_v1_frame(pointer_);
      } else {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake_, wl_fixed_from_int(p[0]), wl_fixed_from_int(p[1]));
        session_.Flush();
        org_kde_kwin_fake_input_button(fake_, 0x110, WL_POINTER_BUTTON_STATE_PRESSED);
        org_kde_kwin_fake_input_button(fake_, 0x110, WL_POINTER_BUTTON_STATE_RELEASED);
      }
      session_.Flush();
      session_.DispatchPending();
      YieldToEventLoop();
    }
    return actions / (NowSeconds() - start);
  }

 private:
  WaylandSession session_;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
  org_kde_kwin_fake_input* fake_ = nullptr;
};

// Ctrl goes down first and S 100 ms later, as a person presses them, typed
// from a client of its own; timed from S going down to the end of the run.
// Negative: the run did not stop.
double HotKeyLatencyMs(WaylandUserInput& keyboard, KeyboardHook& stopKey, Mouse& mouse) {
  ActionList list;
  list.Append({"250", "250", "0", "No Action"});
  BenchWaiter waiter(false);
  double ctrlAt = 0, sAt = 0;
  const auto key = [&](const char* name, bool down) {
    keyboard.Key(name, down);
    keyboard.Pump();
  };
  waiter.afterPass = [&](int pass) {
    if (pass == 20) {
      key("Control_L", true);
      ctrlAt = NowSeconds();
    } else if (ctrlAt > 0 && sAt == 0 && NowSeconds() - ctrlAt > 0.1) {
      key("s", true);
      sAt = NowSeconds();
    } else if (sAt > 0 && NowSeconds() - sAt > 2.0) {
      SharedPlaybackState().stopRequested = true;  // give up
    }
  };
  Play(list, waiter, mouse, stopKey);
  const double end = NowSeconds();
  const bool stopped = end - sAt < 2.0;
  key("s", false);
  key("Control_L", false);
  keyboard.Roundtrip();
  WaitSeconds(0.1);
  return stopped ? (end - sAt) * 1000.0 : -1;
}

const char* Name(ClickBackend b) {
  switch (b) {
    case ClickBackend::kWlroots: return "wlroots virtual pointer";
    case ClickBackend::kKwin: return "KWin fake input";
    case ClickBackend::kNone: break;
  }
  return "none";
}

const char* Name(StopKeyBackend b) {
  switch (b) {
    case StopKeyBackend::kSwayIpc: return "sway IPC binding";
    case StopKeyBackend::kKGlobalAccel: return "KGlobalAccel";
    case StopKeyBackend::kNone: break;
  }
  return "none";
}

int Bench(int argc, char** argv, const Sizes& sizes) {
  qputenv("QT_QPA_PLATFORM", "wayland");
  QApplication app(argc, argv);
  // The rows click the bare desktop: a window of ours under them would get
  // more events than Qt reads between two actions, and the compositor drops
  // a client whose events pile up.
  WaylandInput input;
  WaylandUserInput keyboard;
  Mouse* mouse = input.ClickMouse();
  KeyboardHook* stopKey = input.StopKey();
  BareLoop bare;
  if (!input.Connected() || !mouse || !bare.Available()) {
    std::fprintf(stderr, "playback_wayland_bench: the compositor lends this program no pointer (%s)\n",
                 Name(input.Choice().clicks));
    return 1;
  }
  const char* compositor = std::getenv("TARVELIN_WAYLAND_COMPOSITOR");
  std::printf("== %s: clicks by %s, stop key by %s\n", compositor ? compositor : "this session",
              Name(input.Choice().clicks), Name(input.Choice().stopKey));
  std::printf("%-34s %14s %14s %10s\n", "figure", "WaitSeconds", "baseline", "ratio");

  const CpuFigure mine = CpuOfRun(false, sizes.cpuSeconds, *mouse);
  const CpuFigure busy = CpuOfRun(true, sizes.cpuSeconds, *mouse);
  const double minePct = 100.0 * mine.cpu / mine.wall, busyPct = 100.0 * busy.cpu / busy.wall;
  std::printf("%-34s %13.3f%% %13.3f%% %10.4f\n",
              ("CPU, " + std::to_string(sizes.cpuSeconds) + " s run of 1 s waits").c_str(), minePct, busyPct,
              busyPct > 0 ? minePct / busyPct : 0.0);
  std::printf("%-34s %13.2fs %13.2fs\n", "  wall time of that run", mine.wall, busy.wall);

  const Overshoot a = Accuracy(false, sizes.waits, 0.020);
  const Overshoot b = Accuracy(true, sizes.waits, 0.020);
  std::printf("%-34s %12.3fms %12.3fms\n",
              ("20 ms waits x" + std::to_string(sizes.waits) + ": least overshoot").c_str(), a.min, b.min);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  median overshoot", a.median, b.median,
              b.median != 0 ? a.median / b.median : 0.0);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  99th percentile overshoot", a.p99, b.p99,
              b.p99 != 0 ? a.p99 / b.p99 : 0.0);
  std::printf("%-34s %12.3fms %12.3fms\n", "  most overshoot", a.max, b.max);

  std::vector<double> player, bareRates;
  // Alternating, so that a slower stretch of the machine hurts both.
  for (int round = 0; round < sizes.rounds; ++round) {
    if (round % 2 == 0) {
      player.push_back(PlayerActionsPerSecond(*mouse, sizes.actions));
      bareRates.push_back(bare.ActionsPerSecond(sizes.actions));
    } else {
      bareRates.push_back(bare.ActionsPerSecond(sizes.actions));
      player.push_back(PlayerActionsPerSecond(*mouse, sizes.actions));
    }
  }
  std::vector<double> ratios;
  for (std::size_t round = 0; round < player.size(); ++round) {
    ratios.push_back(player[round] / bareRates[round]);
    std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", round == 0 ? "  rounds, paired" : "", player[round],
                bareRates[round], ratios.back());
  }
  std::printf("%-34s %12.0f/s %12.0f/s %10.4f\n", "actions, wait 0, single clicks", Median(player), Median(bareRates),
              Median(ratios));

  if (!stopKey || !keyboard.Error().empty()) {
    std::printf("%-34s %14s\n", "Ctrl+S to end of run", stopKey ? "no keyboard" : "no stop key");
    return 0;
  }
  std::vector<double> latency;
  int missed = 0;
  for (int i = 0; i < sizes.presses; ++i) {
    const double ms = HotKeyLatencyMs(keyboard, *stopKey, *mouse);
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
    std::printf("%-34s %12.3fms %13s %10.4f\n", ("  slowest of " + std::to_string(sizes.presses)).c_str(),
                latency.back(), "50 ms budget", latency.back() / 50.0);
  }
  std::printf("%-34s %14d\n", "  hot key presses missed", missed);
  return 0;
}

// No Wayland session: the same bench under a private sway and KWin of
// tools/wayland-exec, one after the other.
int UnderBoth(bool smoke) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = '\0';
  setenv("TARVELIN_WAYLAND_TRUSTED", self, 1);
  int worst = 0;
  for (const char* compositor : {"sway", "kwin"}) {
    std::fflush(stdout);
    const std::string command = std::string("'") + TARVELIN_SOURCE_DIR + "/tools/wayland-exec' " + compositor + " '" +
                                self + "'" + (smoke ? " --smoke" : "");
    const int status = std::system(command.c_str());
    if (status != 0) {
      std::printf("== %s: the bench failed (%d)\n", compositor, status);
      worst = 1;
    }
  }
  return worst;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IOLBF, 0);  // each line out at once, also when the compositor ends the run
  bool smoke = false;
  for (int i = 1; i < argc; ++i) smoke = smoke || std::strcmp(argv[i], "--smoke") == 0;
  tarvelin::Sizes sizes;
  if (smoke) sizes = {2, 20, 1, 300, 2};
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (!display || !*display) return tarvelin::UnderBoth(smoke);
  return tarvelin::Bench(argc, argv, sizes);
}
