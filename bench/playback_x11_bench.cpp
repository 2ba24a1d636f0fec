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
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>

#include "bench_support_linux.h"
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

double BareActionsPerSecond(Display* display, int actions) {
  WaitSeconds(0.2);
  const double start = NowSeconds();
  for (int i = 0; i < actions; ++i) {
    XTestFakeMotionEvent(display, -1, kSpeedPoints[i % 3][0], kSpeedPoints[i % 3][1], CurrentTime);
    XFlush(display);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    YieldToEventLoop();
  }
  return actions / (NowSeconds() - start);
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
  NoHook noHook;

  PrintTableHead();
  PrintCpuRows(kQtBench, 10, mouse, noHook);
  PrintAccuracyRows(kQtBench, 200);
  PrintSpeedRows(
      9, [&] { return PlayerActionsPerSecond(kQtBench, mouse, noHook, 3000); },
      [&] { return BareActionsPerSecond(pointer.Get(), 3000); });
  // From a connection of their own.
  const auto type = [&](StopKeyPart part, bool down) {
    Display* d = keyboard.Get();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, part == StopKeyPart::kCtrl ? XK_Control_L : XK_s), down ? True : False,
                      CurrentTime);
    XFlush(d);
  };
  PrintHotKeyRows(kQtBench, 10, type, mouse, stopKey);
  return 0;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) { return tarvelin::Main(argc, argv); }
