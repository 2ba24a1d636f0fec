/*
 * Turns the action list into comma-separated text with CR LF line ends, and parses such text back
 * into rows. For each field a short line lacks, it records the load step that would have set it.
 * Parsing converts from ANSI once, walks the lines twice through ForEachLine (first counting, then
 * filling) and splits each line with SplitFields.
 */
#include "files/action_file_codec.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "base/command_runner.h"

namespace tarvelin {

// Each field maps to the step that sets it; any other enum value throws the subscript error.
int LoadStepOf(ActionField field) {
  switch (field) {
    case ActionField::kX: return kLoadStepAppendRow;
    case ActionField::kY: return kLoadStepSetY;
    case ActionField::kWait: return kLoadStepSetWait;
    case ActionField::kKind: return kLoadStepSetKind;
  }
  throw std::out_of_range(std::string(kSubscriptOutOfRange));
}

std::string ActionFileText(const std::vector<Action>& rows) {
  return JoinActions(rows, std::string_view(&kActionFileComma, 1), kActionFileLineEnd);
}

std::string EncodeActionFile(const std::vector<Action>& rows, const CodePageConversion& toAnsi) {
  return toAnsi(ActionFileText(rows));
}

namespace {

// Calls f(index, line) for every non-empty line, splitting only at CR LF.
template <typename F>
void ForEachLine(std::string_view text, F&& f) {
  // index counts every line, empty ones too: "a\r\n\r\nb" calls f(0, "a") and f(2, "b"). A final
  // CR LF adds no line.
  std::size_t index = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kActionFileLineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) f(index, text.substr(start, end - start));
    ++index;
    start = end + kActionFileLineEnd.size();
  }
}

// Splits at commas into at most four fields; returns how many there are.
std::size_t SplitFields(std::string_view line, std::array<std::string_view, 4>& fields) {
  std::size_t count = 0;
  std::size_t start = 0;
  // Splitting stops at four fields, so "1,2,3,4,5" keeps 1, 2, 3 and 4 and drops 5.
  while (count < fields.size()) {
    const std::size_t end = line.find(kActionFileComma, start);
    if (end == std::string_view::npos) {
      fields[count++] = line.substr(start);
      break;
    }
    fields[count++] = line.substr(start, end - start);
    start = end + 1;
  }
  return count;
}

}  // namespace

std::vector<ActionFileLine> SplitActionFileLines(std::string_view text) {
  std::vector<ActionFileLine> lines;
  ForEachLine(text, [&](std::size_t index, std::string_view line) { lines.push_back({index, line}); });
  return lines;
}

ParsedActionFile ParseActionFile(std::string_view bytes, const CodePageConversion& fromAnsi) {
  ParsedActionFile parsed;
  // Empty bytes give no rows and skip the conversion.
  if (bytes.empty()) return parsed;
  const std::string text = fromAnsi(bytes);
  std::size_t lineCount = 0;
  // This first pass only counts lines, so the rows can be reserved once.
  ForEachLine(text, [&](std::size_t, std::string_view) { ++lineCount; });
  parsed.rows.reserve(lineCount);
  ForEachLine(text, [&](std::size_t index, std::string_view line) {
    std::array<std::string_view, 4> fields;
    const std::size_t count = SplitFields(line, fields);
    Action& row = parsed.rows.emplace_back();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const auto field = static_cast<ActionField>(f);
      // SplitFields always returns at least one field, so X is never reported missing.
      if (f < count) {
        FieldOf(row, field).assign(fields[f]);
      } else {
        parsed.missing.push_back({index, parsed.rows.size() - 1, LoadStepOf(field)});
      }
    }
  });
  return parsed;
}

}  // namespace tarvelin
