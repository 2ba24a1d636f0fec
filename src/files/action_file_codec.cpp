#include "files/action_file_codec.h"

#include <stdexcept>

#include "shell/command_runner.h"

namespace tarvelin {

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
  std::size_t size = 0;
  for (const Action& row : rows) {
    size += row.x.size() + row.y.size() + row.wait.size() + row.kind.size() + 3 + kActionFileLineEnd.size();
  }
  std::string text;
  text.reserve(size);
  for (const Action& row : rows) {
    text += row.x;
    text += kActionFileComma;
    text += row.y;
    text += kActionFileComma;
    text += row.wait;
    text += kActionFileComma;
    text += row.kind;
    text += kActionFileLineEnd;
  }
  return text;
}

std::string EncodeActionFile(const std::vector<Action>& rows, const CodePageConversion& toAnsi) {
  return toAnsi(ActionFileText(rows));
}

std::vector<ActionFileLine> SplitActionFileLines(std::string_view text) {
  std::vector<ActionFileLine> lines;
  std::size_t index = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(kActionFileLineEnd, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) lines.push_back({index, text.substr(start, end - start)});
    ++index;
    start = end + kActionFileLineEnd.size();
  }
  return lines;
}

std::vector<std::string_view> SplitActionFields(std::string_view line) {
  std::vector<std::string_view> fields;
  fields.reserve(4);
  std::size_t start = 0;
  while (fields.size() < 4) {
    const std::size_t end = line.find(kActionFileComma, start);
    if (end == std::string_view::npos) {
      fields.push_back(line.substr(start));
      break;
    }
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::string_view FieldAt(const std::vector<std::string_view>& fields, std::size_t index) {
  if (index >= fields.size()) throw std::out_of_range(std::string(kSubscriptOutOfRange));
  return fields[index];
}

ParsedActionFile ParseActionFile(std::string_view bytes, const CodePageConversion& fromAnsi) {
  ParsedActionFile parsed;
  if (bytes.empty()) return parsed;
  const std::string text = fromAnsi(bytes);
  const std::vector<ActionFileLine> lines = SplitActionFileLines(text);
  parsed.rows.reserve(lines.size());
  for (const ActionFileLine& line : lines) {
    const std::vector<std::string_view> fields = SplitActionFields(line.text);
    Action& row = parsed.rows.emplace_back();
    for (int f = 0; f < 4; ++f) {
      const auto field = static_cast<ActionField>(f);
      if (static_cast<std::size_t>(f) < fields.size()) {
        FieldOf(row, field).assign(fields[f]);
      } else {
        parsed.missing.push_back({line.index, parsed.rows.size() - 1, LoadStepOf(field)});
      }
    }
  }
  return parsed;
}

}  // namespace tarvelin
