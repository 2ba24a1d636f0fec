// Start-up and close of Form1 with an empty and a full stored list, under the
// real registry store. Run by hand under Wine:
//   tools/wine-exec build/windows/main_window_win32_bench.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "actions/action_list.h"
#include "actions/settings_codec.h"
#include "base/message_loop_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
#include "shell/main_window_win32.h"
#include "shell/registry_settings_win32.h"

namespace {

using namespace tarvelin;

constexpr int kRuns = 9;
constexpr std::size_t kFullList = 32766;

// The registry store, noting when "Actions" has been written.
struct TimedSettings : RegistrySettings {
  double actionsWritten = 0;
  void WriteSetting(std::string_view name, std::string_view value) override {
    RegistrySettings::WriteSetting(name, value);
    if (name == kSettingActions) actionsWritten = NowMilliseconds();
  }
};

struct Timing {
  double shown = 0;    // Form_Load's first step to ShowWindow done
  double painted = 0;  // ... to the first paint done (UpdateWindow)
  double stored = 0;   // WM_CLOSE to "Actions" written
  double closed = 0;   // WM_CLOSE to the point where the process would end
};

Timing OneRun(std::size_t rows, bool readAhead) {
  TimedSettings settings;
  std::vector<Action> stored;
  for (std::size_t i = 0; i < rows; ++i) {
    stored.push_back({std::to_string(100 + i % 1800), std::to_string(200 + i % 1000), i % 3 ? "2" : "0.5",
                      i % 2 ? "Single Click" : "Double Click"});
  }
  const std::string value = EncodeActions(stored);
  settings.WriteSetting("Actions", value);
  settings.WriteSetting("Wait", "2");
  PumpPendingMessages();

  ActionList list;
  Timing timing{};
  double closeStart = 0;
  MainWindowDeps deps(list, settings);
  deps.homePageDraw = [] { return 0.5; };
  deps.endProgram = [&] { timing.closed = NowMilliseconds() - closeStart; };
  deps.prefetchStoredList = readAhead;
  MainWindow form(std::move(deps));
  const double start = NowMilliseconds();
  form.Create(GetModuleHandleW(nullptr));
  ShowWindow(form.Hwnd(), SW_SHOWNORMAL);
  timing.shown = NowMilliseconds() - start;
  UpdateWindow(form.Hwnd());
  timing.painted = NowMilliseconds() - start;
  if (list.Count() != rows) std::printf("restored %zu rows of %zu\n", list.Count(), rows);
  PumpPendingMessages();

  closeStart = NowMilliseconds();
  SendMessageW(form.Hwnd(), WM_CLOSE, 0, 0);
  timing.stored = settings.actionsWritten - closeStart;
  if (settings.ReadSetting("Actions", "") != value) std::printf("stored list differs\n");
  return timing;
}

}  // namespace

int wmain() {
  std::printf("median of %d runs, ms         shown  painted  close:stored  close:done\n", kRuns);
  struct Case {
    const char* name;
    std::size_t rows;
    bool readAhead;
  };
  const Case cases[] = {
      {"empty list", 0, true},
      {"32,766 rows, read ahead", kFullList, true},
      {"32,766 rows, read in step 12", kFullList, false},
  };
  double shown[3] = {}, painted[3] = {};
  int index = 0;
  for (const Case& c : cases) {
    std::vector<double> s, p, st, cl;
    for (int run = 0; run < kRuns; ++run) {
      const Timing t = OneRun(c.rows, c.readAhead);
      s.push_back(t.shown);
      p.push_back(t.painted);
      st.push_back(t.stored);
      cl.push_back(t.closed);
    }
    shown[index] = Median(s);
    painted[index] = Median(p);
    std::printf("%-30s %7.2f  %7.2f  %12.2f  %10.2f\n", c.name, shown[index], painted[index], Median(st), Median(cl));
    ++index;
  }
  std::printf("start-up ratio, 32,766 rows read ahead / empty: shown %.2f, painted %.2f\n", shown[1] / shown[0],
              painted[1] / painted[0]);
  return 0;
}
