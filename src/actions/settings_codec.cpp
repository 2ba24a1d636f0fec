#include "actions/settings_codec.h"

#include <cstddef>

namespace tarvelin {

std::string EncodeActions(const std::vector<Action>& rows) { return JoinActions(rows, MySeparator12, MySeparator23); }

namespace {

// Only the first four fields are kept, so the scan of a piece stops there
// instead of walking through any surplus fields.
Action RowFromPiece(std::string_view piece) {
  Action row;
  std::string* fields[4] = {&row.x, &row.y, &row.wait, &row.kind};
  std::size_t start = 0;
  for (std::string* field : fields) {
    const std::size_t end = piece.find(MySeparator12, start);
    if (end == std::string_view::npos) {
      field->assign(piece.substr(start));
      break;  // a short row keeps its remaining fields empty
    }
    field->assign(piece.substr(start, end - start));
    start = end + MySeparator12.size();
  }
  return row;
}

// Calls f with every non-empty piece between row separators, left to right.
template <typename F>
void ForEachRowPiece(std::string_view value, F&& f) {
  std::size_t start = 0;
  while (start < value.size()) {
    std::size_t end = value.find(MySeparator23, start);
    if (end == std::string_view::npos) end = value.size();
    if (end > start) f(value.substr(start, end - start));
    start = end + MySeparator23.size();
  }
}

}  // namespace

std::vector<Action> DecodeActions(std::string_view value) {
  std::vector<Action> rows;
  // Count first so the vector grows once; a value made of nothing but
  // separators reserves nothing.
  std::size_t rowCount = 0;
  ForEachRowPiece(value, [&](std::string_view) { ++rowCount; });
  rows.reserve(rowCount);
  ForEachRowPiece(value, [&](std::string_view piece) { rows.push_back(RowFromPiece(piece)); });
  return rows;
}

}  // namespace tarvelin
