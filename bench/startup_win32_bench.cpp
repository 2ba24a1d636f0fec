// The whole program's start-up, from CreateProcess to the main window shown,
// with an empty stored list and with 32,766 stored rows, measured side by
// side in one run (the splash turned off). Run by hand under Wine:
//   tools/wine-exec build/windows/startup_win32_bench.exe
// It writes the settings of the prefix it runs in: use a throwaway prefix.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/settings_codec.h"
#include "base/program_folder_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
#include "shell/main_window_win32.h"
#include "shell/registry_settings_win32.h"

namespace {

using namespace tarvelin;

constexpr int kRuns = 7;
constexpr std::size_t kFullList = 32766;

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisibleForm1(HWND hwnd, LPARAM lParam) {
  auto& search = *reinterpret_cast<Search*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (pid == search.processId && std::wstring(className) == kMainWindowClass && IsWindowVisible(hwnd)) {
    search.found = hwnd;
    return FALSE;
  }
  return TRUE;
}

// Milliseconds from CreateProcess to Form1 visible; -1 when it never shows.
double StartOnce(const std::wstring& exe) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  std::wstring commandLine = L"\"" + exe + L"\"";
  const double start = NowMilliseconds();
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  double shown = -1;
  Search search{process.dwProcessId, nullptr};
  while (NowMilliseconds() - start < 30000) {
    EnumWindows(FindVisibleForm1, reinterpret_cast<LPARAM>(&search));
    if (search.found) {
      shown = NowMilliseconds() - start;
      break;
    }
    Sleep(1);
  }
  if (search.found) PostMessageW(search.found, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return shown;
}

}  // namespace

int wmain() {
  const std::wstring exe = ProgramFolder() + L"\\tarvelin.exe";
  RegistrySettings settings;
  std::vector<Action> rows;
  for (std::size_t i = 0; i < kFullList; ++i) {
    rows.push_back({std::to_string(100 + i % 1800), std::to_string(200 + i % 1000), i % 3 ? "2" : "0.5",
                    std::string(i % 2 ? kSingleClick : kNoAction)});
  }
  const std::string full = EncodeActions(rows);
  settings.WriteSetting(kSettingShowAgain, "1");
  settings.WriteSetting(kSettingWait, "2");

  std::vector<double> empty;
  std::vector<double> loaded;
  StartOnce(exe);  // the first start pays for loading Wine's libraries
  for (int run = 0; run < kRuns; ++run) {
    settings.WriteSetting(kSettingActions, "");
    empty.push_back(StartOnce(exe));
    settings.WriteSetting(kSettingActions, full);
    loaded.push_back(StartOnce(exe));
  }
  settings.WriteSetting(kSettingActions, "");
  if (std::count(empty.begin(), empty.end(), -1.0) || std::count(loaded.begin(), loaded.end(), -1.0)) {
    std::printf("the main window did not show\n");
    return 1;
  }
  std::printf("process start to main window shown, median of %d, ms\n", kRuns);
  std::printf("empty list            %8.1f\n", Median(empty));
  std::printf("32,766 stored rows    %8.1f\n", Median(loaded));
  std::printf("ratio                 %8.2f\n", Median(loaded) / Median(empty));
  return 0;
}
