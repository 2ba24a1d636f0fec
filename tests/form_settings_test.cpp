/*
 * Checks the settings helpers against a fake store: the stored wait is read back as raw text, an
 * action list survives a store-and-restore round trip, damaged stored lists still give rows, and a
 * random draw picks the home page. Each test builds its own FakeSettingsStore, and its writes
 * vector shows what was written.
 */
#include "actions/form_settings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fake_settings_store.h"

namespace tarvelin {
namespace {

TEST(FormSettings, TheWaitDefaultsToTwoAndAnyTextIsKept) {
  FakeSettingsStore settings;
  EXPECT_EQ(StoredWait(settings), "2");
  for (const char* text : {"0", "", "abc", "1,5", "  7  "}) {
    settings.values["Wait"] = text;
    EXPECT_EQ(StoredWait(settings), text);
  }
  // Reading the wait, including the default "2" when nothing is stored, never writes to the store.
  EXPECT_TRUE(settings.writes.empty());
}

TEST(FormSettings, ClosingStoresTheListAndTheNextStartRestoresIt) {
  // Beyond the 32,766 rows a 16-bit counter could carry.
  ActionList list;
  std::vector<Action> rows;
  // Rows alternate an empty third field with "0.5", so a round trip must keep empty fields as well
  // as filled ones.
  for (int i = 0; i < 40000; ++i) rows.push_back({std::to_string(i), "2", i % 2 ? "0.5" : "", "Single Click"});
  list.Append(rows);
  FakeSettingsStore settings;
  StoreActions(list, settings);
  ActionList restored;
  RestoreActions(restored, settings);
  EXPECT_EQ(restored.Rows(), rows);

  ActionList empty;
  StoreActions(empty, settings);
  // Each StoreActions call writes once under "Actions", and an empty list writes the empty string,
  // which restores to no rows.
  ASSERT_EQ(settings.writes.size(), 2u);
  EXPECT_EQ(settings.writes[1], (std::pair<std::string, std::string>{"Actions", ""}));
  ActionList none;
  RestoreActions(none, settings);
  EXPECT_TRUE(none.Empty());
}

TEST(FormSettings, DamagedStoredListsRestoreWhatTheyCan) {
  using namespace std::string_literals;
  FakeSettingsStore settings;
  const auto restore = [&](const std::string& value) {
    settings.values["Actions"] = value;
    ActionList list;
    RestoreActions(list, settings);
    return list.Rows();
  };

  // The fixed seed 7 makes the megabyte of noise the same on every run.
  std::mt19937 random(7);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  EXPECT_EQ(restore(noise).size(), 1u);  // no separator in it: one row

  std::string separators;
  std::size_t pairs = 0;
  for (; separators.size() < (1u << 20); ++pairs) separators += "||MySeparator23||||MySeparator12||";
  const auto rows = restore(separators);
  ASSERT_EQ(rows.size(), pairs);  // each "||MySeparator12||" piece is a row of empty fields
  EXPECT_EQ(rows.back(), (Action{"", "", "", ""}));

  // MySeparator12 separates fields and MySeparator23 ends a row, so "short" is padded to four
  // fields with empty ones and the NUL inside "b\0c" is kept.
  EXPECT_EQ(restore("a||MySeparator12||b\0c||MySeparator23||short||MySeparator23||"s),
            (std::vector<Action>{{"a", "b\0c"s, "", ""}, {"short", "", "", ""}}));
}

TEST(FormSettings, OneDrawInAHundredOpensTheHomePage) {
  struct Case {
    double draw;
    int n;
  };
  for (const Case& c :
       {Case{0.0, 1}, Case{0.06, 7}, Case{0.0699, 7}, Case{0.07, 8}, Case{0.059999, 6}, Case{0.999999, 100}}) {
    // The draw maps to the whole-percent number plus one, so 0.06 and 0.0699 both give 7, which is
    // the only number that opens the page.
    EXPECT_EQ(HomePageNumber(c.draw), c.n) << c.draw;
    EXPECT_EQ(HomePageOpens(c.draw), c.n == 7) << c.draw;
  }
  int opened = 0;
  // About 10,000 evenly spaced millisecond seeds; each draw must stay in [0, 1).
  for (std::uint32_t ms = 0; ms < 86400000u; ms += 8641) {
    const double draw = DrawSeededBy(ms);
    ASSERT_GE(draw, 0.0);
    ASSERT_LT(draw, 1.0);
    opened += HomePageOpens(draw);
  }
  // 10,000 starts spread over a day: about a hundred open the page.
  EXPECT_GT(opened, 50);
  EXPECT_LT(opened, 200);
}

}  // namespace
}  // namespace tarvelin
