/*
 * Tests ListKeeper, which watches an ActionList and, after any change to its rows, arms a
 * StoreTimer so that one store of the encoded list follows a burst of changes. FakeTimer stands in
 * for the event loop: Start arms it, Fire runs the due callback as the loop would, and delays
 * records each arming. Stores go to a settings fake, and one subclass of it can be made to refuse
 * writes. StoreNow, used at the close, writes at once.
 */
#include "actions/list_keeper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actions/settings_codec.h"
#include "fake_settings_store.h"

namespace tarvelin {
namespace {

using std::chrono::milliseconds;

class FakeTimer : public StoreTimer {
 public:
  void Start(milliseconds delay, std::function<void()> due) override {
    delays.push_back(delay);
    due_ = std::move(due);
  }
  void Stop() override { due_ = nullptr; }
  bool Armed() const { return static_cast<bool>(due_); }
  // The event loop comes round to it.
  void Fire() {
    ASSERT_TRUE(Armed());
    // The callback is moved out and cleared before it runs, so a Start made from inside it arms
    // the timer again instead of being wiped.
    auto due = std::move(due_);
    due_ = nullptr;
    due();
  }

  std::vector<milliseconds> delays;

 private:
  std::function<void()> due_;
};

// Settings on a disk that can be made to refuse writes (read-only, full).
class RefusingStore : public FakeSettingsStore {
 public:
  // A refused write changes nothing: neither the stored value nor the record of writes.
  bool refuse = false;
  void WriteSetting(std::string_view name, std::string_view value) override {
    if (!refuse) FakeSettingsStore::WriteSetting(name, value);
  }
};

const Action kA{"100", "200", "2", "Single Click"};
const Action kB{"300", "400", "0.5", "No Action"};

std::string Stored(FakeSettingsStore& settings) { return settings.ReadSetting("Actions", "<none>"); }

TEST(ListKeeper, EveryKindOfRowChangeIsStoredOnceTheTimerComes) {
  const std::vector<std::pair<const char*, std::function<void(ActionList&)>>> changes = {
      {"append", [](ActionList& l) { l.Append(kB); }},
      {"append many",
       [](ActionList& l) {
         l.Append(std::vector<Action>{kB, kB});
       }},
      {"insert", [](ActionList& l) { l.Insert(1, kB); }},
      {"edit a field", [](ActionList& l) { l.SetField(1, ActionField::kWait, "7"); }},
      {"remove", [](ActionList& l) { l.Remove(1); }},
      {"clear", [](ActionList& l) { l.Clear(); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    ActionList list;
    list.Append(kA);
    FakeSettingsStore settings;
    FakeTimer timer;
    ListKeeper keeper(list, settings, timer);
    change(list);
    EXPECT_TRUE(keeper.Pending());
    ASSERT_TRUE(timer.Armed());
    // A change only arms the timer; nothing is written until it fires.
    EXPECT_TRUE(settings.writes.empty()) << "stored inside the command";
    timer.Fire();
    EXPECT_EQ(Stored(settings), EncodeActions(list.Rows()));
    EXPECT_FALSE(keeper.Pending());
    ASSERT_EQ(timer.delays.size(), 1u);
    // One arming per change, with a delay of at most a second.
    EXPECT_LE(timer.delays[0], milliseconds(1000));
  }
}

TEST(ListKeeper, ABurstGoesOutInOneStoreOfTheLastStateAndALaterChangeIsNotSkipped) {
  ActionList list;
  FakeSettingsStore settings;
  FakeTimer timer;
  ListKeeper keeper(list, settings, timer);
  list.Append(kA);
  list.Append(kB);
  // Rows count from 1: [A, B], then Remove(1) leaves [B], and Insert(1, B) puts B after row 1,
  // giving [B, B].
  list.Remove(1);
  list.Insert(1, kB);
  EXPECT_EQ(timer.delays.size(), 1u) << "a burst arms the timer once";
  timer.Fire();
  ASSERT_EQ(settings.writes.size(), 1u);
  EXPECT_EQ(Stored(settings), EncodeActions({kB, kB}));

  list.Clear();
  ASSERT_TRUE(timer.Armed());
  timer.Fire();
  ASSERT_EQ(settings.writes.size(), 2u);
  // An emptied list is stored as an empty value, not skipped.
  EXPECT_EQ(settings.writes[1], (std::pair<std::string, std::string>{"Actions", ""}));
}

TEST(ListKeeper, SelectingAndReadingRowsStoreNothing) {
  // What a run does to the list: it reads rows; the view selects them.
  ActionList list;
  list.Append(std::vector<Action>{kA, kB});
  FakeSettingsStore settings;
  FakeTimer timer;
  ListKeeper keeper(list, settings, timer);
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 1; i <= list.Count(); ++i) {
      list.Select(i);
      EXPECT_FALSE(list.Row(i).x.empty());
    }
  }
  // Clearing the selection is not a change either.
  list.Select(std::nullopt);
  EXPECT_FALSE(timer.Armed());
  EXPECT_FALSE(keeper.Pending());
  EXPECT_TRUE(settings.writes.empty());
}

TEST(ListKeeper, AStoreThatFailsKeepsWhatWasStoredAndTheNextChangeOrTheCloseTriesAgain) {
  ActionList list;
  RefusingStore settings;
  FakeTimer timer;
  ListKeeper keeper(list, settings, timer);
  list.Append(kA);
  timer.Fire();
  const std::string before = Stored(settings);

  settings.refuse = true;
  list.Append(kB);
  timer.Fire();
  // The refused store leaves the earlier value in place.
  EXPECT_EQ(Stored(settings), before);

  settings.refuse = false;
  list.SetField(2, ActionField::kX, "301");
  ASSERT_TRUE(timer.Armed()) << "the next change stores again";
  timer.Fire();
  EXPECT_EQ(Stored(settings), EncodeActions(list.Rows()));

  settings.refuse = true;
  list.Remove(1);
  timer.Fire();
  settings.refuse = false;
  // StoreNow writes the current rows even though the timed store before it was refused.
  keeper.StoreNow();  // the close
  EXPECT_EQ(Stored(settings), EncodeActions(list.Rows()));
}

TEST(ListKeeper, TheCloseStoresAtOnceAndNoStoreComesAfterIt) {
  ActionList list;
  FakeSettingsStore settings;
  FakeTimer timer;
  ListKeeper keeper(list, settings, timer);
  // StoreNow writes even when no change is pending.
  keeper.StoreNow();  // also when nothing changed
  EXPECT_EQ(settings.writes.size(), 1u);
  list.Append(kA);
  keeper.StoreNow();
  // StoreNow disarms the pending timer, so no timed store follows the close.
  EXPECT_FALSE(timer.Armed());
  EXPECT_FALSE(keeper.Pending());
  ASSERT_EQ(settings.writes.size(), 2u);
  EXPECT_EQ(Stored(settings), EncodeActions({kA}));
}

TEST(ListKeeper, AfterASlowStoreTheNextWaitsAtLeastAsLong) {
  ActionList list;
  FakeSettingsStore settings;
  FakeTimer timer;
  std::chrono::steady_clock::time_point now{};
  bool storing = false;
  // Each reading of the clock during a store moves it on by 1.5 s, once.
  ListKeeper keeper(list, settings, timer, [&] {
    if (storing) now += milliseconds(1500);
    storing = !storing;
    return now;
  });
  list.Append(kA);
  EXPECT_EQ(timer.delays.back(), kListStoreDelay);
  timer.Fire();
  list.Append(kB);
  // After a store that took 1.5 s, the next delay is at least that long rather than
  // kListStoreDelay.
  EXPECT_GE(timer.delays.back(), milliseconds(1500));
  timer.Fire();
  EXPECT_EQ(Stored(settings), EncodeActions({kA, kB}));
}

TEST(ListKeeper, GoneItNeitherWatchesNorLeavesAStoreToCome) {
  ActionList list;
  FakeSettingsStore settings;
  FakeTimer timer;
  {
    ListKeeper keeper(list, settings, timer);
    list.Append(kA);
    ASSERT_TRUE(timer.Armed());
  }
  // Destroying the keeper stops its timer, and later changes no longer arm it.
  EXPECT_FALSE(timer.Armed());
  list.Append(kB);
  EXPECT_FALSE(timer.Armed());
  EXPECT_TRUE(settings.writes.empty());
}

}  // namespace
}  // namespace tarvelin
