#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// Converts between UTF-8 and the system's ANSI code page; action files are
// stored in the latter.
using CodePageConversion = std::function<std::string(std::string_view)>;

inline constexpr std::string_view kActionFileLineEnd = "\r\n";
inline constexpr char kActionFileComma = ',';

// Steps of PushButton9_Click that fill one row from a line's fields.
inline constexpr int kLoadStepAppendRow = 128;
inline constexpr int kLoadStepSetY = 130;
inline constexpr int kLoadStepSetWait = 132;
inline constexpr int kLoadStepSetKind = 134;

// The load step that sets `field` of a new row.
int LoadStepOf(ActionField field);

// The file's text before conversion: X,Y,wait,kind CR LF per row, nothing
// quoted or escaped.
std::string ActionFileText(const std::vector<Action>& rows);

// The bytes to write: ActionFileText converted with toAnsi.
std::string EncodeActionFile(const std::vector<Action>& rows, const CodePageConversion& toAnsi);

struct ActionFileLine {
  std::size_t index;      // 0-based position among all lines, empty ones counted
  std::string_view text;  // never empty
};

// Splits at every CR LF pair; a lone CR or LF stays in its line. Empty lines
// are left out, since loading skips them. The views point into `text`.
std::vector<ActionFileLine> SplitActionFileLines(std::string_view text);

struct MissingField {
  std::size_t line;  // ActionFileLine::index of the short line
  std::size_t row;   // 0-based position in ParsedActionFile::rows
  int step;          // kLoadStepSetY, kLoadStepSetWait or kLoadStepSetKind
};

struct ParsedActionFile {
  std::vector<Action> rows;
  std::vector<MissingField> missing;  // in file order, then step order
};

// Whole-file convenience: converts with fromAnsi, then turns every non-empty
// line into a row. A short line still gives a row, its missing fields empty,
// and one MissingField per missing field.
ParsedActionFile ParseActionFile(std::string_view bytes, const CodePageConversion& fromAnsi);

}  // namespace tarvelin
