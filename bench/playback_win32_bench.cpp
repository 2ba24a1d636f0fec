// Playback under Windows (or Wine): each figure is measured side by side with
// its baseline in the same run and printed as a table.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks through the run's mouse as
//            Form1 has it (the desktop and spot checks included): actions
//            per second, against a bare loop of the same input calls (the
//            move, its read-back, the button setting, the click)
//   hot key  Ctrl+S by SendInput to the end of a run whose waits are 0
#include <windows.h>

#include <cstdio>

#include "base/message_loop_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
#include "playback/input_guard.h"
#include "playback/input_session_win32.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/mouse_win32.h"
#include "playback/player.h"
#include "playback/player_win32.h"
#include "playback/wait_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

double CpuSeconds() {
  FILETIME creation, exit, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// The time of day in seconds since midnight as a single-precision number.
float TimeOfDay() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return static_cast<float>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond) +
         static_cast<float>(t.wMilliseconds) / 1000.0f;
}

bool BusyWait(double seconds) { return PollTimeOfDay(seconds, TimeOfDay, PumpPendingMessages); }

constexpr BenchPlatform kWin32Bench{WaitSeconds, BusyWait, PumpPendingMessages, NowSeconds, CpuSeconds};

// A window of our own under the rows, so the clicks land somewhere harmless.
HWND ClickTarget() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TarvelinBenchTarget";
  RegisterClassW(&wc);
  return CreateWindowExW(WS_EX_TOPMOST, L"TarvelinBenchTarget", L"target", WS_POPUP | WS_VISIBLE, 0, 0, 400, 400,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

double BareActionsPerSecond(int actions) {
  WaitSeconds(0.2);
  InstallKeyboardHook();
  const double start = NowSeconds();
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  for (int i = 0; i < actions; ++i) {
    INPUT move{};
    move.type = INPUT_MOUSE;
    move.mi.dx = static_cast<LONG>((kSpeedPoints[i % 3][0] * 65536LL + width - 1) / width);
    move.mi.dy = static_cast<LONG>((kSpeedPoints[i % 3][1] * 65536LL + height - 1) / height);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &move, sizeof(INPUT));
    POINT landed;
    GetCursorPos(&landed);
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    INPUT click[2]{};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = swapped ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
    PumpPendingMessages();
  }
  const double rate = actions / (NowSeconds() - start);
  RemoveKeyboardHook();
  return rate;
}

int Main() {
  HWND target = ClickTarget();
  WaitSeconds(0.3);
  Win32Mouse systemMouse;
  Win32InputSession session(systemMouse);
  Win32Waiter waiter;
  struct NoBoxes : MessageBoxPort {
    void Show(std::string_view, std::string_view, MessageIcon) override {}
  } boxes;
  GuardedMouse mouse(systemMouse, session, waiter, boxes, SharedPlaybackState());
  Win32KeyboardHook hook;
  PrintTableHead();
  PrintCpuRows(kWin32Bench, 10, mouse, hook);
  PrintAccuracyRows(kWin32Bench, 200);
  PrintSpeedRows(
      5, [&] { return PlayerActionsPerSecond(kWin32Bench, mouse, hook, 1500); },
      [] { return BareActionsPerSecond(1500); });
  // Wine keeps a key's "up" answer for up to 50 ms: hence S 100 ms after Ctrl.
  const auto type = [](StopKeyPart part, bool down) { SendKey(part == StopKeyPart::kCtrl ? VK_CONTROL : 'S', !down); };
  PrintHotKeyRows(kWin32Bench, 10, type, mouse, hook);
  DestroyWindow(target);
  return 0;
}

}  // namespace
}  // namespace tarvelin

int wmain() { return tarvelin::Main(); }
