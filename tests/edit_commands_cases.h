#pragma once

#include <optional>
#include <string>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// What the editing commands do to each list state, shared by the handlers'
// own tests and those of every front end that wires them. A new row's X
// caption is "N"; the list's rows are "1", "2", ... by their X text.
enum class EditCommand { kAdd, kInsert, kRemove, kClear, kDelete, kOtherKey, kSamples };

struct EditState {
  int rows;
  std::optional<std::size_t> selected;
};

struct EditCase {
  const char* what;
  EditState state;
  EditCommand command;
  std::string rows;    // as Describe gives them
  std::string report;  // the one box expected, or none
};

// Rows by their X text, the selected one in brackets: "1 [2] 3".
inline std::string Describe(const ActionList& list) {
  std::string out;
  for (std::size_t i = 1; i <= list.Count(); ++i) {
    if (!out.empty()) out += ' ';
    const bool selected = list.Selected() == i;
    out += (selected ? "[" : "") + list.Row(i).x + (selected ? "]" : "");
  }
  return out;
}

inline void Fill(ActionList& list, int count, std::optional<std::size_t> selected) {
  for (int i = 1; i <= count; ++i) list.Append(Action{std::to_string(i), "y", "1", "No Action"});
  list.Select(selected);
}

inline const std::vector<EditCase>& EditCases() {
  static const EditState kEmpty{0, {}}, kOne{1, {}}, kFiveThird{5, 3}, kFiveNone{5, {}};
  static const std::string noSelectionReport =
      "Object variable or With block variable not set\r\nin Tarvelin.Form1.PushButton3_Click at line 102\r\r"
      "Please email screenshot of this message to support@tarvelin.app";
  using C = EditCommand;
  static const std::vector<EditCase> cases = {
      {"add to empty", kEmpty, C::kAdd, "N", ""},
      {"insert into empty", kEmpty, C::kInsert, "", ""},
      {"remove from empty", kEmpty, C::kRemove, "", ""},
      {"clear empty", kEmpty, C::kClear, "", ""},
      {"delete in empty", kEmpty, C::kDelete, "", ""},
      {"samples into empty", kEmpty, C::kSamples, "0 1200 1600", ""},
      {"add to one", kOne, C::kAdd, "1 N", ""},
      {"insert, nothing selected", kOne, C::kInsert, "1", ""},
      {"remove, nothing selected", kOne, C::kRemove, "1", noSelectionReport},
      {"clear one", kOne, C::kClear, "", ""},
      {"delete, nothing selected", kOne, C::kDelete, "1", ""},
      {"add to five", kFiveThird, C::kAdd, "1 2 [3] 4 5 N", ""},
      {"insert above row 3", kFiveThird, C::kInsert, "1 2 N [3] 4 5", ""},
      {"remove row 3", kFiveThird, C::kRemove, "1 2 4 5", ""},
      {"clear five", kFiveThird, C::kClear, "", ""},
      {"delete row 3", kFiveThird, C::kDelete, "1 2 4 5", ""},
      {"another key", kFiveThird, C::kOtherKey, "1 2 [3] 4 5", ""},
      {"samples after five", kFiveThird, C::kSamples, "1 2 [3] 4 5 0 1200 1600", ""},
      {"insert into five, nothing selected", kFiveNone, C::kInsert, "1 2 3 4 5", ""},
      {"remove from five, nothing selected", kFiveNone, C::kRemove, "1 2 3 4 5", noSelectionReport},
      {"delete in five, nothing selected", kFiveNone, C::kDelete, "1 2 3 4 5", ""},
  };
  return cases;
}

}  // namespace tarvelin
