#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/message_loop_win32.h"
#include "base/text_win32.h"
#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/player.h"
#include "playback/wait_win32.h"
#include "shell/main_window_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

std::wstring Text(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

// Runs `step` from the message loop `ms` milliseconds from now, once.
std::function<void()> g_step;
void CALLBACK RunStep(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (auto step = std::move(g_step)) step();
}
void Later(int ms, std::function<void()> step) {
  g_step = std::move(step);
  SetTimer(nullptr, 0, ms, RunStep);
}

struct Form1Rig {
  ActionList list;
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  std::unique_ptr<MainWindow> form;

  Form1Rig() {
    MainWindowDeps deps = QuietFormDeps(list, settings, boxes);
    deps.endProgram = [] { PostQuitMessage(0); };
    form = std::make_unique<MainWindow>(std::move(deps));
    EXPECT_TRUE(form->Create(GetModuleHandleW(nullptr)));
    SetMessageFilter([this](MSG& msg) { return form->PreTranslateMessage(msg); });
    form->Show();
    WaitSeconds(0.1);
  }
  ~Form1Rig() { SetMessageFilter(nullptr); }

  void Click(Control button) {
    SendMessageW(form->Hwnd(), WM_COMMAND, MAKEWPARAM(static_cast<int>(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(form->ControlHwnd(button)));
  }
  void ClickPushButton5() { Click(Control::PushButton5); }
};

// A window of our own that counts the left clicks it receives, at a place
// the main window and the tray's stand-in window do not cover.
class ClickTarget {
 public:
  static constexpr RECT kPlace{40, 840, 160, 960};

  ClickTarget() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = L"TarvelinClickTarget";
    RegisterClassW(&wc);
    clicks_ = 0;
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, kPlace.left,
                            kPlace.top, kPlace.right - kPlace.left, kPlace.bottom - kPlace.top, nullptr, nullptr,
                            wc.hInstance, nullptr);
  }
  ~ClickTarget() { DestroyWindow(hwnd_); }
  ClickTarget(const ClickTarget&) = delete;
  ClickTarget& operator=(const ClickTarget&) = delete;

  HWND Hwnd() const { return hwnd_; }
  int Clicks() const { return clicks_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) ++clicks_;
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  static inline int clicks_ = 0;
  HWND hwnd_ = nullptr;
};

// Ends a run that would otherwise never end, as the hot key does.
void CALLBACK StopRunaway(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SharedPlaybackState().stopRequested = true;
}

TEST(Form1PlaybackWin32, StartHidesTheFormAndAStopClickBringsItBackWithTheFocus) {
  Form1Rig rig;
  rig.list.Append({{"40", "50", "0.2", "No Action"}, {"60", "70", "0.2", "No Action"}});
  bool hidden = false, hiddenInTray = false, hooked = false;
  std::wstring runningCaption;
  Later(100, [&] {
    hidden = !IsWindowVisible(rig.form->Hwnd());
    hiddenInTray = rig.form->HiddenInTray();
    hooked = KeyboardHookInstalled();
    runningCaption = Text(rig.form->PushButton5());
    rig.ClickPushButton5();  // the Stop click, nested in the run
  });
  rig.ClickPushButton5();

  EXPECT_TRUE(hidden);
  EXPECT_TRUE(hiddenInTray);
  EXPECT_TRUE(hooked);
  EXPECT_EQ(runningCaption, L"Stop Running (Press Ctrl + Alt + S To Stop)");
  EXPECT_EQ(Text(rig.form->PushButton5()), L"Start Running (Press Ctrl + Alt + S To Stop)");
  EXPECT_TRUE(IsWindowVisible(rig.form->Hwnd()));
  EXPECT_FALSE(IsIconic(rig.form->Hwnd()));
  EXPECT_FALSE(rig.form->HiddenInTray());
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(SharedPlaybackState().stopRequested);
  HWND focus = GetFocus();
  EXPECT_TRUE(focus == rig.form->Hwnd() || IsChild(rig.form->Hwnd(), focus));
  POINT p{};
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 40);  // the Stop click came during row 1's wait
  EXPECT_EQ(p.y, 50);
  EXPECT_TRUE(rig.boxes.shown.empty());
}

TEST(Form1PlaybackWin32, StartWithAnEmptyListShowsTheMessageOnly) {
  Form1Rig rig;
  rig.ClickPushButton5();
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text, "No items in the list.");
  EXPECT_EQ(rig.boxes.shown[0].title, "Tarvelin");
  EXPECT_EQ(Text(rig.form->PushButton5()), L"Start Running (Press Ctrl + Alt + S To Stop)");
  EXPECT_TRUE(IsWindowVisible(rig.form->Hwnd()));
  EXPECT_FALSE(KeyboardHookInstalled());
}

TEST(Form1PlaybackWin32, EmptyingTheListDuringARunEndsItWithoutAClickAndBringsTheWindowBack) {
  struct Case {
    const char* what;
    bool stopClick;  // the user also clicks Stop once the list is empty
  } const cases[] = {{"list cleared", false}, {"list cleared, then Stop", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Form1Rig rig;
    ClickTarget target;
    ASSERT_TRUE(target.Hwnd());
    const POINT spot{(ClickTarget::kPlace.left + ClickTarget::kPlace.right) / 2,
                     (ClickTarget::kPlace.top + ClickTarget::kPlace.bottom) / 2};
    rig.list.Append({std::to_string(spot.x), std::to_string(spot.y), "2", "Single Click"});
    int clicksBeforeClear = -1;
    Later(200, [&] {
      // Back through the tray, as the user must to reach the list.
      rig.form->RestoreFromTray();
      clicksBeforeClear = target.Clicks();
      rig.Click(Control::PushButton4);
      if (c.stopClick) rig.ClickPushButton5();
    });
    const UINT_PTR safety = SetTimer(nullptr, 0, 10000, StopRunaway);
    rig.ClickPushButton5();  // returns when the run has ended
    KillTimer(nullptr, safety);
    WaitSeconds(0.3);  // any click the run made reaches the target meanwhile

    EXPECT_EQ(clicksBeforeClear, 1);  // row 1's own click, before the list was emptied
    EXPECT_EQ(target.Clicks(), 1);
    EXPECT_TRUE(rig.boxes.shown.empty());
    EXPECT_TRUE(rig.list.Empty());
    EXPECT_EQ(Text(rig.form->PushButton5()), L"Start Running (Press Ctrl + Alt + S To Stop)");
    EXPECT_TRUE(IsWindowVisible(rig.form->Hwnd()));
    EXPECT_FALSE(rig.form->HiddenInTray());
    EXPECT_FALSE(KeyboardHookInstalled());
    EXPECT_EQ(SharedPlaybackState().stopRequested, c.stopClick);
    HWND focus = GetFocus();
    EXPECT_TRUE(focus == rig.form->Hwnd() || IsChild(rig.form->Hwnd(), focus));
  }
}

// Form1's run goes through the guarded mouse: after half a second of a run
// the hook is put back, and Ctrl+Alt+S typed into another window arrives as
// the run's hot key and brings Form1 back in front.
TEST(Form1PlaybackWin32, ALongRunPutsTheHookBackAndCtrlAltSEndsItThroughTheHotKey) {
  Form1Rig rig;
  ClickTarget target;
  const POINT spot{ClickTarget::kPlace.left + 10, ClickTarget::kPlace.top + 10};
  rig.list.Append({std::to_string(spot.x), std::to_string(spot.y), "0.1", "No Action"});
  const unsigned before = KeyboardHookInstallations();
  bool putBack = false, registered = false;
  // Looks every 100 ms (hiding the window can take Wine a second or two).
  std::function<void()> look = [&] {
    if (KeyboardHookInstallations() < before + 2) {
      Later(100, look);
      return;
    }
    putBack = true;
    registered = StopHotKeyRegistered();
    SetForegroundWindow(target.Hwnd());
    PressChord({VK_CONTROL, VK_MENU, 'S'});
  };
  Later(100, look);
  const UINT_PTR safety = SetTimer(nullptr, 0, 20000, StopRunaway);
  rig.ClickPushButton5();
  KillTimer(nullptr, safety);
  EXPECT_TRUE(putBack) << "installed at the start and put back at least once";
  EXPECT_TRUE(registered);
  EXPECT_TRUE(StopHotKeySeen());
  EXPECT_FALSE(StopHotKeyRegistered());
  EXPECT_EQ(GetForegroundWindow(), rig.form->Hwnd());
  EXPECT_TRUE(rig.boxes.shown.empty()) << "an ordinary window at the spot";
}

TEST(Form1PlaybackWin32, ClosingDuringARunEndsTheRunAndRemovesTheHook) {
  Form1Rig rig;
  rig.list.Append({"30", "30", "0", "No Action"});
  bool hookedBeforeClose = false;
  Later(100, [&] {
    hookedBeforeClose = KeyboardHookInstalled();
    rig.form->Close();
  });
  rig.ClickPushButton5();  // returns once the run has seen WM_QUIT
  EXPECT_TRUE(hookedBeforeClose);
  EXPECT_FALSE(KeyboardHookInstalled());
  EXPECT_TRUE(SharedPlaybackState().quitSeen);
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST(Form1PlaybackWin32, F6WritesThePointerIntoThePositionLabels) {
  Form1Rig rig;
  SetForegroundWindow(rig.form->Hwnd());
  SetFocus(rig.form->Text1());
  WaitSeconds(0.1);
  SetCursorPos(100, 200);
  INPUT keys[2] = {};
  keys[0].type = keys[1].type = INPUT_KEYBOARD;
  keys[0].ki.wVk = keys[1].ki.wVk = VK_F6;
  keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, keys, sizeof(INPUT));
  WaitSeconds(0.2);
  EXPECT_EQ(Text(rig.form->LblXPosition()), L"100");
  EXPECT_EQ(Text(rig.form->LblYPosition()), L"200");
}

}  // namespace
}  // namespace tarvelin
