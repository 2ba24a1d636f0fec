#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/message_loop_win32.h"
#include "base/text_win32.h"
#include "fake_message_box.h"
#include "playback/absolute_move.h"
#include "playback/input_session_win32.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/mouse_win32.h"
#include "playback/player.h"
#include "playback/player_win32.h"
#include "playback/wait_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

constexpr int kButton5Id = 105;

// A top-level window that records the messages a test is about and hands
// WM_COMMAND to the test.
class TestWindow {
 public:
  struct Seen {
    UINT message;
    WPARAM wParam;
    POINT screen;
  };

  TestWindow(int x, int y, int width, int height) {
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = L"TarvelinPlaybackTestWindow";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, L"TarvelinPlaybackTestWindow", L"test", WS_POPUP | WS_VISIBLE, x, y, width,
                            height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~TestWindow() { DestroyWindow(hwnd_); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  std::vector<Seen> seen;
  std::function<void(WPARAM)> onCommand;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowOwner<TestWindow>(hwnd, message, lParam);
    if (self != nullptr) {
      switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR: {
          POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
          ClientToScreen(hwnd, &p);
          self->seen.push_back({message, wParam, p});
          break;
        }
        case WM_COMMAND:
          if (self->onCommand) self->onCommand(wParam);
          return 0;
      }
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND hwnd_ = nullptr;
};

// Form1 as far as a run needs it: the button caption, hiding, showing, focus.
class TestForm : public PlayerWindow {
 public:
  TestForm() : window_(900, 700, 300, 200) {
    button_ = CreateWindowExW(0, L"BUTTON", Widen(kStartRunningCaption).c_str(), WS_CHILD | WS_VISIBLE, 0, 0, 300, 30,
                              window_.Hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButton5Id)),
                              GetModuleHandleW(nullptr), nullptr);
  }
  HWND Hwnd() const { return window_.Hwnd(); }
  TestWindow& Window() { return window_; }
  bool hiddenInTray = false;

  std::string Button5Caption() override {
    wchar_t text[128] = {};
    GetWindowTextW(button_, text, 128);
    return Narrow(text);
  }
  void SetButton5Caption(std::string_view caption) override { SetWindowTextW(button_, Widen(caption).c_str()); }
  void Minimize() override {
    ShowWindow(window_.Hwnd(), SW_HIDE);
    hiddenInTray = true;
  }
  void MakeVisible() override { ShowWindow(window_.Hwnd(), SW_SHOW); }
  void SetFocus() override { ::SetFocus(window_.Hwnd()); }
  void ClearHiddenInTray() override { hiddenInTray = false; }

 private:
  TestWindow window_;
  HWND button_ = nullptr;
};

// The real mouse, recording where the pointer really is after each move.
class RecordingMouse : public Mouse {
 public:
  std::vector<POINT> positions;
  std::function<void()> afterMove;
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    mouse_.MoveMouse(x, y);
    POINT p{};
    GetCursorPos(&p);
    positions.push_back(p);
    if (afterMove) afterMove();
  }
  void SingleClick() override { mouse_.SingleClick(); }
  void DoubleClick() override { mouse_.DoubleClick(); }

 private:
  Win32Mouse mouse_;
};

// The real wait, with a script run after every wait or yield. `limit` ends a
// run that nothing else stops, so a failing test does not hang.
class ScriptedWaiter : public Waiter {
 public:
  int passes = 0;
  int limit = 200;
  bool hitLimit = false;
  std::function<void(int pass)> afterPass;
  bool WaitSeconds(double seconds) override { return After(real_.WaitSeconds(seconds)); }
  bool Yield() override { return After(real_.Yield()); }

 private:
  bool After(bool result) {
    ++passes;
    if (afterPass) afterPass(passes);
    if (passes >= limit && !SharedPlaybackState().stopRequested) {
      hitLimit = true;
      SharedPlaybackState().stopRequested = true;
    }
    return result;
  }
  Win32Waiter real_;
};

struct PlayerRig {
  ActionList list;
  TestForm form;
  RecordingMouse mouse;
  Win32KeyboardHook hook;
  ScriptedWaiter waiter;
  FakeMessageBox boxes;
  Player player{list, PlayerPorts{form, mouse, hook, waiter, boxes}, NumberFormat{}, SharedPlaybackState()};

  PlayerRig() {
    form.Window().onCommand = [this](WPARAM wParam) {
      if (LOWORD(wParam) == kButton5Id) player.PushButton5_Click();
    };
  }
};

TEST(PlaybackWin32, ARunMovesTheRealPointerAndClicksLandWhereTheRowsSay) {
  TestWindow target(100, 100, 400, 300);
  WaitSeconds(0.1);
  PlayerRig run;
  run.list.Append({{"150", "150", "0.05", "Single Click"},
                   {"300", "200", "0.05", "Double Click"},
                   {"450", "350", "0.05", "No Action"}});
  run.list.Select(2);
  run.waiter.afterPass = [&](int pass) {
    if (pass == 3) SharedPlaybackState().stopRequested = true;
  };
  run.player.PushButton5_Click();
  WaitSeconds(0.2);  // input still on its way

  ASSERT_EQ(run.mouse.positions.size(), 3u);
  EXPECT_EQ(run.mouse.positions[0].x, 150);
  EXPECT_EQ(run.mouse.positions[0].y, 150);
  EXPECT_EQ(run.mouse.positions[1].x, 300);
  EXPECT_EQ(run.mouse.positions[1].y, 200);
  EXPECT_EQ(run.mouse.positions[2].x, 450);
  EXPECT_EQ(run.mouse.positions[2].y, 350);

  std::vector<std::string> clicks;
  for (const TestWindow::Seen& s : target.seen) {
    clicks.push_back((s.message == WM_LBUTTONDOWN ? "down "
                      : s.message == WM_LBUTTONUP ? "up "
                                                  : "other ") +
                     std::to_string(s.screen.x) + "," + std::to_string(s.screen.y));
  }
  EXPECT_EQ(clicks, (std::vector<std::string>{"down 150,150", "up 150,150", "down 300,200", "up 300,200",
                                              "down 300,200", "up 300,200"}));

  // The end of the run: Start caption, window shown with the focus, hook gone.
  EXPECT_EQ(run.form.Button5Caption(), kStartRunningCaption);
  EXPECT_TRUE(IsWindowVisible(run.form.Hwnd()));
  EXPECT_EQ(GetFocus(), run.form.Hwnd());
  EXPECT_FALSE(run.form.hiddenInTray);
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(SharedPlaybackState().stopRequested);
  EXPECT_EQ(run.list.Selected(), 2u);
}

TEST(PlaybackWin32, WhileRunningTheFormIsHiddenAndTheHookIsIn) {
  PlayerRig run;
  run.list.Append({"10", "10", "0", "No Action"});
  bool hidden = false, installed = false, stopCaption = false;
  run.waiter.afterPass = [&](int) {
    hidden = !IsWindowVisible(run.form.Hwnd()) && run.form.hiddenInTray;
    installed = KeyboardHookInstalled();
    stopCaption = run.form.Button5Caption() == kStopRunningCaption;
    SharedPlaybackState().stopRequested = true;
  };
  run.player.PushButton5_Click();
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(installed);
  EXPECT_TRUE(stopCaption);
  EXPECT_FALSE(KeyboardHookInstalled());
}

// Keys go to a window of their own, standing in for another program. The
// hook swallows nothing; Ctrl+Alt+S is the run's hot key as well, and a hot
// key is the system's to deliver: it goes to this program, not to the window.
TEST(PlaybackWin32, TheHotKeyStopsARunAndTheKeysStillReachTheFocusedWindow) {
  struct Case {
    const char* name;
    std::initializer_list<WORD> keys;
    bool stops;
    bool reaches;
  } const cases[] = {
      {"Ctrl+S", {VK_CONTROL, 'S'}, true, true},        {"Ctrl+Alt+S", {VK_CONTROL, VK_MENU, 'S'}, true, false},
      {"right Ctrl+S", {VK_RCONTROL, 'S'}, true, true}, {"S alone", {'S'}, false, true},
      {"Alt+S", {VK_MENU, 'S'}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow other(100, 100, 200, 200);
    SetForegroundWindow(other.Hwnd());
    SetFocus(other.Hwnd());
    PlayerRig run;
    run.list.Append({"50", "50", "0", "No Action"});  // waits of 0: stoppable too
    run.waiter.limit = 1000;
    int pressedAt = 0;
    run.waiter.afterPass = [&](int pass) {
      if (pass == 5) {
        SetForegroundWindow(other.Hwnd());
        SetFocus(other.Hwnd());
        PressChord(c.keys);
        pressedAt = run.waiter.passes;
        if (!c.stops) run.waiter.limit = pass + 50;
      }
    };
    run.player.PushButton5_Click();
    EXPECT_EQ(run.waiter.hitLimit, !c.stops);
    EXPECT_GT(pressedAt, 0);
    EXPECT_FALSE(KeyboardHookInstalled());
    bool sawS = false;
    for (const TestWindow::Seen& s : other.seen) {
      if ((s.message == WM_KEYDOWN || s.message == WM_SYSKEYDOWN) && s.wParam == 'S') sawS = true;
    }
    EXPECT_EQ(sawS, c.reaches);
  }
}

TEST(PlaybackWin32, OutsideARunCtrlSDoesNothing) {
  TestWindow other(100, 100, 200, 200);
  SetForegroundWindow(other.Hwnd());
  SetFocus(other.Hwnd());
  SharedPlaybackState().stopRequested = false;
  PressChord({VK_CONTROL, 'S'});
  WaitSeconds(0.1);
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_FALSE(SharedPlaybackState().stopRequested);
}

TEST(PlaybackWin32, AStopClickDuringAWaitEndsTheRunWhenThatWaitIsOver) {
  PlayerRig run;
  run.list.Append({{"60", "60", "0.5", "No Action"}, {"70", "70", "0.5", "No Action"}});
  // The Stop click is waiting in the queue when the run starts; the first
  // wait handles it.
  PostMessageW(run.form.Hwnd(), WM_COMMAND, MAKEWPARAM(kButton5Id, BN_CLICKED), 0);
  bool hookGoneAfterClick = false;
  run.waiter.afterPass = [&](int) { hookGoneAfterClick = !KeyboardHookInstalled(); };
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  run.player.PushButton5_Click();
  QueryPerformanceCounter(&end);
  EXPECT_EQ(run.waiter.passes, 3);  // the wait, and inside it the Stop click's two yields
  EXPECT_TRUE(hookGoneAfterClick);
  EXPECT_EQ(run.mouse.positions.size(), 1u);
  EXPECT_GE(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart), 0.5);
  EXPECT_EQ(run.form.Button5Caption(), kStartRunningCaption);
}

TEST(PlaybackWin32, StartWithAnEmptyListOnlyShowsTheMessage) {
  PlayerRig run;
  run.player.PushButton5_Click();
  ASSERT_EQ(run.boxes.shown.size(), 1u);
  EXPECT_EQ(run.boxes.shown[0].text, "No items in the list.");
  EXPECT_EQ(run.form.Button5Caption(), kStartRunningCaption);
  EXPECT_TRUE(IsWindowVisible(run.form.Hwnd()));
  EXPECT_FALSE(KeyboardHookInstalled());
}

TEST(PlaybackWin32, WaitSecondsHandlesMessagesThroughTheFilterAndNeverReturnsEarly) {
  TestWindow window(0, 0, 10, 10);
  int filtered = 0;
  SetMessageFilter([&](MSG& msg) {
    if (msg.message == WM_APP) ++filtered;
    return false;
  });
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  // Both ways of blocking: the timer is what Windows uses.
  for (WaitBlocking blocking : {WaitBlocking::kTimeouts, WaitBlocking::kWaitableTimer}) {
    SetWaitBlocking(blocking);
    ASSERT_EQ(WaitUsesTimer(), blocking == WaitBlocking::kWaitableTimer);
    filtered = 0;
    for (double seconds : {0.001, 0.0025, 0.02, 0.15}) {
      SCOPED_TRACE(seconds);
      PostMessageW(window.Hwnd(), WM_APP, 0, 0);
      LARGE_INTEGER start, end;
      QueryPerformanceCounter(&start);
      EXPECT_TRUE(WaitSeconds(seconds));
      QueryPerformanceCounter(&end);
      EXPECT_GE(static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart), seconds);
    }
    EXPECT_EQ(filtered, 4);

    // 0 or less: at once, nothing handled.
    PostMessageW(window.Hwnd(), WM_APP, 0, 0);
    EXPECT_TRUE(WaitSeconds(0));
    EXPECT_TRUE(WaitSeconds(-1));
    EXPECT_EQ(filtered, 4);
    EXPECT_TRUE(YieldToMessageLoop());
    EXPECT_EQ(filtered, 5);
  }
  SetWaitBlocking(WaitBlocking::kAuto);
  SetMessageFilter(nullptr);
}

TEST(PlaybackWin32, WaitSecondsStopsAtWmQuitAndLeavesItForTheOuterLoop) {
  PostQuitMessage(3);
  EXPECT_FALSE(WaitSeconds(5));
  EXPECT_FALSE(YieldToMessageLoop());
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

// The mouse's calls, recorded; the system's answers, scripted.
struct FakeMouseSystem {
  std::vector<std::vector<INPUT>> sent;
  std::vector<POINT> setCursor;
  VirtualScreen screen{0, 0, 1280, 1024};
  bool swapped = false;
  POINT cursor{};
  bool cursorFollows = true;  // the pointer lands where the move event says
  UINT sendResult = 1;
  DWORD lastError = 0;
  ULONGLONG ticks = 1000;
  int layoutReads = 0;

  MouseSystem System() {
    return MouseSystem{
        [this](UINT count, INPUT* in, int size) {
          EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
          sent.emplace_back(in, in + count);
          if (cursorFollows && count == 1 && (in[0].mi.dwFlags & MOUSEEVENTF_ABSOLUTE)) {
            cursor = {AbsoluteToPixel(in[0].mi.dx, screen.left, screen.width),
                      AbsoluteToPixel(in[0].mi.dy, screen.top, screen.height)};
          }
          return sendResult == 1 ? count : sendResult;
        },
        [this](int x, int y) {
          setCursor.push_back({x, y});
          return TRUE;
        },
        [this](POINT* p) {
          *p = cursor;
          return TRUE;
        },
        [this](int index) {
          switch (index) {
            case SM_XVIRTUALSCREEN: ++layoutReads; return static_cast<int>(screen.left);
            case SM_YVIRTUALSCREEN: return static_cast<int>(screen.top);
            case SM_CXVIRTUALSCREEN: return static_cast<int>(screen.width);
            case SM_CYVIRTUALSCREEN: return static_cast<int>(screen.height);
            case SM_SWAPBUTTON: return swapped ? 1 : 0;
            default: return 0;
          }
        },
        [this] { return lastError; },
        [this] { return ticks; },
    };
  }
};

TEST(PlaybackWin32, TheMoveIsOneAbsoluteEventOverTheVirtualScreenLandingOnThePixel) {
  struct Case {
    VirtualScreen screen;
    POINT to;
  } const cases[] = {
      {{0, 0, 1280, 1024}, {0, 0}},
      {{0, 0, 1280, 1024}, {1279, 1023}},
      {{0, 0, 1280, 1024}, {641, 333}},
      {{-1920, 0, 3840, 1080}, {-35, 200}},
      {{-1920, 0, 3840, 1080}, {-1920, 1079}},
      {{-1280, -1024, 2560, 2048}, {-1, -1}},
      {{0, -600, 2880, 1680}, {2879, -600}},
      {{-2560, -337, 4480, 1777}, {1234, 1439}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.screen.left << "," << c.screen.top << " " << c.to.x << "," << c.to.y);
    FakeMouseSystem system;
    system.screen = c.screen;
    Win32Mouse mouse(system.System());
    mouse.MoveMouse(c.to.x, c.to.y);
    ASSERT_EQ(system.sent.size(), 1u);
    ASSERT_EQ(system.sent[0].size(), 1u);
    const INPUT& move = system.sent[0][0];
    EXPECT_EQ(move.type, static_cast<DWORD>(INPUT_MOUSE));
    EXPECT_EQ(move.mi.dwFlags, static_cast<DWORD>(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK));
    EXPECT_EQ(system.cursor.x, c.to.x);
    EXPECT_EQ(system.cursor.y, c.to.y);
    EXPECT_TRUE(system.setCursor.empty()) << "the event alone lands on the pixel";
    EXPECT_FALSE(mouse.LastInputRefused());
  }
}

TEST(PlaybackWin32, AMoveThatMissesThePixelIsPutThereWithCoordinatesUnchanged) {
  for (POINT to : {POINT{-35, 5000}, POINT{INT32_MIN, INT32_MAX}, POINT{100, 100}}) {
    SCOPED_TRACE(testing::Message() << to.x << "," << to.y);
    FakeMouseSystem system;
    system.cursorFollows = to.x != 100;  // off the screen, or a system mapping otherwise than documented
    Win32Mouse mouse(system.System());
    mouse.MoveMouse(to.x, to.y);
    ASSERT_EQ(system.setCursor.size(), 1u);
    EXPECT_EQ(system.setCursor[0].x, to.x);
    EXPECT_EQ(system.setCursor[0].y, to.y);
  }
}

TEST(PlaybackWin32, TheLayoutIsReadAgainAfterAWhileOrWhenAMoveMissed) {
  FakeMouseSystem system;
  Win32Mouse mouse(system.System());
  mouse.MoveMouse(10, 10);
  mouse.MoveMouse(20, 20);
  EXPECT_EQ(system.layoutReads, 1);
  // A monitor added left of the primary one: the old layout's event misses.
  system.screen = {-1920, 0, 3200, 1024};
  system.ticks += 10;
  mouse.MoveMouse(-35, 200);
  ASSERT_EQ(system.setCursor.size(), 1u);
  EXPECT_EQ(system.setCursor[0].x, -35);
  mouse.MoveMouse(-40, 200);
  EXPECT_EQ(system.layoutReads, 2);
  EXPECT_EQ(system.cursor.x, -40) << "the new layout's event lands";
  EXPECT_EQ(system.setCursor.size(), 1u);
  system.ticks += kScreenLayoutHoldMilliseconds;
  mouse.MoveMouse(0, 0);
  EXPECT_EQ(system.layoutReads, 3);
}

TEST(PlaybackWin32, AClickIsOneCallOfPrimaryButtonTransitionsReadAtEachClick) {
  FakeMouseSystem system;
  Win32Mouse mouse(system.System());
  const DWORD ld = MOUSEEVENTF_LEFTDOWN, lu = MOUSEEVENTF_LEFTUP;
  const DWORD rd = MOUSEEVENTF_RIGHTDOWN, ru = MOUSEEVENTF_RIGHTUP;
  mouse.SingleClick();
  system.swapped = true;  // the user swaps the buttons during a run
  mouse.SingleClick();
  mouse.DoubleClick();
  system.swapped = false;
  mouse.DoubleClick();
  const std::vector<std::vector<DWORD>> expected = {{ld, lu}, {rd, ru}, {rd, ru, rd, ru}, {ld, lu, ld, lu}};
  ASSERT_EQ(system.sent.size(), expected.size());
  for (std::size_t call = 0; call < expected.size(); ++call) {
    SCOPED_TRACE(call);
    ASSERT_EQ(system.sent[call].size(), expected[call].size());
    for (std::size_t i = 0; i < expected[call].size(); ++i) {
      const INPUT& in = system.sent[call][i];
      EXPECT_EQ(in.type, static_cast<DWORD>(INPUT_MOUSE));
      EXPECT_EQ(in.mi.dwFlags, expected[call][i]);
      EXPECT_EQ(in.mi.dx, 0);
      EXPECT_EQ(in.mi.dy, 0);
      EXPECT_EQ(in.mi.mouseData, 0u);
      EXPECT_EQ(in.mi.time, 0u);
      EXPECT_EQ(in.mi.dwExtraInfo, 0u);
    }
  }
  EXPECT_TRUE(system.setCursor.empty());
}

TEST(PlaybackWin32, InputRefusedWithAccessDeniedIsReportedAndNotForcedThrough) {
  struct Case {
    UINT result;
    DWORD error;
    bool refused;
  } const cases[] = {{0, ERROR_ACCESS_DENIED, true}, {0, ERROR_INVALID_PARAMETER, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    FakeMouseSystem system;
    system.cursorFollows = false;
    system.sendResult = c.result;
    system.lastError = c.error;
    Win32Mouse mouse(system.System());
    mouse.MoveMouse(10, 10);
    EXPECT_EQ(mouse.LastInputRefused(), c.refused);
    EXPECT_EQ(system.setCursor.size(), c.refused ? 0u : 1u) << "no SetCursorPos onto a desktop that refuses input";
    mouse.SingleClick();
    EXPECT_EQ(mouse.LastInputRefused(), c.refused);
  }
}

// What a low-level mouse hook of this process sees of the mouse's input.
class MouseHookRecorder {
 public:
  struct Event {
    WPARAM message;
    POINT at;
    bool injected;
  };
  MouseHookRecorder() {
    Self() = this;
    hook_ = SetWindowsHookExW(WH_MOUSE_LL, Proc, GetModuleHandleW(nullptr), 0);
  }
  ~MouseHookRecorder() {
    UnhookWindowsHookEx(hook_);
    Self() = nullptr;
  }
  MouseHookRecorder(const MouseHookRecorder&) = delete;
  MouseHookRecorder& operator=(const MouseHookRecorder&) = delete;
  bool Installed() const { return hook_ != nullptr; }
  std::vector<Event> events;

 private:
  static MouseHookRecorder*& Self() {
    static MouseHookRecorder* self = nullptr;
    return self;
  }
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && Self()) {
      const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
      Self()->events.push_back({wParam, info->pt, (info->flags & LLMHF_INJECTED) != 0});
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_ = nullptr;
};

// Wine's X driver gives one screen here; the layouts with a negative origin
// are covered above through the same mapping.
TEST(PlaybackWin32, TheRealMoveArrivesAsAnInjectedMoveAndThePointerReadsBackExactly) {
  MouseHookRecorder hook;
  ASSERT_TRUE(hook.Installed());
  int corrections = 0;
  MouseSystem system = SystemMouse();
  system.setCursorPos = [&](int x, int y) {
    ++corrections;
    return ::SetCursorPos(x, y);
  };
  Win32Mouse mouse(system);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const POINT spots[] = {
      {left + 1, top + 1},         {left + 333, top + 77},       {left + width / 2, top + height / 2},
      {left + width - 2, top + 5}, {left + 3, top + height - 2}, {left + 641, top + 513}};
  for (POINT spot : spots) {
    SCOPED_TRACE(testing::Message() << spot.x << "," << spot.y);
    hook.events.clear();
    mouse.MoveMouse(spot.x, spot.y);
    WaitSeconds(0.05);
    POINT now{};
    GetCursorPos(&now);
    EXPECT_EQ(now.x, spot.x);
    EXPECT_EQ(now.y, spot.y);
    bool sawMove = false;
    for (const MouseHookRecorder::Event& e : hook.events) {
      sawMove |= e.message == WM_MOUSEMOVE && e.injected && e.at.x == spot.x && e.at.y == spot.y;
    }
    EXPECT_TRUE(sawMove) << hook.events.size() << " events";
  }
  EXPECT_EQ(corrections, 0) << "the event alone put the pointer on the pixel";
}

TEST(PlaybackWin32, WithTheButtonsSwappedTheClicksArePhysicalRightButtonEvents) {
  TestWindow target(200, 200, 200, 200);
  MouseHookRecorder hook;
  ASSERT_TRUE(hook.Installed());
  Win32Mouse mouse;
  const BOOL wasSwapped = GetSystemMetrics(SM_SWAPBUTTON);
  for (BOOL swap : {TRUE, FALSE}) {
    SCOPED_TRACE(swap ? "swapped" : "not swapped");
    SystemParametersInfoW(SPI_SETMOUSEBUTTONSWAP, swap, nullptr, 0);
    ASSERT_EQ(GetSystemMetrics(SM_SWAPBUTTON) != 0, swap != FALSE);
    mouse.MoveMouse(250, 260);
    WaitSeconds(0.05);
    hook.events.clear();
    mouse.SingleClick();
    WaitSeconds(0.05);
    std::vector<WPARAM> buttons;
    for (const MouseHookRecorder::Event& e : hook.events) {
      if (e.message == WM_MOUSEMOVE) continue;
      buttons.push_back(e.message);
      EXPECT_EQ(e.at.x, 250);
      EXPECT_EQ(e.at.y, 260);
    }
    const std::vector<WPARAM> expected =
        swap ? std::vector<WPARAM>{WM_RBUTTONDOWN, WM_RBUTTONUP} : std::vector<WPARAM>{WM_LBUTTONDOWN, WM_LBUTTONUP};
    EXPECT_EQ(buttons, expected);
  }
  SystemParametersInfoW(SPI_SETMOUSEBUTTONSWAP, wasSwapped, nullptr, 0);
}

TEST(PlaybackWin32, TheSessionSeesTheUsersDesktopAndAnOrdinaryWindowAtTheSpot) {
  Win32Mouse mouse;
  Win32InputSession session(mouse);
  EXPECT_FALSE(InputDesktopName().empty());
  EXPECT_EQ(InputDesktopName(), ThreadDesktopName());
  EXPECT_TRUE(session.UserInputDesktop());
  TestWindow own(300, 300, 100, 100);
  WaitSeconds(0.05);
  EXPECT_FALSE(session.SpotMorePrivileged(350, 350)) << "this program's own window";
  // Another process at the same level: Wine's desktop behind every window.
  std::uint32_t level = 0;
  DWORD explorer = 0;
  GetWindowThreadProcessId(GetDesktopWindow(), &explorer);
  if (explorer != 0 && explorer != GetCurrentProcessId()) {
    EXPECT_EQ(ProcessIntegrity(explorer, level), IntegrityRead::kRead);
    EXPECT_FALSE(MorePrivileged(IntegrityRead::kRead, level, OwnIntegrity()));
  }
  EXPECT_EQ(ProcessIntegrity(GetCurrentProcessId(), level), IntegrityRead::kRead);
  EXPECT_EQ(level, OwnIntegrity());
}

TEST(PlaybackWin32, CtrlAltSIsTheRunsHotKeyAndCtrlSAloneStillStops) {
  struct Case {
    const char* name;
    std::initializer_list<WORD> keys;
    bool hotKey;
  } const cases[] = {{"Ctrl+Alt+S", {VK_CONTROL, VK_MENU, 'S'}, true}, {"Ctrl+S", {VK_CONTROL, 'S'}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWindow other(100, 100, 200, 200);
    PlayerRig run;
    run.list.Append({"50", "50", "0.02", "No Action"});
    run.waiter.limit = 500;
    bool registered = false;
    run.waiter.afterPass = [&](int pass) {
      if (pass == 3) {
        registered = StopHotKeyRegistered();
        SetForegroundWindow(other.Hwnd());
        PressChord(c.keys);
      }
    };
    run.player.PushButton5_Click();
    EXPECT_TRUE(registered);
    EXPECT_FALSE(run.waiter.hitLimit);
    EXPECT_EQ(StopHotKeyExpected(), c.hotKey);
    EXPECT_EQ(StopHotKeySeen(), c.hotKey);
    EXPECT_FALSE(StopHotKeyRegistered()) << "only for the run's duration";
  }
}

TEST(PlaybackWin32, TheHookIsPutBackDuringARunAndStillStops) {
  InstallKeyboardHook();
  const unsigned first = KeyboardHookInstallations();
  RefreshKeyboardHook();
  EXPECT_EQ(KeyboardHookInstallations(), first) << "not more often than the interval";
  Sleep(static_cast<DWORD>(kHookRefreshMilliseconds) + 50);
  RefreshKeyboardHook();
  EXPECT_EQ(KeyboardHookInstallations(), first + 1);
  EXPECT_TRUE(KeyboardHookInstalled());
  // The refreshed hook sees Ctrl+S.
  TestWindow other(100, 100, 200, 200);
  SetForegroundWindow(other.Hwnd());
  SharedPlaybackState().stopRequested = false;
  PressChord({VK_CONTROL, 'S'});
  WaitSeconds(0.1);
  EXPECT_TRUE(SharedPlaybackState().stopRequested);
  RemoveKeyboardHook();
  RefreshKeyboardHook();
  EXPECT_FALSE(KeyboardHookInstalled()) << "nothing is put back outside a run";
  EXPECT_EQ(KeyboardHookInstallations(), first + 1);
}

}  // namespace
}  // namespace tarvelin
