#include <gtest/gtest.h>

#include "outside_support_linux.h"
// After gtest and the helpers: Xlib's macros (None among them) would break its headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "playback/display_x11.h"
#include "playback/mouse_x11.h"
#include "playback/stop_key_x11.h"

namespace tarvelin {
namespace {

bool PollX(const std::function<bool()>& condition, double seconds = 15.0) {
  return PollFor(condition, seconds, std::chrono::milliseconds(5));
}

// A window of the test's own, on a connection of its own, that records the
// button events it gets as "press 1 at 100,120".
struct Target {
  X11Connection connection;
  Window window = 0;
  std::vector<std::string> events;

  Target(int x, int y, unsigned width, unsigned height) {
    Display* d = connection.Get();
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.event_mask = ButtonPressMask | ButtonReleaseMask | StructureNotifyMask;
    window = XCreateWindow(d, DefaultRootWindow(d), x, y, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWOverrideRedirect | CWEventMask, &attributes);
    XMapRaised(d, window);
    XSync(d, False);
    Read([](const XEvent& e) { return e.type == MapNotify; });
  }
  ~Target() { XDestroyWindow(connection.Get(), window); }

  // Takes events until `stop` holds for one; false after the deadline.
  bool Read(const std::function<bool(const XEvent&)>& stop) {
    Display* d = connection.Get();
    return PollX([&] {
      while (XPending(d) > 0) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == ButtonPress || e.type == ButtonRelease) {
          events.push_back(std::string(e.type == ButtonPress ? "press " : "release ") +
                           std::to_string(e.xbutton.button) + " at " + std::to_string(e.xbutton.x_root) + "," +
                           std::to_string(e.xbutton.y_root));
        }
        if (stop(e)) return true;
      }
      return false;
    });
  }
  bool ReadEvents(std::size_t count) {
    return Read([&](const XEvent&) { return events.size() >= count; }) || events.size() >= count;
  }
};

TEST(MouseX11, MovesThePointerAndClicksWhereItIs) {
  X11Connection connection;
  ASSERT_TRUE(connection);
  X11Mouse mouse(connection.Get());
  ASSERT_TRUE(mouse.Available());
  Target target(50, 60, 300, 200);

  mouse.MoveMouse(100, 120);
  const auto at = QueryPointerPosition(connection.Get());
  ASSERT_TRUE(at);
  EXPECT_EQ(at->x, 100);
  EXPECT_EQ(at->y, 120);

  mouse.SingleClick();
  ASSERT_TRUE(target.ReadEvents(2));
  mouse.MoveMouse(300, 250);
  mouse.DoubleClick();
  ASSERT_TRUE(target.ReadEvents(6));
  EXPECT_EQ(target.events,
            (std::vector<std::string>{"press 1 at 100,120", "release 1 at 100,120", "press 1 at 300,250",
                                      "release 1 at 300,250", "press 1 at 300,250", "release 1 at 300,250"}));

  // Positions off the screen are handed on; the server keeps the pointer on it.
  mouse.MoveMouse(-35, 5000);
  const auto clamped = QueryPointerPosition(connection.Get());
  ASSERT_TRUE(clamped);
  EXPECT_EQ(clamped->x, 0);
}

TEST(MouseX11, WithoutAConnectionEveryCallDoesNothing) {
  X11Mouse mouse(nullptr);
  EXPECT_FALSE(mouse.Available());
  mouse.MoveMouse(1, 2);
  mouse.SingleClick();
  mouse.DoubleClick();
  EXPECT_FALSE(QueryPointerPosition(nullptr));
}

// Types keys into the server from a connection of its own, as another
// program's user does.
struct Keyboard {
  X11Connection connection;
  void Key(KeySym sym, bool down) {
    Display* d = connection.Get();
    XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), down ? True : False, CurrentTime);
    XSync(d, False);
  }
  void Tap(KeySym sym) {
    Key(sym, true);
    Key(sym, false);
  }
};

TEST(StopKeyX11, CtrlSFromAnyClientStopsARunOnlyWhileInstalled) {
  struct Case {
    const char* what;
    std::function<void(Keyboard&)> type;
    bool stops;
  };
  const std::vector<Case> cases = {
      {"Ctrl+S", [](Keyboard& k) { k.Key(XK_Control_L, true), k.Tap(XK_s), k.Key(XK_Control_L, false); }, true},
      {"right Ctrl with Alt",
       [](Keyboard& k) {
         k.Key(XK_Control_R, true), k.Key(XK_Alt_L, true), k.Tap(XK_s), k.Key(XK_Alt_L, false),
             k.Key(XK_Control_R, false);
       },
       true},
      {"S alone", [](Keyboard& k) { k.Tap(XK_s); }, false},
      {"Ctrl+A", [](Keyboard& k) { k.Key(XK_Control_L, true), k.Tap(XK_a), k.Key(XK_Control_L, false); }, false},
      {"S before Ctrl went down",
       [](Keyboard& k) {
         k.Key(XK_s, true), k.Key(XK_Control_L, true), k.Key(XK_Control_L, false), k.Key(XK_s, false);
       },
       // Ctrl's release is the first event seen with Ctrl down, and S was
       // pressed since the last query: as GetAsyncKeyState has it.
       true},
  };
  Keyboard keyboard;
  ASSERT_TRUE(keyboard.connection);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    X11Connection connection;
    PlaybackState state;
    X11StopKey stopKey(connection.Get(), state);
    ASSERT_TRUE(stopKey.Available());
    stopKey.InstallKeyboardHook();
    c.type(keyboard);
    // A marker key the hook ignores: once it is seen, everything before it was.
    keyboard.Tap(XK_F12);
    PollX(
        [&] {
          stopKey.HandlePendingEvents();
          return state.stopRequested;
        },
        c.stops ? 15.0 : 0.3);
    EXPECT_EQ(state.stopRequested, c.stops);
    stopKey.RemoveKeyboardHook();
    EXPECT_FALSE(stopKey.Installed());
  }

  // Nothing is seen outside a run, and a remove with none installed is fine.
  X11Connection connection;
  PlaybackState state;
  X11StopKey stopKey(connection.Get(), state);
  stopKey.RemoveKeyboardHook();
  keyboard.Key(XK_Control_L, true), keyboard.Tap(XK_s), keyboard.Key(XK_Control_L, false);
  PollX(
      [&] {
        stopKey.HandlePendingEvents();
        return state.stopRequested;
      },
      0.3);
  EXPECT_FALSE(state.stopRequested);
}

}  // namespace
}  // namespace tarvelin
