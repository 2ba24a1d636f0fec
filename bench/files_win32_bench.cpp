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

#include "files/file_commands.h"
#include "files/file_io_win32.h"
#include "shell/main_window_win32.h"
#include "shell/message_loop_win32.h"
#include "shell/text_win32.h"

namespace tarvelin {
namespace {

constexpr std::size_t kRows = 32766;
constexpr int kRuns = 15;

class ScriptedDialog : public FileDialogPort {
 public:
  std::string choice;
  void SetFileName(std::string_view) override {}
  void SetDialogTitle(std::string_view) override {}
  void SetFilter(std::string_view) override {}
  std::string ShowSave() override { return choice; }
  std::string ShowOpen() override { return choice; }
};

class CountingBoxes : public MessageBoxPort {
 public:
  int shown = 0;
  void Show(std::string_view, std::string_view, MessageIcon) override { ++shown; }
};

class MemorySettings : public SettingsStore {
 public:
  std::string ReadSetting(std::string_view, std::string_view defaultValue) override {
    return std::string(defaultValue);
  }
  void WriteSetting(std::string_view, std::string_view) override {}
};

std::vector<Action> RealisticRows(std::size_t count) {
  static constexpr std::string_view kWaits[] = {"2", "0.5", "1", "10", "0.25"};
  static constexpr std::string_view kKinds[] = {kSingleClick, kNoAction, kDoubleClick};
  std::vector<Action> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({std::to_string((i * 37) % 1920), std::to_string((i * 53) % 1080), std::string(kWaits[i % 5]),
                    std::string(kKinds[i % 3])});
  }
  return rows;
}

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
  wchar_t base[MAX_PATH];
  GetTempPathW(MAX_PATH, base);
  const std::wstring path = std::wstring(base) + L"tarvelin-files-bench.txt";

  ActionList list;
  MemorySettings settings;
  CountingBoxes boxes;
  MainWindowDeps deps{list, settings};
  deps.boxes = &boxes;
  deps.homePageDraw = [] { return 0.5; };
  deps.endProgram = [] {};
  MainWindow form(std::move(deps));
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
  const bool same = list.Rows() == rows && boxes.shown == 0;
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
