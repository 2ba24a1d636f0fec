// Saving and loading a list of 32,766 rows through the real commands: the
// file system, the ANSI code page and, while loading, the main window's list
// view attached to the list. Prints a small table of milliseconds.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/message_loop_win32.h"
#include "base/text_win32.h"
#include "bench_support.h"
#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "files/file_commands.h"
#include "files/file_io_win32.h"
#include "shell/main_window_win32.h"
#include "test_support.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

constexpr std::size_t kRows = 32766;
constexpr int kRuns = 15;

struct Stats {
  double min;
  double median;
  double max;
};

template <typename Setup, typename Body>
Stats Measure(Setup setup, Body body) {
  std::vector<double> ms;
  for (int run = 0; run < kRuns; ++run) {
    setup();
    const auto start = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return {ms.front(), ms[ms.size() / 2], ms.back()};
}

int Run() {
  const std::wstring path = TempPath() + L"\\tarvelin-files-bench.txt";

  ActionList list;
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  MainWindow form(QuietFormDeps(list, settings, boxes));
  if (!form.Create(GetModuleHandleW(nullptr))) {
    std::fprintf(stderr, "cannot create the main window\n");
    return 1;
  }
  form.Show();
  PumpPendingMessages();

  ScriptedDialog dialog;
  dialog.choice = Narrow(path);
  FileSystemWin32 files;
  FileCommandPorts ports{list, dialog, files, Utf8ToAnsi, AnsiToUtf8, boxes};
  const std::vector<Action> rows = RealisticRows(kRows);

  const Stats save = Measure(
      [&] {
        list.Clear();
        list.Append(std::vector<Action>(rows));
        PumpPendingMessages();
      },
      [&] { PushButton8_Click(ports); });
  // Loading includes the list view's repaint of the rows it shows.
  const Stats load = Measure(
      [&] {
        list.Clear();
        PumpPendingMessages();
      },
      [&] {
        PushButton9_Click(ports);
        UpdateWindow(form.ListView());
      });
  const bool same = list.Rows() == rows && boxes.shown.empty();
  const int shownItems = ListView_GetItemCount(form.ListView());

  std::printf("%-40s %8s %8s %8s\n", "32,766 rows, list view attached", "min ms", "median", "max");
  std::printf("%-40s %8.2f %8.2f %8.2f\n", "save (PushButton8_Click)", save.min, save.median, save.max);
  std::printf("%-40s %8.2f %8.2f %8.2f\n", "load into empty list (PushButton9_Click)", load.min, load.median, load.max);
  std::printf("rows after load: %zu, list view items: %d, round trip %s\n", list.Count(), shownItems,
              same ? "identical" : "DIFFERENT");
  DeleteFileW(path.c_str());
  return same ? 0 : 1;
}

}  // namespace
}  // namespace tarvelin

int wmain() { return tarvelin::Run(); }
