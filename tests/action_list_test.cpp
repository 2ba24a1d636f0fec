/*
 * Checks ActionList. Positions count from one, and any position outside the list throws
 * std::out_of_range. The selection follows its row through inserts and removals, and registered
 * observers hear one event per change, in order.
 */
#include "actions/action_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tarvelin {
namespace {

// The rows differ only in X, so Xs can read the whole list back in order and a test compares it in
// one line.
Action Row(std::string x) { return Action{std::move(x), "0", "1", std::string(kNoAction)}; }

std::vector<std::string> Xs(const ActionList& list) {
  std::vector<std::string> xs;
  for (const Action& a : list.Rows()) xs.push_back(a.x);
  return xs;
}

// Each callback becomes a short string holding its kind and arguments, so one vector comparison
// checks both the order and the values of every event.
class RecordingObserver : public ActionListObserver {
 public:
  std::vector<std::string> events;
  void OnRowsInserted(std::size_t first, std::size_t count) override {
    events.push_back("ins " + std::to_string(first) + "+" + std::to_string(count));
  }
  void OnRowsRemoved(std::size_t first, std::size_t count) override {
    events.push_back("rem " + std::to_string(first) + "+" + std::to_string(count));
  }
  void OnRowChanged(std::size_t position) override { events.push_back("chg " + std::to_string(position)); }
  void OnSelectionChanged() override { events.push_back("sel"); }
};

TEST(ActionList, PositionsCountFromOneAndOutOfRangeThrows) {
  ActionList list;
  EXPECT_THROW(list.Row(1), std::out_of_range);
  list.Append(Row("a"));
  list.Append(Row("b"));
  EXPECT_EQ(list.Row(1).x, "a");
  EXPECT_EQ(list.Row(2).x, "b");
  EXPECT_THROW(list.Row(0), std::out_of_range);
  EXPECT_THROW(list.Row(3), std::out_of_range);
  EXPECT_THROW(list.Remove(3), std::out_of_range);
  EXPECT_THROW(list.Insert(4, Row("c")), std::out_of_range);
  EXPECT_THROW(list.Select(3), std::out_of_range);
}

// Each insert goes at the selected position and pushes the selected row down, and the selection
// moves with it. The three new rows therefore land in order above "2", and the selection ends at
// 5.
TEST(ActionList, InsertsAboveKeepTheSelectionOnItsRow) {
  ActionList list;
  for (const char* x : {"1", "2", "3", "4"}) list.Append(Row(x));
  list.Select(2);
  for (const char* x : {"n1", "n2", "n3"}) list.Insert(*list.Selected(), Row(x));
  EXPECT_EQ(Xs(list), (std::vector<std::string>{"1", "n1", "n2", "n3", "2", "3", "4"}));
  EXPECT_EQ(list.Selected(), 5u);
}

// Removing a row above the selection shifts the selection up by one place. Removing the selected
// row leaves nothing selected, and so does Clear.
TEST(ActionList, RemovingMovesOrDropsTheSelection) {
  ActionList list;
  for (const char* x : {"1", "2", "3"}) list.Append(Row(x));
  list.Select(3);
  list.Remove(1);
  EXPECT_EQ(list.Selected(), 2u);
  list.Remove(2);
  EXPECT_EQ(list.Selected(), std::nullopt);
  EXPECT_EQ(Xs(list), std::vector<std::string>{"2"});
  list.Select(1);
  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Selected(), std::nullopt);
}

// Removal works by position, not by matching values, so one of two equal rows stays.
TEST(ActionList, EqualRowsStayTwoRows) {
  ActionList list;
  list.Append(Row("5"));
  list.Append(Row("5"));
  list.Remove(1);
  EXPECT_EQ(list.Count(), 1u);
}

// Appending a vector gives one insert event for both rows at their first position. Removing the
// selected row reports the removal and then a selection change. Clear then reports one removal of
// all three rows and no selection event, since nothing was selected. After RemoveObserver, nothing
// more is heard.
TEST(ActionList, ObserversHearEveryChange) {
  ActionList list;
  RecordingObserver observer;
  list.AddObserver(&observer);
  list.Append(Row("a"));
  list.Append(std::vector<Action>{Row("b"), Row("c")});
  list.Insert(1, Row("d"));
  list.SetField(2, ActionField::kWait, "7");
  list.Select(2);
  list.Remove(2);
  list.Clear();
  list.RemoveObserver(&observer);
  list.Append(Row("e"));
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{"ins 1+1", "ins 2+2", "ins 1+1", "chg 2", "sel", "rem 2+1", "sel", "rem 1+3"}));
  EXPECT_EQ(list.Row(1).x, "e");
}

}  // namespace
}  // namespace tarvelin
