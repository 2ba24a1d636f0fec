#pragma once

#include <string_view>

namespace tarvelin {

// The three kinds of action, held in a row as these exact texts.
inline constexpr std::string_view kNoAction = "No Action";
inline constexpr std::string_view kSingleClick = "Single Click";
inline constexpr std::string_view kDoubleClick = "Double Click";

// What the wait field holds before the stored "Wait" is put in.
inline constexpr std::string_view kInitialWaitText = "0";

// Texts the user sees in message boxes besides the help and the error report.
inline constexpr std::string_view kMustBeNumericEntry = "Must be numeric entry.";
inline constexpr std::string_view kNoItemsInTheList = "No items in the list.";

}  // namespace tarvelin
