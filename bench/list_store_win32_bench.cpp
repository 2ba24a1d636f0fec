// Keeping a list of 1,000,000 rows stored on the Windows edition: one store
// (encode and the registry value written) against the encode alone, and what
// a command that changes such a list costs with the store coalesced behind
// it. Prints a small table of milliseconds, medians of a few runs.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "actions/form_settings.h"
#include "actions/list_keeper.h"
#include "actions/settings_codec.h"
#include "actions/store_timer_win32.h"
#include "base/message_loop_win32.h"
#include "bench_clock_win32.h"
#include "bench_support.h"
#include "shell/registry_settings_win32.h"

namespace tarvelin {
namespace {

constexpr wchar_t kBenchKey[] = L"Software\\Brennick\\TarvelinListStoreBench";

template <typename Setup, typename Body>
double MedianMs(int runs, Setup setup, Body body) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    setup();
    const double start = NowMilliseconds();
    body();
    ms.push_back(NowMilliseconds() - start);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int Run(std::size_t rowCount, int runs) {
  RegistrySettings settings(HKEY_CURRENT_USER, kBenchKey);
  const std::vector<Action> rows = RealisticRows(rowCount);
  ActionList list;
  list.Append(rows);

  std::string value;
  const double encode = MedianMs(
      runs, [] {}, [&] { value = EncodeActions(list.Rows()); });
  const double store = MedianMs(
      runs, [] {}, [&] { StoreActions(list, settings); });
  const bool stored = settings.ReadSetting(kSettingActions, "") == value;

  // The command a user runs: the file's rows appended, then one row added;
  // with the keeper watching, the store waits for the message loop.
  ActionList edited;
  const auto reset = [&] {
    edited.Clear();
    PumpPendingMessages();
  };
  const auto command = [&] {
    edited.Append(std::vector<Action>(rows));
    edited.Append(Action{"1", "2", "3", "Single Click"});
  };
  const double bare = MedianMs(runs, reset, command);
  Win32StoreTimer timer;
  double kept = 0;
  {
    ListKeeper keeper(edited, settings, timer);
    kept = MedianMs(
        runs,
        [&] {
          reset();
          keeper.StoreNow();
        },
        command);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
  if (!stored) {
    std::fprintf(stderr, "the stored list is not the list\n");
    return 1;
  }

  std::printf("%zu rows, value %.1f MB as UTF-16\n", rowCount, static_cast<double>(value.size()) * 2 / 1e6);
  std::printf("| what | median ms |\n|---|---|\n");
  std::printf("| encode alone | %.1f |\n", encode);
  std::printf("| store: encode + registry value written | %.1f |\n", store);
  std::printf("| load file's rows + add a row, no keeper | %.1f |\n", bare);
  std::printf("| load file's rows + add a row, keeper watching (store deferred) | %.1f |\n", kept);
  return 0;
}

}  // namespace
}  // namespace tarvelin

int wmain(int argc, wchar_t** argv) {
  // --smoke: a small list once, that the bench still runs.
  const bool smoke = argc > 1 && std::wcscmp(argv[1], L"--smoke") == 0;
  return tarvelin::Run(smoke ? 1000 : 1000000, smoke ? 1 : 5);
}
