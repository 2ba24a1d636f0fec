// Keeping a list of 1,000,000 rows stored on the Linux edition: one store
// (encode and the settings file replaced) against the encode alone, and what
// a command that changes such a list costs with the store coalesced behind
// it. Prints a small table of milliseconds, medians of a few runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "actions/form_settings.h"
#include "actions/list_keeper.h"
#include "actions/settings_codec.h"
#include "actions/store_timer_qt.h"
#include "bench_support.h"
#include "linux/qsettings_store.h"

namespace tarvelin {
namespace {

template <typename Setup, typename Body>
double MedianMs(int runs, Setup setup, Body body) {
  std::vector<double> ms;
  for (int run = 0; run < runs; ++run) {
    setup();
    QElapsedTimer clock;
    clock.start();
    body();
    ms.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

int Run(std::size_t rowCount, int runs) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  QSettingsStore settings(file);
  settings.WriteSetting(kSettingWait, "2");
  const std::vector<Action> rows = RealisticRows(rowCount);
  ActionList list;
  list.Append(rows);

  std::string value;
  const double encode = MedianMs(
      runs, [] {}, [&] { value = EncodeActions(list.Rows()); });
  const double store = MedianMs(
      runs, [] {}, [&] { StoreActions(list, settings); });
  if (QSettingsStore(file).ReadSetting(kSettingActions, "") != value) {
    std::fprintf(stderr, "the stored list is not the list\n");
    return 1;
  }
  const double fileMb = static_cast<double>(QFileInfo(file).size()) / 1e6;

  // The command a user runs: the file's rows appended, then one row added;
  // with the keeper watching, the store waits for the event loop.
  ActionList edited;
  const auto reset = [&] {
    edited.Clear();
    QCoreApplication::processEvents();
  };
  const auto command = [&] {
    edited.Append(std::vector<Action>(rows));
    edited.Append(Action{"1", "2", "3", "Single Click"});
  };
  const double bare = MedianMs(runs, reset, command);
  QtStoreTimer timer;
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

  std::printf("%zu rows, settings file %.1f MB\n", rowCount, fileMb);
  std::printf("| what | median ms |\n|---|---|\n");
  std::printf("| encode alone | %.1f |\n", encode);
  std::printf("| store: encode + settings file replaced | %.1f |\n", store);
  std::printf("| load file's rows + add a row, no keeper | %.1f |\n", bare);
  std::printf("| load file's rows + add a row, keeper watching (store deferred) | %.1f |\n", kept);
  return 0;
}

}  // namespace
}  // namespace tarvelin

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // --smoke: a small list once, that the bench still runs.
  const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
  return tarvelin::Run(smoke ? 1000 : 1000000, smoke ? 1 : 5);
}
