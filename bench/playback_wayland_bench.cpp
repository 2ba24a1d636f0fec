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
#include <unistd.h>
#include <wayland-client.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_support_linux.h"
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
  int cpuSeconds = 10, waits = 200, rounds = 9, actions = 3000, presses = 20;
};

std::uint32_t NowMs() { return static_cast<std::uint32_t>(NowSeconds() * 1000.0); }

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
      const int* p = kSpeedPoints[i % 3];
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

const char* Name(ClickBackend b) {
  switch (b) {
    case ClickBackend::kWlroots: return "wlroots virtual pointer";
    case ClickBackend::kKwin: return "KWin fake input";
    case ClickBackend::kPortal: return "RemoteDesktop portal";
    case ClickBackend::kNone: break;
  }
  return "none";
}

const char* Name(StopKeyBackend b) {
  switch (b) {
    case StopKeyBackend::kSwayIpc: return "sway IPC binding";
    case StopKeyBackend::kKGlobalAccel: return "KGlobalAccel";
    case StopKeyBackend::kGnomeShortcut: return "GNOME custom shortcut";
    case StopKeyBackend::kPortalShortcuts: return "GlobalShortcuts portal";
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
  PrintTableHead();
  NoHook noHook;
  PrintCpuRows(kQtBench, sizes.cpuSeconds, *mouse, noHook);
  PrintAccuracyRows(kQtBench, sizes.waits);
  PrintSpeedRows(
      sizes.rounds, [&] { return PlayerActionsPerSecond(kQtBench, *mouse, noHook, sizes.actions); },
      [&] { return bare.ActionsPerSecond(sizes.actions); });

  if (!stopKey || !keyboard.Error().empty()) {
    std::printf("%-34s %14s\n", "Ctrl+S to end of run", stopKey ? "no keyboard" : "no stop key");
    return 0;
  }
  // From a client of its own.
  const auto type = [&](StopKeyPart part, bool down) {
    keyboard.Key(part == StopKeyPart::kCtrl ? "Control_L" : "s", down);
    keyboard.Pump();
    if (part == StopKeyPart::kCtrl && !down) keyboard.Roundtrip();  // the last of a press
  };
  PrintHotKeyRows(kQtBench, sizes.presses, type, *mouse, *stopKey);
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
