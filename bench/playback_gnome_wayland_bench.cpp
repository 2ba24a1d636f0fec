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
//            run whose waits are 0: where GNOME offers the GlobalShortcuts
//            portal (48), its Activated signal, as for a user who answered
//            its question about the shortcuts once (the bench writes that
//            answer into GNOME's settings first); else GNOME's shortcut runs
//            `tarvelin --stop`, and beside it, what `tarvelin --stop` alone
//            takes as a process
// The bench answers GNOME's consent dialog itself, with keys, as a user does.
// Run under the headless GNOME Shell:
//   TARVELIN_GNOME_UNSAFE=1 tools/gnome-exec build/native/playback_gnome_wayland_bench [--smoke|hotkey]
// --smoke: every figure once and briefly (tools/test), failing only when a
// run could not be played or stopped; hotkey: that figure alone.
#include <spawn.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench_support_linux.h"
#include "linux/stop_control_linux.h"
#include "playback/player.h"
#include "playback/remote_desktop_portal_qt.h"
#include "playback/stop_key_gnome_linux.h"
#include "playback/stop_key_portal_qt.h"
#include "playback/wait_qt.h"

extern char** environ;

namespace tarvelin {
namespace {

// The build's program, or an installed one (the Debian 13 rig's).
std::string ProgramUnderTest() {
  const char* installed = std::getenv("TARVELIN_PROGRAM_UNDER_TEST");
  return installed && *installed ? installed : TARVELIN_PROGRAM;
}

// A user's keyboard: Mutter's own remote desktop on a connection of its own,
// whose session lives as long as the connection.
class Keyboard {
 public:
  Keyboard() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("bench-keyboard"))) {
    const QDBusMessage created =
        Call(QStringLiteral("/org/gnome/Mutter/RemoteDesktop"), QStringLiteral("org.gnome.Mutter.RemoteDesktop"),
             QStringLiteral("CreateSession"), {});
    if (created.type() != QDBusMessage::ReplyMessage) return;
    session_ = qdbus_cast<QDBusObjectPath>(created.arguments().value(0)).path();
    if (Call(session_, kSession, QStringLiteral("Start"), {}).type() != QDBusMessage::ReplyMessage) session_.clear();
    // The first key after Start is lost.
    Key(kShift, true);
    Key(kShift, false);
  }
  explicit operator bool() const { return !session_.isEmpty(); }
  void Key(uint keysym, bool down) { Call(session_, kSession, QStringLiteral("NotifyKeyboardKeysym"), {keysym, down}); }
  // The title of the window with the focus, as the Shell has it.
  QString FocusedTitle() {
    return Eval(QStringLiteral("global.display.focus_window ? global.display.focus_window.title : ''"))
        .remove(QLatin1Char('"'));
  }
  // The Shell starts in its overview, where keys go to its search.
  void LeaveOverview() { Eval(QStringLiteral("Main.overview.hide()")); }

  static constexpr uint kShift = 0xffe1, kControl = 0xffe3, kTab = 0xff09, kReturn = 0xff0d, kSpace = 0x20, kS = 0x73;

 private:
  QString Eval(const QString& script) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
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
// focus: to the switch, on, to Share, Return. GNOME 48's "Remote Desktop"
// has the switch after Cancel and Share: four Tabs, space, Shift+Tab.
PortalConsent AskAndAllow(RemoteDesktopPortal& portal, Keyboard& keyboard) {
  using Chord = std::vector<uint>;
  const std::vector<Chord> keys43 = {{Keyboard::kTab}, {Keyboard::kTab}, {Keyboard::kSpace},
                                     {Keyboard::kTab}, {Keyboard::kTab}, {Keyboard::kReturn}};
  const std::vector<Chord> keys48 = {{Keyboard::kTab},   {Keyboard::kTab},   {Keyboard::kTab},
                                     {Keyboard::kTab},   {Keyboard::kSpace}, {Keyboard::kShift, Keyboard::kTab},
                                     {Keyboard::kReturn}};
  const std::vector<Chord>* keys = nullptr;
  std::size_t next = 0;
  double focusedAt = 0;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (focusedAt == 0) {
      const QString title = keyboard.FocusedTitle();
      if (title == QLatin1String("Remote desktop")) keys = &keys43;
      if (title == QLatin1String("Remote Desktop")) keys = &keys48;
      if (keys) focusedAt = NowSeconds();
      return;
    }
    if (NowSeconds() - focusedAt < 0.5 || next >= keys->size()) return;
    const Chord& chord = (*keys)[next];
    for (uint key : chord) keyboard.Key(key, true);
    for (auto key = chord.rbegin(); key != chord.rend(); ++key) keyboard.Key(*key, false);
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

// GNOME asks about new global shortcuts once; the bench measures a user
// who has answered: the answer GNOME keeps is written into its settings,
// then one bind is tried. A question that comes all the same is cancelled
// (Escape) after a while, and the custom shortcut serves instead.
bool AnswerShortcutsOnce(PortalStopKey& key, Keyboard& keyboard) {
  const std::string settings = "org.gnome.settings-daemon.global-shortcuts";
  std::system(("gsettings set " + settings + " applications \"['app.tarvelin.tarvelin']\"").c_str());
  std::system(("gsettings set " + settings + ".application:/org/gnome/settings-daemon/global-shortcuts/" +
               "app.tarvelin.tarvelin/ shortcuts \"[('stop-run', {'shortcuts': <['<Control>s']>, 'description': "
               "<'Stop the run'>}), ('stop-run-alt', {'shortcuts': <['<Control><Alt>s']>, 'description': "
               "<'Stop the run'>})]\"")
                  .c_str());
  QTimer giveUp;
  giveUp.setSingleShot(true);
  QObject::connect(&giveUp, &QTimer::timeout, [&] {
    keyboard.Key(0xff1b, true);  // Escape
    keyboard.Key(0xff1b, false);
  });
  giveUp.start(10000);
  key.InstallKeyboardHook();
  giveUp.stop();
  const bool bound = key.Installed();
  key.RemoveKeyboardHook();
  return bound;
}

double BareActionsPerSecond(RemoteDesktopPortal& portal, int actions) {
  WaitSeconds(0.2);
  const double start = NowSeconds();
  for (int i = 0; i < actions; ++i) {
    portal.MoveTo(kSpeedPoints[i % 3][0], kSpeedPoints[i % 3][1]);
    portal.Button(true);
    portal.Button(false);
    YieldToEventLoop();
  }
  return actions / (NowSeconds() - start);
}

// `tarvelin --stop` alone, when no run is going: a process start and a
// round trip to this program's socket, which is answered meanwhile.
double StopCommandMs() {
  const std::string program = ProgramUnderTest();
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--stop"), nullptr};
  const double start = NowSeconds();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) != pid) YieldToEventLoop();
  return (NowSeconds() - start) * 1000.0;
}

struct Sizes {
  int cpuSeconds = 10, waits = 200, rounds = 15, actions = 400, presses = 20;
};

// `tarvelin --stop` alone, `presses` times, after the hot key's rows.
void PrintStopCommandRow(int presses) {
  std::vector<double> command;
  for (int i = 0; i < presses; ++i) command.push_back(StopCommandMs());
  std::sort(command.begin(), command.end());
  std::printf("%-34s %12.3fms %12.3fms\n", "tarvelin --stop alone, median/max", Median(command), command.back());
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
    std::fprintf(stderr, "playback_gnome_wayland_bench: no RemoteDesktop portal (run it under tools/gnome-exec)\n");
    return 1;
  }
  Keyboard keyboard;
  if (!keyboard) {
    std::fprintf(stderr, "playback_gnome_wayland_bench: no Mutter remote desktop\n");
    return 1;
  }
  keyboard.LeaveOverview();
  const double askedAt = NowSeconds();
  if (AskAndAllow(portal, keyboard) != PortalConsent::kGranted) {
    std::fprintf(stderr, "playback_gnome_wayland_bench: the consent dialog was not answered\n");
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
    std::fprintf(stderr, "playback_gnome_wayland_bench: another program answers %s\n", StopSocketPath().c_str());
    return 1;
  }
  QSocketNotifier notifier(stopControl.Fd(), QSocketNotifier::Read);
  QObject::connect(&notifier, &QSocketNotifier::activated, [&] { stopControl.HandlePending(); });
  GnomeStopKey gnomeStopKey("'" + ProgramUnderTest() + "' --stop");
  PortalStopKey portalStopKey(SharedPlaybackState(), QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                                                   QStringLiteral("bench-shortcuts")));
  KeyboardHook* stopKey = &gnomeStopKey;
  if (portalStopKey.Available() && AnswerShortcutsOnce(portalStopKey, keyboard)) stopKey = &portalStopKey;
  std::printf("stop key: %s\n", stopKey == &portalStopKey ? "GlobalShortcuts portal" : "GNOME custom shortcut");
  PortalMouse mouse(portal);

  PrintTableHead();
  NoHook noHook;
  if (!hotKeyOnly) {
    PrintCpuRows(kQtBench, sizes.cpuSeconds, mouse, noHook);
    PrintAccuracyRows(kQtBench, sizes.waits);
    PrintSpeedRows(
        sizes.rounds, [&] { return PlayerActionsPerSecond(kQtBench, mouse, noHook, sizes.actions); },
        [&] { return BareActionsPerSecond(portal, sizes.actions); });
  }
  const auto type = [&](StopKeyPart part, bool down) {
    keyboard.Key(part == StopKeyPart::kCtrl ? Keyboard::kControl : Keyboard::kS, down);
  };
  // GNOME takes a moment to take up a new shortcut, and the key runs a process.
  const int missed = PrintHotKeyRows(kQtBench, sizes.presses, type, mouse, *stopKey, HotKeyPace{1.0, 3.0});
  if (stopKey == &gnomeStopKey) PrintStopCommandRow(sizes.presses);
  // A smoke fails only where a run could not be stopped.
  return smoke && missed > 0 ? 1 : 0;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) { return tarvelin::Main(argc, argv); }
