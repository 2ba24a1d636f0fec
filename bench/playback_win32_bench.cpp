// Playback under Windows (or Wine): each figure is measured side by side with
// its baseline in the same run and printed as a table.
//   CPU      one row, wait 1 s, a 10 s run: CPU share of one core, against the
//            busy wait that polls the time of day and yields without sleeping
//   accuracy 200 waits of 20 ms: overshoot, against the same busy wait
//   speed    rows with wait 0 and single clicks: actions per second, against a
//            bare loop making the same Windows calls
//   hot key  Ctrl+S by SendInput to the end of a run whose waits are 0
#include <windows.h>

#include <cstdio>

#include "base/message_loop_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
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
  for (int i = 0; i < actions; ++i) {
    SetCursorPos(kSpeedPoints[i % 3][0], kSpeedPoints[i % 3][1]);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &input, sizeof(INPUT));
    input.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof(INPUT));
    PumpPendingMessages();
  }
  const double rate = actions / (NowSeconds() - start);
  RemoveKeyboardHook();
  return rate;
}

int Main() {
  HWND target = ClickTarget();
  WaitSeconds(0.3);
  Win32Mouse mouse;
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
