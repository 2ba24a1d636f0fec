/*
 * Parses numeric text under a given decimal and group separator. Read trims blanks and scans sign,
 * integer digits with group separators, fraction and exponent, then reports ok, not numeric or
 * overflow. IsNumeric accepts exactly what Read accepts; TextToDouble turns the two failures into
 * StepFailure descriptions; TextToInt32 rounds that double half to even and checks the 32-bit
 * range.
 */
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <system_error>

#include "base/command_runner.h"

namespace tarvelin {
namespace {

enum class Outcome { kOk, kNotNumeric, kOverflow };

struct Reading {
  Outcome outcome;
  double value;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty separator never matches, so a locale without a group separator allows none.
bool SeparatorAt(std::string_view text, std::size_t at, std::string_view separator) {
  return !separator.empty() && text.substr(at).starts_with(separator);
}

// Exponents are saturated far beyond double's range, so that arithmetic on
// them cannot overflow however long the digits run.
constexpr std::int64_t kExponentLimit = 1'000'000'000'000'000;

// Only spaces and tabs are trimmed, and only at either end; no blank may follow the sign, so "- 5"
// is not a number.
Reading Read(std::string_view text, const NumberFormat& format) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);

  const std::size_t n = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }

  // The significant digits go into one plain run; the decimal point is
  // accounted for in the exponent, which keeps the copy free of any
  // locale's separators and lets std::from_chars do the exact rounding.
  std::string digits;
  std::size_t integerDigits = 0;
  std::size_t fractionDigits = 0;
  while (i < n) {
    if (IsDigit(text[i])) {
      // Leading zeros are dropped but still counted, so "007" leaves digits "7" with integerDigits
      // 3.
      if (!(digits.empty() && text[i] == '0')) digits.push_back(text[i]);
      ++integerDigits;
      ++i;
    } else if (SeparatorAt(text, i, format.decimalSeparator)) {
      break;
    } else if (integerDigits > 0 && SeparatorAt(text, i, format.groupSeparator)) {
      i += format.groupSeparator.size();
    } else {
      break;
    }
  }
  if (SeparatorAt(text, i, format.decimalSeparator)) {
    i += format.decimalSeparator.size();
    while (i < n && IsDigit(text[i])) {
      if (!(digits.empty() && text[i] == '0')) digits.push_back(text[i]);
      ++fractionDigits;
      ++i;
    }
  }
  // A lone sign or separator has no digits and is rejected; ".5" and "5." both pass.
  if (integerDigits + fractionDigits == 0) return {Outcome::kNotNumeric, 0};

  std::int64_t exponent = 0;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
      negativeExponent = text[i] == '-';
      ++i;
    }
    // An exponent marker needs at least one digit after it, so "5e" and "5e+" are not numbers.
    if (i >= n || !IsDigit(text[i])) return {Outcome::kNotNumeric, 0};
    while (i < n && IsDigit(text[i])) {
      // Past the limit, further digits are still consumed but no longer added.
      if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (negativeExponent) exponent = -exponent;
  }
  // Anything left over, such as a second decimal separator or a trailing letter, makes the whole
  // text non-numeric.
  if (i != n) return {Outcome::kNotNumeric, 0};
  // Every digit was a zero, as in "-0.00", which gives positive zero.
  if (digits.empty()) return {Outcome::kOk, 0.0};

  // value = digits * 10^scale; dropping leading zeros did not change that.
  const std::int64_t scale = exponent - static_cast<std::int64_t>(fractionDigits);
  // The value lies in [10^(length-1+scale), 10^(length+scale)).
  const std::int64_t magnitude = static_cast<std::int64_t>(digits.size()) + scale;
  // Example: "12.5e3" gives digits "125", fractionDigits 1, exponent 3, scale 2 and magnitude 5,
  // and from_chars reads "125e2" as 12500. The cut-offs lie just outside double's range, so only
  // values near its edges reach from_chars.
  if (magnitude > 310) return {Outcome::kOverflow, 0};
  if (magnitude < -330) return {Outcome::kOk, 0.0};

  digits.push_back('e');
  digits += std::to_string(scale);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Out of range just inside the cut-offs: too large is an overflow, too small becomes zero.
  if (error == std::errc::result_out_of_range) {
    if (magnitude > 0) return {Outcome::kOverflow, 0};
    value = 0;
  } else if (error != std::errc() || end != digits.data() + digits.size()) {
    return {Outcome::kNotNumeric, 0};
  }
  return {Outcome::kOk, negative ? -value : value};
}

}  // namespace

bool IsNumeric(std::string_view text, const NumberFormat& format) { return Read(text, format).outcome == Outcome::kOk; }

double TextToDouble(std::string_view text, const NumberFormat& format) {
  const Reading reading = Read(text, format);
  switch (reading.outcome) {
    case Outcome::kOk: return reading.value;
    case Outcome::kOverflow: throw StepFailure(kOverflow);
    case Outcome::kNotNumeric: break;
  }
  throw StepFailure(kTypeMismatch);
}

std::int32_t TextToInt32(std::string_view text, const NumberFormat& format) {
  const double value = TextToDouble(text, format);
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact for any finite double
  // Round half to even: 2.5 becomes 2, 3.5 becomes 4, and -2.5 has whole -3 with fraction 0.5, an
  // odd whole, so it becomes -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  // The range is checked after rounding, so 2147483647.4 passes and 2147483647.5 overflows.
  if (whole < -2147483648.0 || whole > 2147483647.0) throw StepFailure(kOverflow);
  return static_cast<std::int32_t>(whole);
}

}  // namespace tarvelin
