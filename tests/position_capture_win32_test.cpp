/*
 * Exercises PositionCapture on real Win32 windows: a form with two STATIC labels, whose capture's
 * FilterMessage is set as the program's message filter, with keys and pointer moves sent through
 * the test support helpers. F6 while the form or one of its controls is active writes the pointer
 * position into the labels and still reaches the window; F6 to another window changes nothing.
 * Message boxes and file dialogs run modal loops of their own, driven here by thread timers whose
 * callbacks send F6 and then close the dialog.
 */
#include "playback/position_capture_win32.h"

#include <windows.h>

#include <commdlg.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback/wait_win32.h"
#include "base/message_loop_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

// A top-level window that records the keys dispatched to it.
class KeyWindow {
 public:
  KeyWindow(int x, int y) {
    // A function-local static registers the class once per process, however many KeyWindows are
    // made.
    static const ATOM atom = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = Proc;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.lpszClassName = L"TarvelinCaptureTestWindow";
      return RegisterClassW(&wc);
    }();
    (void)atom;
    // Passes this as the creation parameter for Proc's WindowOwner lookup.
    hwnd_ = CreateWindowExW(0, L"TarvelinCaptureTestWindow", L"test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, 300, 200,
                            nullptr, nullptr, GetModuleHandleW(nullptr), this);
  }
  ~KeyWindow() { DestroyWindow(hwnd_); }
  KeyWindow(const KeyWindow&) = delete;
  KeyWindow& operator=(const KeyWindow&) = delete;

  HWND Hwnd() const { return hwnd_; }
  void Activate() const {
    SetForegroundWindow(hwnd_);
    SetActiveWindow(hwnd_);
    SetFocus(hwnd_);
  }
  std::vector<WPARAM> keys;

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowOwner<KeyWindow>(hwnd, message, lParam);
    // WM_SYSKEYDOWN too, so keys that arrive as system keys are recorded as well.
    if (self != nullptr && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) self->keys.push_back(wParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND hwnd_ = nullptr;
};

std::wstring Text(HWND hwnd) {
  // Reads at most 63 characters; the labels hold short numbers.
  wchar_t buffer[64] = {};
  GetWindowTextW(hwnd, buffer, 64);
  return buffer;
}

// Form1's part in the capture: the window, its two labels, and the program's
// message filter.
struct CaptureRig {
  // Members are built in declaration order: the form, then its two labels as children, then the
  // capture that is given all three.
  KeyWindow form{200, 200};
  HWND labelX = CreateWindowExW(0, L"STATIC", L"0", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, form.Hwnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  HWND labelY = CreateWindowExW(0, L"STATIC", L"0", WS_CHILD | WS_VISIBLE, 10, 40, 80, 20, form.Hwnd(), nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  PositionCapture capture{form.Hwnd(), labelX, labelY};

  CaptureRig() {
    // The filter lambda captures this; the destructor clears it so no message reaches a destroyed
    // rig.
    SetMessageFilter([this](MSG& msg) { return capture.FilterMessage(msg); });
    form.Activate();
    // Gives the form time to become active before keys are sent.
    WaitSeconds(0.1);
  }
  ~CaptureRig() { SetMessageFilter(nullptr); }
};

TEST(PositionCaptureWin32, F6CapturesThePointerWithOrWithoutModifiersAndTheKeyGoesOn) {
  CaptureRig rig;
  struct Case {
    const char* name;
    std::vector<WORD> modifiers;
    POINT at;
  } const cases[] = {
      {"F6", {}, {100, 200}},
      {"Shift+F6", {VK_SHIFT}, {300, 400}},
      {"Ctrl+F6", {VK_CONTROL}, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig.form.keys.clear();
    SetCursorPos(c.at.x, c.at.y);
    // Modifiers go down before F6 and come up after it; SendKey's second argument marks the
    // release.
    for (WORD vk : c.modifiers) SendKey(vk, false);
    SendKey(VK_F6, false);
    SendKey(VK_F6, true);
    for (WORD vk : c.modifiers) SendKey(vk, true);
    WaitSeconds(0.2);
    EXPECT_EQ(Text(rig.labelX), std::to_wstring(c.at.x));
    EXPECT_EQ(Text(rig.labelY), std::to_wstring(c.at.y));
    // The F6 itself still reached the form: the capture does not swallow it.
    EXPECT_NE(std::find(rig.form.keys.begin(), rig.form.keys.end(), VK_F6), rig.form.keys.end());
  }
}

TEST(PositionCaptureWin32, F6ToAControlOfTheActiveFormCapturesAndIsNotConsumed) {
  CaptureRig rig;
  SetCursorPos(123, 45);
  MSG msg{};
  msg.hwnd = rig.labelX;  // a descendant of the form
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_F6;
  // False: the filter lets the message through while still capturing.
  EXPECT_FALSE(rig.capture.FilterMessage(msg));
  EXPECT_EQ(Text(rig.labelX), L"123");
  EXPECT_EQ(Text(rig.labelY), L"45");
}

TEST(PositionCaptureWin32, F6WhileAnotherWindowIsActiveDoesNothing) {
  CaptureRig rig;
  KeyWindow other(600, 300);
  other.Activate();
  WaitSeconds(0.1);
  SetCursorPos(100, 200);
  SendKey(VK_F6, false);
  SendKey(VK_F6, true);
  WaitSeconds(0.2);
  // The labels keep their initial "0".
  EXPECT_EQ(Text(rig.labelX), L"0");
  EXPECT_EQ(Text(rig.labelY), L"0");
  EXPECT_FALSE(other.keys.empty());  // the key went to the active window
}

// Timer callbacks get no user data, so the tick count and the form handle are globals, reset
// before each dialog.
int g_ticks = 0;
HWND g_form = nullptr;

void CALLBACK DriveMessageBox(HWND, UINT, UINT_PTR, DWORD) {
  ++g_ticks;
  // Tick 2 (about 300 ms) sends F6 while the box is up; tick 4 presses OK on the active window
  // unless it is the form, which ends MessageBoxW.
  if (g_ticks == 2) {
    SetCursorPos(111, 222);
    SendKey(VK_F6, false);
    SendKey(VK_F6, true);
  } else if (g_ticks == 4) {
    HWND box = GetActiveWindow();
    if (box != g_form) PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
}

void CALLBACK DriveFileDialog(HWND, UINT, UINT_PTR, DWORD) {
  ++g_ticks;
  // Ticks 3 and 6 leave the file dialog more time than the message box gets; IDCANCEL with
  // BN_CLICKED closes it as a Cancel click, and GetSaveFileNameW returns.
  if (g_ticks == 3) {
    SetCursorPos(111, 222);
    SendKey(VK_F6, false);
    SendKey(VK_F6, true);
  } else if (g_ticks == 6) {
    HWND dialog = GetActiveWindow();
    if (dialog != g_form) PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

TEST(PositionCaptureWin32, F6InAMessageBoxOfTheFormCapturesOnlyWhileWatched) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    CaptureRig rig;
    if (watched) rig.capture.WatchModalLoops();
    g_ticks = 0;
    g_form = rig.form.Hwnd();
    // A thread timer with no window still fires inside MessageBoxW's modal loop, which dispatches
    // its messages.
    const UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveMessageBox);
    MessageBoxW(rig.form.Hwnd(), L"F6 here", L"Tarvelin", MB_OK);
    KillTimer(nullptr, timer);
    // At least four ticks: the driver reached its OK, so the box was closed by it.
    EXPECT_GE(g_ticks, 4);
    // The labels change only when WatchModalLoops was called.
    EXPECT_EQ(Text(rig.labelX), watched ? L"111" : L"0");
    EXPECT_EQ(Text(rig.labelY), watched ? L"222" : L"0");
  }
}

// F6 moves between the panes of a file dialog; it must not change the
// captured position there.
TEST(PositionCaptureWin32, F6InAFileDialogOfTheFormDoesNotCapture) {
  CaptureRig rig;
  rig.capture.WatchModalLoops();
  g_ticks = 0;
  g_form = rig.form.Hwnd();
  wchar_t path[MAX_PATH] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = rig.form.Hwnd();
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
  const UINT_PTR timer = SetTimer(nullptr, 0, 150, DriveFileDialog);
  GetSaveFileNameW(&dialog);
  KillTimer(nullptr, timer);
  EXPECT_GE(g_ticks, 6);
  EXPECT_EQ(Text(rig.labelX), L"0");
  EXPECT_EQ(Text(rig.labelY), L"0");
}

}  // namespace
}  // namespace tarvelin
