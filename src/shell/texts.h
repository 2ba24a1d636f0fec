#pragma once

#include <string_view>

namespace tarvelin {

// Texts the user sees in message boxes besides the help and the error report.
inline constexpr std::string_view kMustBeNumericEntry = "Must be numeric entry.";
inline constexpr std::string_view kNoItemsInTheList = "No items in the list.";

}  // namespace tarvelin
