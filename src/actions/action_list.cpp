/*
 * Holds the ordered rows that the list control shows, addressed by positions counted from 1, and
 * tells observers after each change. Each mutator first checks the position, then changes rows_,
 * then moves the one selected position so it stays on its row, and only then notifies. A shift of
 * the selected position is not reported; a selection change is reported only when the selection is
 * dropped or set through Select. Observers are raw pointers the list does not own.
 */
#include "actions/action_list.h"

#include <algorithm>
#include <stdexcept>

namespace tarvelin {

const std::string& FieldOf(const Action& action, ActionField field) {
  switch (field) {
    case ActionField::kX: return action.x;
    case ActionField::kY: return action.y;
    case ActionField::kWait: return action.wait;
    case ActionField::kKind: return action.kind;
  }
  // Reached only when the field holds a value outside the four enumerators, such as
  // static_cast<ActionField>(4).
  throw std::out_of_range("Subscript out of range");
}

std::string& FieldOf(Action& action, ActionField field) {
  // Reuses the const overload; casting the constness away is sound because the action passed in is
  // itself non-const.
  return const_cast<std::string&>(FieldOf(static_cast<const Action&>(action), field));
}

std::string JoinActions(const std::vector<Action>& rows, std::string_view fieldSeparator,
                        std::string_view rowTerminator) {
  // The exact size is summed first so one reserve suffices; e.g. fields "1", "2", "0.5", "x" with
  // separator "|" and terminator "\n" need 1+1+3+1+3+1 = 10 characters.
  std::size_t size = 0;
  for (const Action& row : rows) {
    size += row.x.size() + row.y.size() + row.wait.size() + row.kind.size() + 3 * fieldSeparator.size() +
            rowTerminator.size();
  }
  std::string text;
  text.reserve(size);
  for (const Action& row : rows) {
    text += row.x;
    text += fieldSeparator;
    text += row.y;
    text += fieldSeparator;
    text += row.wait;
    text += fieldSeparator;
    text += row.kind;
    text += rowTerminator;
  }
  return text;
}

template <typename F>
void ActionList::Notify(F&& f) {
  // Copy: an observer may detach itself while being told.
  const auto observers = observers_;
  for (ActionListObserver* o : observers) f(*o);
}

void ActionList::CheckPosition(std::size_t position) const {
  // Zero and anything past the end are rejected alike, so on an empty list every position throws.
  if (position < 1 || position > rows_.size()) throw std::out_of_range("Subscript out of range");
}

const Action& ActionList::Row(std::size_t position) const {
  CheckPosition(position);
  return rows_[position - 1];
}

void ActionList::Append(Action action) {
  rows_.push_back(std::move(action));
  // The new row's position is the new count: appending to three rows reports OnRowsInserted(4, 1).
  const std::size_t position = rows_.size();
  Notify([&](ActionListObserver& o) { o.OnRowsInserted(position, 1); });
}

void ActionList::Append(std::vector<Action> actions) {
  if (actions.empty()) return;
  const std::size_t first = rows_.size() + 1;
  const std::size_t count = actions.size();
  // Into an empty list the whole vector is moved in one go instead of row by row.
  if (rows_.empty()) {
    rows_ = std::move(actions);
  } else {
    rows_.insert(rows_.end(), std::make_move_iterator(actions.begin()), std::make_move_iterator(actions.end()));
  }
  Notify([&](ActionListObserver& o) { o.OnRowsInserted(first, count); });
}

void ActionList::Insert(std::size_t position, Action action) {
  // Count()+1 is accepted and means inserting after the last row.
  if (position < 1 || position > rows_.size() + 1) throw std::out_of_range("Subscript out of range");
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1), std::move(action));
  // A selection at or below the insert point shifts down by one so it stays on the same row, e.g.
  // selected 3, insert at 2 gives 4.
  if (selected_ && *selected_ >= position) ++*selected_;
  Notify([&](ActionListObserver& o) { o.OnRowsInserted(position, 1); });
}

void ActionList::SetField(std::size_t position, ActionField field, std::string text) {
  CheckPosition(position);
  FieldOf(rows_[position - 1], field) = std::move(text);
  Notify([&](ActionListObserver& o) { o.OnRowChanged(position); });
}

void ActionList::Remove(std::size_t position) {
  CheckPosition(position);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(position - 1));
  bool selectionMoved = false;
  if (selected_) {
    // Removing the selected row drops the selection; rows below the removed one shift up by one.
    if (*selected_ == position) {
      selected_.reset();
      selectionMoved = true;
    } else if (*selected_ > position) {
      --*selected_;
    }
  }
  Notify([&](ActionListObserver& o) { o.OnRowsRemoved(position, 1); });
  // Sent after the removal notice, so observers already see the shorter list.
  if (selectionMoved) Notify([](ActionListObserver& o) { o.OnSelectionChanged(); });
}

void ActionList::Clear() {
  const std::size_t count = rows_.size();
  const bool hadSelection = selected_.has_value();
  rows_.clear();
  selected_.reset();
  // Clearing an empty list sends no notice at all.
  if (count) Notify([&](ActionListObserver& o) { o.OnRowsRemoved(1, count); });
  if (hadSelection) Notify([](ActionListObserver& o) { o.OnSelectionChanged(); });
}

void ActionList::Select(std::optional<std::size_t> position) {
  if (position) CheckPosition(*position);
  // Runs after the check, so a bad position throws even if nothing would change; reselecting the
  // same row sends nothing.
  if (position == selected_) return;
  selected_ = position;
  Notify([](ActionListObserver& o) { o.OnSelectionChanged(); });
}

// Duplicates are not refused: an observer added twice is told twice, and RemoveObserver drops
// every copy.
void ActionList::AddObserver(ActionListObserver* observer) { observers_.push_back(observer); }

void ActionList::RemoveObserver(ActionListObserver* observer) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace tarvelin
