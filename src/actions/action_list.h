#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/texts.h"

namespace tarvelin {

// Column captions of the list, in field order (the blanks are part of them).
inline constexpr std::string_view kColumnCaptions[4] = {"X Position", " Y Position", " Wait (seconds)", "Action"};
inline constexpr int kColumnWidthTwips = 1800;

// One row of the list: four texts kept exactly as given.
struct Action {
  std::string x;
  std::string y;
  std::string wait;
  std::string kind;

  bool operator==(const Action&) const = default;
};

enum class ActionField { kX = 0, kY = 1, kWait = 2, kKind = 3 };

const std::string& FieldOf(const Action& action, ActionField field);
std::string& FieldOf(Action& action, ActionField field);

// Every row's four fields in order, joined by `fieldSeparator`, and each row
// followed by `rowTerminator`; nothing is escaped.
std::string JoinActions(const std::vector<Action>& rows, std::string_view fieldSeparator,
                        std::string_view rowTerminator);

// Told of every change, so that a list control can be a pure view of the list.
class ActionListObserver {
 public:
  virtual ~ActionListObserver() = default;
  virtual void OnRowsInserted(std::size_t firstPosition, std::size_t count) = 0;
  virtual void OnRowsRemoved(std::size_t firstPosition, std::size_t count) = 0;
  virtual void OnRowChanged(std::size_t position) = 0;
  virtual void OnSelectionChanged() = 0;
};

// The ordered rows that playback runs. Positions count from 1. Operations on
// a position that does not exist throw std::out_of_range.
class ActionList {
 public:
  std::size_t Count() const { return rows_.size(); }
  bool Empty() const { return rows_.empty(); }
  const Action& Row(std::size_t position) const;
  const std::vector<Action>& Rows() const { return rows_; }

  void Append(Action action);
  void Append(std::vector<Action> actions);          // one notification for all
  void Insert(std::size_t position, Action action);  // position 1..Count()+1
  void SetField(std::size_t position, ActionField field, std::string text);
  void Remove(std::size_t position);
  void Clear();

  // At most one selected row; kept on the same row when rows move.
  std::optional<std::size_t> Selected() const { return selected_; }
  void Select(std::optional<std::size_t> position);

  void AddObserver(ActionListObserver* observer);
  void RemoveObserver(ActionListObserver* observer);

 private:
  void CheckPosition(std::size_t position) const;
  template <typename F>
  void Notify(F&& f);

  std::vector<Action> rows_;
  std::optional<std::size_t> selected_;
  std::vector<ActionListObserver*> observers_;
};

}  // namespace tarvelin
