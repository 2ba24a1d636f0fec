#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// The separators of the stored list's value: one
// between the fields of a row, one after every row. Matched case-sensitively.
inline constexpr std::string_view MySeparator12 = "||MySeparator12||";
inline constexpr std::string_view MySeparator23 = "||MySeparator23||";

// Every row becomes its four fields joined by MySeparator12 and followed by
// MySeparator23; an empty list is the empty string.
std::string EncodeActions(const std::vector<Action>& rows);

// Splits at every MySeparator23, skips empty pieces, and takes each piece's
// first four MySeparator12-delimited fields. A piece with fewer than four
// fields still becomes a row, its missing fields empty. Linear in the input.
std::vector<Action> DecodeActions(std::string_view value);

}  // namespace tarvelin
