/*
 * Tests X11WindowManager on a live X display through two connections: one for the manager and one
 * that plays another client or a window manager. The helpers poll a condition until a deadline,
 * map windows and wait for them to appear, and move the focus the way another client would. The
 * first test needs a display with no window manager. The second sets up a manager of its own
 * through the EWMH check window and the root's substructure redirect, so the activation request
 * arrives as a ClientMessage and no focus change happens. The third passes hand-built xcb client
 * messages to IsCloseRequest.
 */
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None among them) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include "playback/display_x11.h"
#include "playback/window_manager_x11.h"

namespace tarvelin {
namespace {

// Re-checks the condition every 5 ms and returns false only when the deadline passes with it still
// unmet.
bool PollX(const std::function<bool()>& condition, double seconds = 10.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A plain window of another client, mapped.
Window MappedWindow(Display* d, int x) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = StructureNotifyMask;
  const Window w = XCreateWindow(d, DefaultRootWindow(d), x, 10, 50, 50, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWEventMask, &attributes);
  XMapWindow(d, w);
  XSync(d, False);
  XEvent event;
  // Blocks until the window's first structure event, its MapNotify, arrives, so the window is
  // viewable when returned.
  XWindowEvent(d, w, StructureNotifyMask, &event);
  return w;
}

Window FocusOf(Display* d) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(d, &focus, &revert);
  return focus;
}

// Another client taking the focus as xdotool does, after the user's key.
void FocusElsewhere(Display* d, Window w) {
  // The fake Shift press and release gives the server a recent user input just before the focus
  // change.
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, 0);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
}

TEST(WindowManagerX11, WithNoManagerTheFocusIsSetStraightAway) {
  X11Connection ours, theirs;
  ASSERT_TRUE(ours && theirs);
  X11WindowManager manager(ours.Get());
  // The focus checks below assume that nothing but TakeFocus moves the focus back.
  ASSERT_FALSE(manager.ManagerActivates()) << "the test display runs a window manager";
  const Window form = MappedWindow(theirs.Get(), 10);
  const Window other = MappedWindow(theirs.Get(), 100);
  const Window unmapped = XCreateSimpleWindow(theirs.Get(), DefaultRootWindow(theirs.Get()), 0, 0, 5, 5, 0, 0, 0);
  XSync(theirs.Get(), False);
  EXPECT_TRUE(manager.Viewable(form));
  EXPECT_FALSE(manager.Viewable(unmapped));
  // Three rounds show that the focus can be taken back again and again, not only once from the
  // start.
  for (int round = 0; round < 3; ++round) {
    FocusElsewhere(theirs.Get(), other);
    ASSERT_EQ(FocusOf(theirs.Get()), other);
    EXPECT_FALSE(manager.HasFocus(form));
    EXPECT_TRUE(manager.TakeFocus(form));
    // The focus change is polled for rather than read once.
    EXPECT_TRUE(PollX([&] { return FocusOf(theirs.Get()) == form; })) << round;
    EXPECT_TRUE(manager.HasFocus(form));
  }
  // One not on the screen cannot have it, and asking does no harm.
  EXPECT_FALSE(manager.TakeFocus(unmapped));
  // An id of no window this test made must answer false rather than fail.
  EXPECT_FALSE(manager.Viewable(0x7FFFFFFF));
  // The failed calls must leave the focus on form.
  EXPECT_EQ(FocusOf(theirs.Get()), form);
}

TEST(WindowManagerX11, AManagerIsAskedWithTheTimeOfTheUsersLastInput) {
  X11Connection ours, wm;
  ASSERT_TRUE(ours && wm);
  Display* d = wm.Get();
  const Window root = DefaultRootWindow(d);
  // A manager of the test's own: the check window naming itself, the
  // supported list, and the root's redirect to read requests from.
  const Window check = XCreateSimpleWindow(d, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom checkAtom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  // The root names the check window and the check window names itself; the second property is the
  // one ManagerActivates relies on, as the deletion at the end shows.
  XChangeProperty(d, root, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(d, check, checkAtom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check),
                  1);
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&active), 1);
  // With the redirect on the root, the _NET_ACTIVE_WINDOW message that TakeFocus sends comes to
  // this connection.
  XSelectInput(d, root, SubstructureRedirectMask);
  XSync(d, False);
  const Window form = MappedWindow(d, 10);

  X11WindowManager manager(ours.Get());
  EXPECT_TRUE(manager.ManagerActivates());
  // A key, then a while with no input: the time asked with is the key's.
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), True, 0);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_Shift_L), False, 0);
  XSync(d, False);
  const unsigned long keyTime = manager.ServerTime();
  // Waits until the server clock is at least 400 ms past the key, so a request stamped with the
  // current time would fall outside the 100 ms tolerance below.
  ASSERT_TRUE(PollX([&] { return manager.ServerTime() >= keyTime + 400; }));
  ASSERT_TRUE(manager.TakeFocus(form));
  XEvent event{};
  ASSERT_TRUE(PollX([&] {
    // Drains every queued event on each poll and stops at the first _NET_ACTIVE_WINDOW message,
    // which stays in event for the checks.
    while (XPending(d) > 0) {
      XNextEvent(d, &event);
      if (event.type == ClientMessage && event.xclient.message_type == active) return true;
    }
    return false;
  }));
  EXPECT_EQ(event.xclient.window, form);
  EXPECT_EQ(event.xclient.data.l[0], 1) << "from an application";
  const auto when = static_cast<unsigned long>(event.xclient.data.l[1]);
  // With a keyTime of 5000, the accepted range is 4900 to 5100; a current time of 5400 or more
  // fails.
  EXPECT_LE(when, keyTime + 100) << "not the time of the key";
  EXPECT_GE(when + 100, keyTime);

  // A manager that has gone leaves a check window that does not name itself.
  XDeleteProperty(d, check, checkAtom);
  XSync(d, False);
  EXPECT_FALSE(manager.ManagerActivates());
  XDeleteProperty(d, root, checkAtom);
  XSync(d, False);
}

TEST(WindowManagerX11, TellsAManagersCloseRequestForTheWindowFromOtherEvents) {
  X11Connection ours;
  ASSERT_TRUE(ours);
  X11WindowManager manager(ours.Get());
  Display* d = ours.Get();
  // Builds a WM_PROTOCOLS message whose first data word names the protocol, with type and format
  // passed in so each case changes one field.
  const auto request = [&](unsigned window, const char* protocol, std::uint8_t type, std::uint8_t format) {
    xcb_client_message_event_t message{};
    message.response_type = type;
    message.format = format;
    message.window = window;
    message.type = static_cast<xcb_atom_t>(XInternAtom(d, "WM_PROTOCOLS", False));
    message.data.data32[0] = static_cast<std::uint32_t>(XInternAtom(d, protocol, False));
    return message;
  };
  struct Case {
    const char* what;
    xcb_client_message_event_t event;
    bool close;
  } const cases[] = {
      {"WM_DELETE_WINDOW for the window", request(42, "WM_DELETE_WINDOW", XCB_CLIENT_MESSAGE, 32), true},
      {"sent by a client (the top bit)", request(42, "WM_DELETE_WINDOW", XCB_CLIENT_MESSAGE | 0x80, 32), true},
      {"for another window", request(43, "WM_DELETE_WINDOW", XCB_CLIENT_MESSAGE, 32), false},
      {"another protocol", request(42, "WM_TAKE_FOCUS", XCB_CLIENT_MESSAGE, 32), false},
      {"another format", request(42, "WM_DELETE_WINDOW", XCB_CLIENT_MESSAGE, 8), false},
      {"not a client message", request(42, "WM_DELETE_WINDOW", XCB_PROPERTY_NOTIFY, 32), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(manager.IsCloseRequest(&c.event, 42), c.close);
  }
  // A null event must answer false.
  EXPECT_FALSE(manager.IsCloseRequest(nullptr, 42));
}

}  // namespace
}  // namespace tarvelin
