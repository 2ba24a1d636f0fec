#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "actions/action_list.h"

namespace tarvelin {

enum class XMatch {
  kWhole,   // the X text is the typed text
  kPrefix,  // the X text begins with the typed text
};

// The list control's find-item request, which its type-ahead makes: the
// first row from `startPosition` down whose X text matches `typed`, ignoring
// the case of letters; with `wrap`, the search goes on from the top row up to
// the row before `startPosition`. Nothing when no row matches.
std::optional<std::size_t> FindRowByX(const ActionList& list, std::string_view typed, XMatch match,
                                      std::size_t startPosition, bool wrap);

}  // namespace tarvelin
