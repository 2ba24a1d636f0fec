#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "shell/main_window_win32.h"
#include "base/message_loop_win32.h"
#include "tray/sys_tray_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

struct SentRecord {
  DWORD message;
  NOTIFYICONDATAA data;
};

// Form1 with fakes around it; `recordShell` puts a recorder in place of the
// real shell.
class Form1Tray {
 public:
  explicit Form1Tray(bool recordShell) {
    MainWindowDeps deps = QuietFormDeps(list_, settings_, boxes_);
    if (recordShell) {
      deps.trayShell = [this](DWORD message, NOTIFYICONDATAA* data) {
        sent.push_back({message, *data});
        return TRUE;
      };
    }
    form = std::make_unique<MainWindow>(std::move(deps));
  }

  std::vector<SentRecord> sent;
  std::unique_ptr<MainWindow> form;

 private:
  ActionList list_;
  FakeSettingsStore settings_;
  FakeMessageBox boxes_;
};

// Pumps through the program's own loop (and so its message filter) until
// `done` or about five seconds pass.
template <typename Done>
bool PumpUntil(Done done) {
  for (int i = 0; i < 250; ++i) {
    PumpPendingMessages();
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

// Any visible top-level window of this process.
bool AnyWindowOfOursVisible() {
  bool visible = false;
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(hwnd, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(hwnd)) *reinterpret_cast<bool*>(param) = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&visible));
  return visible;
}

bool HasTheFocus(const MainWindow& form) {
  const HWND focus = GetFocus();
  return GetForegroundWindow() == form.Hwnd() && focus && (focus == form.Hwnd() || IsChild(form.Hwnd(), focus));
}

TEST(Form1Tray, LoadAddsTheIconWithTheTipAndCloseRemovesIt) {
  Form1Tray t(true);
  ASSERT_TRUE(t.form->Create(GetModuleHandleW(nullptr)));
  const HWND trayWindow = t.form->cSysTray1().Hwnd();
  ASSERT_TRUE(trayWindow && GetParent(trayWindow) == t.form->Hwnd());
  ASSERT_EQ(t.sent.size(), 1u);
  EXPECT_EQ(t.sent[0].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(t.sent[0].data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_STREQ(t.sent[0].data.szTip, "Tarvelin");
  EXPECT_EQ(t.sent[0].data.hWnd, trayWindow);
  EXPECT_NE(t.sent[0].data.hIcon, nullptr);
  EXPECT_NE(SendMessageW(t.form->Hwnd(), WM_GETICON, ICON_SMALL, 0), 0);  // the window's own icon

  // A restarted taskbar has lost the icon: Form1 passes the broadcast on.
  SendMessageW(t.form->Hwnd(), cSysTray::TaskbarCreatedMessage(), 0, 0);
  ASSERT_EQ(t.sent.size(), 2u);
  EXPECT_EQ(t.sent[1].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_STREQ(t.sent[1].data.szTip, "Tarvelin");

  t.form->Close();
  ASSERT_EQ(t.sent.size(), 3u);
  EXPECT_EQ(t.sent[2].message, static_cast<DWORD>(NIM_DELETE));
  EXPECT_EQ(t.sent[2].data.hWnd, trayWindow);
  t.form.reset();
  EXPECT_EQ(t.sent.size(), 3u);  // nothing more when the window goes
}

TEST(Form1Tray, ButtonReleasesOnTheIconBringTheWindowBack) {
  Form1Tray t(true);
  ASSERT_TRUE(t.form->Create(GetModuleHandleW(nullptr)));
  t.form->Show();
  const HWND trayWindow = t.form->cSysTray1().Hwnd();
  // Minimising is slow under Wine with no window manager (about 2 s), so
  // the messages that must not restore share one minimise.
  t.form->Minimize();
  ASSERT_FALSE(IsWindowVisible(t.form->Hwnd()));
  for (const LPARAM other : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONUP,
                             WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK}) {
    SendMessageW(trayWindow, 0x465, 0, other);
    EXPECT_FALSE(IsWindowVisible(t.form->Hwnd())) << other;
    EXPECT_TRUE(t.form->HiddenInTray()) << other;
  }
  for (const LPARAM release : {WM_LBUTTONUP, WM_RBUTTONUP}) {
    SCOPED_TRACE(release);
    if (!t.form->HiddenInTray()) t.form->Minimize();
    ASSERT_FALSE(IsWindowVisible(t.form->Hwnd()));
    ASSERT_TRUE(t.form->HiddenInTray());
    SendMessageW(trayWindow, 0x465, 0, release);
    EXPECT_TRUE(IsWindowVisible(t.form->Hwnd()));
    EXPECT_FALSE(t.form->HiddenInTray());
    EXPECT_FALSE(IsIconic(t.form->Hwnd()));
    EXPECT_TRUE(HasTheFocus(*t.form));
  }
  // A release while the window is visible only gives it the focus.
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  SetForegroundWindow(other);
  ASSERT_EQ(GetForegroundWindow(), other);
  SendMessageW(trayWindow, 0x465, 0, WM_LBUTTONUP);
  EXPECT_TRUE(IsWindowVisible(t.form->Hwnd()));
  EXPECT_FALSE(t.form->HiddenInTray());
  EXPECT_TRUE(HasTheFocus(*t.form));
  DestroyWindow(other);
}

// With no tray manager on the display, Wine's explorer shows each icon as a
// small window of this class.
HWND FindShellIconWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND top, LPARAM param) -> BOOL {
        auto* result = reinterpret_cast<HWND*>(param);
        *result = FindWindowExW(top, nullptr, L"__winex11_tray_icon", nullptr);
        return *result ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

void ClickOn(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
  mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

TEST(Form1Tray, WithTheRealShellMinimiseHidesAndAClickOnTheIconRestores) {
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "needs Wine's tray window";
  Form1Tray t(false);
  ASSERT_TRUE(t.form->Create(GetModuleHandleW(nullptr)));
  MainWindow* form = t.form.get();
  SetMessageFilter([form](MSG& msg) { return form->PreTranslateMessage(msg); });
  t.form->Show();
  HWND icon = nullptr;
  ASSERT_TRUE(PumpUntil([&icon] { return (icon = FindShellIconWindow()) != nullptr; }));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    t.form->Minimize();
    PumpUntil([] { return true; });
    EXPECT_FALSE(AnyWindowOfOursVisible());  // only the icon is left
    EXPECT_TRUE(t.form->HiddenInTray());
    ClickOn(icon);
    EXPECT_TRUE(PumpUntil([&t] { return IsWindowVisible(t.form->Hwnd()) != FALSE; }));
    EXPECT_FALSE(t.form->HiddenInTray());
    EXPECT_FALSE(IsIconic(t.form->Hwnd()));
    EXPECT_TRUE(HasTheFocus(*t.form));
  }

  t.form->Close();
  SetMessageFilter({});
  EXPECT_TRUE(PumpUntil([] { return FindShellIconWindow() == nullptr; }));
}

}  // namespace
}  // namespace tarvelin
