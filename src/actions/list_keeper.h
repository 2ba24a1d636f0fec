#pragma once

#include <chrono>
#include <functional>

#include "actions/action_list.h"
#include "base/settings_store.h"

namespace tarvelin {

// A one-shot timer on the program's own thread.
class StoreTimer {
 public:
  virtual ~StoreTimer() = default;
  // Calls `due` once, `delay` from now, from the event loop; replaces any
  // call still to come.
  virtual void Start(std::chrono::milliseconds delay, std::function<void()> due) = 0;
  // The call still to come, if any, does not come.
  virtual void Stop() = 0;
};

// The shortest wait between a change and its store: the edits of one burst
// (a held Delete key, a file's rows) go out in one store.
inline constexpr std::chrono::milliseconds kListStoreDelay{200};

// Keeps "Actions" in step with the list: every change of rows is stored
// through the settings store soon after it, in the form of the close
// handler's store. Selection alone stores nothing.
class ListKeeper : private ActionListObserver {
 public:
  // How long one store took; steady_clock unless a test gives its own.
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  ListKeeper(ActionList& list, SettingsStore& settings, StoreTimer& timer, Clock clock = {});
  ~ListKeeper() override;
  ListKeeper(const ListKeeper&) = delete;
  ListKeeper& operator=(const ListKeeper&) = delete;

  // Stores the list at once, whether or not it changed (close).
  void StoreNow();
  // A change waits for its store.
  bool Pending() const { return pending_; }

 private:
  void OnRowsInserted(std::size_t, std::size_t) override { Changed(); }
  void OnRowsRemoved(std::size_t, std::size_t) override { Changed(); }
  void OnRowChanged(std::size_t) override { Changed(); }
  void OnSelectionChanged() override {}
  void Changed();
  void Store();

  ActionList& list_;
  SettingsStore& settings_;
  StoreTimer& timer_;
  Clock clock_;
  bool pending_ = false;
  std::chrono::steady_clock::duration lastStoreTook_{};
};

}  // namespace tarvelin
