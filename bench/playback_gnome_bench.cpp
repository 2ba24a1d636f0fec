// Playback on GNOME (the Linux edition through the RemoteDesktop portal):
// each figure is measured side by side with its baseline in the same run and
// printed as a table.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks: actions per second, against a
//            bare loop making the same portal calls (absolute motion, press,
//            release, each answered, one pass of the event loop per action)
//   hot key  Ctrl+S typed through Mutter's own remote desktop to the end of a
//            run whose waits are 0: GNOME's shortcut runs `tarvelin --stop`;
//            beside it, what `tarvelin --stop` alone takes as a process
// The bench answers GNOME's consent dialog itself, with keys, as a user does.
// Run under the headless GNOME Shell:
//   TARVELIN_GNOME_UNSAFE=1 tools/gnome-exec build/native/playback_gnome_bench [--smoke|hotkey]
// --smoke: every figure once and briefly (tools/test), failing only when a
// run could not be played or stopped; hotkey: that figure alone.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "linux/stop_control_linux.h"
#include "playback/player.h"
#include "playback/remote_desktop_portal_qt.h"
#include "playback/stop_key_gnome_linux.h"
#include "playback/wait_qt.h"

extern char** environ;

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

void Play(const ActionList& list, Waiter& waiter, Mouse& mouse, KeyboardHook& hook) {
  NoWindow window;
  NoBoxes boxes;
  Player player(list, PlayerPorts{window, mouse, hook, waiter, boxes}, NumberFormat{}, SharedPlaybackState());
  player.PushButton5_Click();
}

// A user's keyboard: Mutter's own remote desktop on a connection of its own,
// whose session lives as long as the connection.
class Keyboard {
 public:
  Keyboard() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-keyboard"))) {
    const QDBusMessage created = Call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"),
                                      QStringLiteral("org.gnome.Mutter.RemoteDesktop"), QStringLiteral("CreateSession"), {});
    if (created.type() != QDBusMessage::ReplyMessage) return;
    session_ = qdbus_cast<QDBusObjectPath>(created.arguments().value(0)).path();
    if (Call(session_, kSession, QStringLiteral("Start"), {}).type() != QDBusMessage::ReplyMessage) session_.clear();
    // The first key after Start is lost.
    Key(kShift, true);
    Key(kShift, false);
  }
  explicit operator bool() const { return !session_.isEmpty(); }
  void Key(uint keysym, bool down) {
    Call(session_, kSession, QStringLiteral("NotifyKeyboardKeysym"), {keysym, down});
  }
  // The title of the window with the focus, as the Shell has it.
  QString FocusedTitle() {
    return Eval(QStringLiteral("global.display.focus_window ? global.display.focus_window.title : ''"))
        .remove(QLatin1Char('"'));
  }
  // The Shell starts in its overview, where keys go to its search.
  void LeaveOverview() { Eval(QStringLiteral("Main.overview.hide()")); }

  static constexpr uint kShift = 0xffe1, kControl = 0xffe3, kTab = 0xff09, kReturn = 0xff0d, kSpace = 0x20,
                        kS = 0x73;

 private:
  QString Eval(const QString& script) {
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                                                       QStringLiteral("org.gnome.Shell"), QStringLiteral("Eval"));
    call.setArguments({script});
    return bus_.call(call, QDBus::Block, 2000).arguments().value(1).toString();
  }
  QDBusMessage Call(const QString& path, const QString& interface, const QString& method, const QVariantList& args) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Mutter.RemoteDesktop"), path, interface, method);
    call.setArguments(args);
    return bus_.call(call, QDBus::Block, 5000);
  }
  inline static const QString kSession = QStringLiteral("org.gnome.Mutter.RemoteDesktop.Session");
  QDBusConnection bus_;
  QString session_;
};

// Answers GNOME's "Remote desktop" dialog as a user does once it has the
// focus: to the switch, on, to Share, Return.
PortalConsent AskAndAllow(RemoteDesktopPortal& portal, Keyboard& keyboard) {
  const std::vector<uint> keys = {Keyboard::kTab, Keyboard::kTab, Keyboard::kSpace,
                                  Keyboard::kTab, Keyboard::kTab, Keyboard::kReturn};
  std::size_t next = 0;
  double focusedAt = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (focusedAt == 0) {
      if (keyboard.FocusedTitle() == QLatin1String("Remote desktop")) focusedAt = NowSeconds();
      return;
    }
    if (NowSeconds() - focusedAt < 0.5 || next >= keys.size()) return;
    keyboard.Key(keys[next], true);
    keyboard.Key(keys[next], false);
    ++next;
  });
  answer.start(150);
  // Not answered in time: cancelled, as a user closes it.
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&] {
    answer.stop();
    keyboard.Key(0xff1b, true);  // Escape
    keyboard.Key(0xff1b, false);
  });
  giveUp.start(30000);
  return portal.Prepare();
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
class CountingMouse : public PortalMouse {
 public:
  using PortalMouse::PortalMouse;
  int moves = 0;
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    ++moves;
    PortalMouse::MoveMouse(x, y);
  }
};

// Over the desktop's background, where a click does nothing.
constexpr int kSpots[3][2] = {{300, 300}, {500, 450}, {700, 600}};

double PlayerActionsPerSecond(RemoteDesktopPortal& portal, int actions) {
  WaitSeconds(0.2);
  ActionList list;
  for (const auto& spot : kSpots) list.Append({std::to_string(spot[0]), std::to_string(spot[1]), "0", "Single Click"});
  BenchWaiter waiter(false);
  CountingMouse mouse(portal);
  waiter.afterPass = [&](int) {
    if (mouse.moves >= actions) SharedPlaybackState().stopRequested = true;
  };
  NoHook hook;
  const double start = NowSeconds();
  Play(list, waiter, mouse, hook);
  return mouse.moves / (NowSeconds() - start);
}

double BareActionsPerSecond(RemoteDesktopPortal& portal, int actions) {
  WaitSeconds(0.2);
  const double start = NowSeconds();
  for (int i = 0; i < actions; ++i) {
    portal.MoveTo(kSpots[i % 3][0], kSpots[i % 3][1]);
    portal.Button(true);
    portal.Button(false);
    YieldToEventLoop();
  }
  return actions / (NowSeconds() - start);
}

// Ctrl goes down first and S 100 ms later, as a person presses them, a
// second into the run (GNOME takes a moment to take up a new shortcut);
// timed from S going down to the end of the run. Negative: it did not stop.
double HotKeyLatencyMs(Keyboard& keyboard, GnomeStopKey& stopKey, Mouse& mouse) {
  ActionList list;
  list.Append({"250", "250", "0", "No Action"});
  BenchWaiter waiter(false);
  const double runStart = NowSeconds();
  double ctrlAt = 0, sAt = 0;
  waiter.afterPass = [&](int) {
    const double now = NowSeconds();
    if (ctrlAt == 0 && now - runStart > 1.0) {
      keyboard.Key(Keyboard::kControl, true);
      ctrlAt = NowSeconds();
    } else if (ctrlAt > 0 && sAt == 0 && now - ctrlAt > 0.1) {
      keyboard.Key(Keyboard::kS, true);
      sAt = NowSeconds();
    } else if (sAt > 0 && now - sAt > 3.0) {
      SharedPlaybackState().stopRequested = true;  // give up
    }
  };
  Play(list, waiter, mouse, stopKey);
  const double end = NowSeconds();
  const bool stopped = sAt > 0 && end - sAt < 3.0;
  keyboard.Key(Keyboard::kS, false);
  keyboard.Key(Keyboard::kControl, false);
  WaitSeconds(0.3);
  return stopped ? (end - sAt) * 1000.0 : -1;
}

// `tarvelin --stop` alone, when no run is going: a process start and a
// round trip to this program's socket, which is answered meanwhile.
double StopCommandMs() {
  const std::string program = TARVELIN_PROGRAM;
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--stop"), nullptr};
  const double start = NowSeconds();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) YieldToEventLoop();
  return (NowSeconds() - start) * 1000.0;
}

struct Sizes {
  int cpuSeconds = 10, waits = 200, rounds = 15, actions = 400, presses = 10;
};

void Speed(RemoteDesktopPortal& portal, Mouse& mouse, const Sizes& sizes) {
  const CpuFigure mine = CpuOfRun(false, sizes.cpuSeconds, mouse);
  const CpuFigure busy = CpuOfRun(true, sizes.cpuSeconds, mouse);
  const double minePct = 100.0 * mine.cpu / mine.wall, busyPct = 100.0 * busy.cpu / busy.wall;
  std::printf("%-34s %13.3f%% %13.3f%% %10.4f\n", "CPU, run of 1 s waits", minePct, busyPct,
              busyPct > 0 ? minePct / busyPct : 0.0);
  std::printf("%-34s %13.2fs %13.2fs\n", "  wall time of that run", mine.wall, busy.wall);

  const Overshoot a = Accuracy(false, sizes.waits, 0.020);
  const Overshoot b = Accuracy(true, sizes.waits, 0.020);
  std::printf("%-34s %12.3fms %12.3fms\n", "20 ms waits: least overshoot", a.min, b.min);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  median overshoot", a.median, b.median,
              b.median != 0 ? a.median / b.median : 0.0);
  std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  99th percentile overshoot", a.p99, b.p99,
              b.p99 != 0 ? a.p99 / b.p99 : 0.0);
  std::printf("%-34s %12.3fms %12.3fms\n", "  most overshoot", a.max, b.max);

  std::vector<double> player, bare;
  // Alternating, so that a slower stretch of the machine hurts both.
  for (int round = 0; round < sizes.rounds; ++round) {
    if (round % 2 == 0) {
      player.push_back(PlayerActionsPerSecond(portal, sizes.actions));
      bare.push_back(BareActionsPerSecond(portal, sizes.actions));
    } else {
      bare.push_back(BareActionsPerSecond(portal, sizes.actions));
      player.push_back(PlayerActionsPerSecond(portal, sizes.actions));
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
}


// The number of presses that did not stop a run.
int HotKey(Keyboard& keyboard, GnomeStopKey& stopKey, Mouse& mouse, const Sizes& sizes) {
  std::vector<double> latency;
  int missed = 0;
  for (int i = 0; i < sizes.presses; ++i) {
    const double ms = HotKeyLatencyMs(keyboard, stopKey, mouse);
    if (ms < 0) {
      ++missed;
    } else {
      latency.push_back(ms);
    }
  }
  std::vector<double> command;
  for (int i = 0; i < sizes.presses; ++i) command.push_back(StopCommandMs());
  std::sort(command.begin(), command.end());
  if (!latency.empty()) {
    std::sort(latency.begin(), latency.end());
    std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "Ctrl+S to end of run, median", Median(latency), 50.0,
                Median(latency) / 50.0);
    std::printf("%-34s %12.3fms %12.3fms %10.4f\n", "  slowest", latency.back(), 50.0, latency.back() / 50.0);
  }
  std::printf("%-34s %14d\n", "  presses that did not stop it", missed);
  std::printf("%-34s %12.3fms %12.3fms\n", "tarvelin --stop alone, median/max", Median(command), command.back());
  return missed;
}


int Main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const bool hotKeyOnly = argc > 1 && std::string(argv[1]) == "hotkey";
  const bool smoke = argc > 1 && std::string(argv[1]) == "--smoke";
  Sizes sizes;
  if (smoke) sizes = Sizes{2, 20, 1, 100, 2};
  QApplication app(argc, argv);
  RemoteDesktopPortal portal;
  if (!portal.Offered()) {
    std::fprintf(stderr, "playback_gnome_bench: no RemoteDesktop portal (run it under tools/gnome-exec)\n");
    return 1;
  }
  Keyboard keyboard;
  if (!keyboard) {
    std::fprintf(stderr, "playback_gnome_bench: no Mutter remote desktop\n");
    return 1;
  }
  keyboard.LeaveOverview();
  const double askedAt = NowSeconds();
  if (AskAndAllow(portal, keyboard) != PortalConsent::kGranted) {
    std::fprintf(stderr, "playback_gnome_bench: the consent dialog was not answered\n");
    return 1;
  }
  std::printf("consent dialog answered after %.2f s\n", NowSeconds() - askedAt);
  // `tarvelin --stop`, which the shortcut runs, reaches this process.
  StopControlServer stopControl(StopSocketPath(), [] {
    PlaybackState& state = SharedPlaybackState();
    if (!state.running) return false;
    state.stopRequested = true;
    return true;
  });
  if (stopControl.Fd() < 0) {
    std::fprintf(stderr, "playback_gnome_bench: another program answers %s\n", StopSocketPath().c_str());
    return 1;
  }
  QSocketNotifier notifier(stopControl.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { stopControl.HandlePending(); });
  GnomeStopKey stopKey("'" + std::string(TARVELIN_PROGRAM) + "' --stop");
  PortalMouse mouse(portal);

  std::printf("%-34s %14s %14s %10s\n", "figure", "WaitSeconds", "baseline", "ratio");
  if (!hotKeyOnly) Speed(portal, mouse, sizes);
  const int missed = HotKey(keyboard, stopKey, mouse, sizes);
  // A smoke fails only where a run could not be stopped.
  return smoke && missed > 0 ? 1 : 0;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) { return tarvelin::Main(argc, argv); }
