// Decodes arbitrary stored values, and round-trips lists built from the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "actions/settings_codec.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  const std::string_view value(reinterpret_cast<const char*>(data), size);

  std::size_t textSize = 0;
  for (const Action& row : DecodeActions(value)) {
    for (const std::string* field : {&row.x, &row.y, &row.wait, &row.kind}) {
      Check(!Contains(*field, MySeparator12) && !Contains(*field, MySeparator23));
      textSize += field->size();
    }
  }
  Check(textSize <= size);

  // A field free of '|' and 'M' cannot hold or complete a separator. (Without
  // the 'M' rule a field "MySeparator23" between two field separators forms a
  // row separator with their bars.) Such a list must come back unchanged.
  std::vector<Action> rows;
  std::string field;
  Action row;
  int column = 0;
  for (const char c : value) {
    if (c == '\n') {
      FieldOf(row, static_cast<ActionField>(column)) = field;
      field.clear();
      if (++column == 4) {
        rows.push_back(row);
        row = {};
        column = 0;
      }
    } else {
      field.push_back(c == '|' ? '!' : c == 'M' ? 'm' : c);
    }
  }
  const std::string encoded = EncodeActions(rows);
  const std::vector<Action> decoded = DecodeActions(encoded);
  Check(decoded == rows);
  Check(EncodeActions(decoded) == encoded);
  return 0;
}
