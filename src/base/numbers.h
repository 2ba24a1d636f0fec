#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvelin {

// The user's regional settings that matter for reading a number. An empty
// separator never matches.
struct NumberFormat {
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
};

// Accepted: blanks (spaces, tabs) around; one leading + or -; digits, with
// group separators anywhere after the first digit of the integer part (group
// sizes are not checked, so under "." / "," "1,5" reads as 15 and under
// "," / "." "1.5" reads as 15); an optional fraction after the decimal
// separator; an optional exponent e/E with optional sign and digits. At least
// one digit before the exponent. Anything else, NaN and infinity texts
// included, is not numeric; neither is a value beyond the range of double.
bool IsNumeric(std::string_view text, const NumberFormat& format);

// Throws StepFailure(kTypeMismatch) when the text is not numeric in the
// format above, StepFailure(kOverflow) when it is beyond the range of double.
double TextToDouble(std::string_view text, const NumberFormat& format);

// TextToDouble rounded to the nearest integer, a half to the even neighbour.
// Throws StepFailure(kOverflow) when the result is outside int32.
std::int32_t TextToInt32(std::string_view text, const NumberFormat& format);

}  // namespace tarvelin
