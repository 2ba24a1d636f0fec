#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_message_box.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/mouse_win32.h"
#include "playback/player.h"
#include "playback/player_win32.h"
#include "playback/wait_win32.h"
#include "base/message_loop_win32.h"
#include "base/text_win32.h"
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

// Keys go to a window of their own, standing in for another program.
TEST(PlaybackWin32, TheHotKeyStopsARunAndTheKeysStillReachTheFocusedWindow) {
  struct Case {
    const char* name;
    std::initializer_list<WORD> keys;
    bool stops;
  } const cases[] = {
      {"Ctrl+S", {VK_CONTROL, 'S'}, true},        {"Ctrl+Alt+S", {VK_CONTROL, VK_MENU, 'S'}, true},
      {"right Ctrl+S", {VK_RCONTROL, 'S'}, true}, {"S alone", {'S'}, false},
      {"Alt+S", {VK_MENU, 'S'}, false},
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
    EXPECT_TRUE(sawS);  // never swallowed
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

TEST(PlaybackWin32, MouseInjectsOnlyLeftButtonTransitionsAndPassesCoordinatesOn) {
  std::vector<std::pair<int, int>> moves;
  std::vector<INPUT> inputs;
  std::vector<UINT> counts;
  Win32Mouse mouse(
      [&](int x, int y) {
        moves.push_back({x, y});
        return TRUE;
      },
      [&](UINT count, INPUT* in, int size) {
        EXPECT_EQ(size, static_cast<int>(sizeof(INPUT)));
        counts.push_back(count);
        inputs.insert(inputs.end(), in, in + count);
        return count;
      });
  mouse.MoveMouse(-35, 5000);
  mouse.MoveMouse(INT32_MIN, INT32_MAX);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{-35, 5000}, {INT32_MIN, INT32_MAX}}));
  EXPECT_TRUE(inputs.empty());

  mouse.SingleClick();
  mouse.DoubleClick();
  const DWORD down = MOUSEEVENTF_LEFTDOWN, up = MOUSEEVENTF_LEFTUP;
  ASSERT_EQ(inputs.size(), 6u);
  const DWORD expected[] = {down, up, down, up, down, up};
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(counts[i], 1u);
    EXPECT_EQ(inputs[i].type, static_cast<DWORD>(INPUT_MOUSE));
    EXPECT_EQ(inputs[i].mi.dwFlags, expected[i]);
    EXPECT_EQ(inputs[i].mi.dx, 0);
    EXPECT_EQ(inputs[i].mi.dy, 0);
    EXPECT_EQ(inputs[i].mi.mouseData, 0u);
    EXPECT_EQ(inputs[i].mi.time, 0u);
    EXPECT_EQ(inputs[i].mi.dwExtraInfo, 0u);
  }
}

}  // namespace
}  // namespace tarvelin
