#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// Names and separators of the stored list ("Actions" setting).
inline constexpr std::string_view kActionsSetting = "Actions";
inline constexpr std::string_view kFieldSeparator = "||MySeparator12||";
inline constexpr std::string_view kRowSeparator = "||MySeparator23||";

// Every row becomes its four fields joined by kFieldSeparator and followed by
// kRowSeparator; an empty list is the empty string.
std::string EncodeActions(const std::vector<Action>& rows);

// Splits at every kRowSeparator, skips empty pieces, and takes each piece's
// first four kFieldSeparator-delimited fields. A piece with fewer than four
// fields still becomes a row, its missing fields empty. Linear in the input.
std::vector<Action> DecodeActions(std::string_view value);

}  // namespace tarvelin
