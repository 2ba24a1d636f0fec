#include "actions/list_keeper.h"

#include <algorithm>

#include "actions/form_settings.h"

namespace tarvelin {

ListKeeper::ListKeeper(ActionList& list, SettingsStore& settings, StoreTimer& timer, Clock clock)
    : list_(list), settings_(settings), timer_(timer), clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
  list_.AddObserver(this);
}

ListKeeper::~ListKeeper() {
  list_.RemoveObserver(this);
  timer_.Stop();
}

void ListKeeper::Changed() {
  // Later changes ride on the store already due: it encodes the list as it
  // is then, so none is skipped.
  if (pending_) return;
  pending_ = true;
  // A long list's store holds up the window while it runs; waiting at least
  // as long again between stores leaves it responsive half the time while
  // the user edits on.
  const auto took = std::chrono::ceil<std::chrono::milliseconds>(lastStoreTook_);
  timer_.Start(std::max(kListStoreDelay, took), [this] { Store(); });
}

void ListKeeper::StoreNow() {
  timer_.Stop();
  Store();
}

void ListKeeper::Store() {
  pending_ = false;
  const auto began = clock_();
  // A store that fails (a full disk, a read-only home) leaves the value
  // stored before in place; the next change or the close stores again.
  try {
    StoreActions(list_, settings_);
  } catch (...) {
    // Out of memory for the encoded list: the next change tries again.
  }
  lastStoreTook_ = clock_() - began;
}

}  // namespace tarvelin
