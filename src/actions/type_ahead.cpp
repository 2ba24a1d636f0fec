#include "actions/type_ahead.h"

namespace tarvelin {
namespace {

// Only ASCII letters are folded: other bytes of UTF-8 compare exactly, so a
// multi-byte character never matches half of another.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool Matches(std::string_view x, std::string_view typed, XMatch match) {
  if (x.size() < typed.size() || (match == XMatch::kWhole && x.size() != typed.size())) return false;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    if (Fold(x[i]) != Fold(typed[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::size_t> FindRowByX(const ActionList& list, std::string_view typed, XMatch match,
                                      std::size_t startPosition, bool wrap) {
  const std::size_t count = list.Count();
  // A start past the bottom row begins at the top when wrapping.
  std::size_t first = startPosition < 1 ? 1 : startPosition;
  if (first > count) {
    if (!wrap) return std::nullopt;
    first = 1;
  }
  for (std::size_t position = first; position <= count; ++position) {
    if (Matches(list.Row(position).x, typed, match)) return position;
  }
  if (wrap) {
    for (std::size_t position = 1; position < first; ++position) {
      if (Matches(list.Row(position).x, typed, match)) return position;
    }
  }
  return std::nullopt;
}

}  // namespace tarvelin
