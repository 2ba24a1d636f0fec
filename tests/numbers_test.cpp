/*
 * Checks the text-to-number parsing of base/numbers.h under two separator conventions. Each table
 * row gives the expected double, or the failure message, under a dot-decimal and a comma-decimal
 * format. IsNumeric must accept exactly the texts that TextToDouble parses. ReadDouble and
 * ReadInt32 turn a thrown StepFailure into its message, so numbers and failures compare in one
 * variant. Further tests cover half-to-even rounding to int32 with its overflow bounds, and
 * separators of several bytes or of none.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/command_runner.h"

namespace tarvelin {
namespace {

// Decimal separator first, group separator second, as the table bears out: "1,5" reads as 15 under
// this format and as 1.5 under kCommaDecimal.
const NumberFormat kDotDecimal{".", ","};
const NumberFormat kCommaDecimal{",", "."};

// What TextToDouble gives, or the failure it throws.
std::variant<double, std::string> ReadDouble(std::string_view text, const NumberFormat& format) {
  try {
    return TextToDouble(text, format);
  } catch (const StepFailure& e) {
    return std::string(e.what());
  }
}

// Same shape as ReadDouble, for TextToInt32, so expected integers and failure messages share one
// variant.
std::variant<std::int32_t, std::string> ReadInt32(std::string_view text, const NumberFormat& format) {
  try {
    return TextToInt32(text, format);
  } catch (const StepFailure& e) {
    return std::string(e.what());
  }
}

// Held as std::string so it can fill the string alternative of the expected variants; a failure
// matches only when e.what() equals kTypeMismatch exactly.
const std::string kMismatch(kTypeMismatch);
// Three bytes with a NUL in the middle. The explicit length keeps the string_view from stopping at
// the NUL, and splitting the literal keeps "\0" and "2" from forming the single escape "\02".
constexpr std::string_view kEmbeddedNul(
    "1\0"
    "2",
    3);
const std::string kOver(kOverflow);

TEST(Numbers, ReadsRealsUnderBothSeparatorConventions) {
  struct Case {
    std::string_view text;
    std::variant<double, std::string> dot;
    std::variant<double, std::string> comma;
  };
  // Each row is the text, then the result under dot-decimal, then under comma-decimal. For
  // example, "-2.5E-1" is -0.25 under dot-decimal, but under comma-decimal the dot groups digits,
  // so the mantissa is -25 and the exponent brings it to -2.5.
  const std::vector<Case> cases = {
      {"2", 2.0, 2.0},
      {" 2 ", 2.0, 2.0},
      {"\t+2\t", 2.0, 2.0},
      {"-1.5", -1.5, -15.0},  // under comma-decimal the dot groups digits
      {"1,5", 15.0, 1.5},     // and under dot-decimal the comma does
      {"1,000", 1000.0, 1.0},
      {"1.000,5", kMismatch, 1000.5},
      {"1,,000", 1000.0, kMismatch},  // group sizes are not checked
      {"", kMismatch, kMismatch},
      {" \t ", kMismatch, kMismatch},
      {"abc", kMismatch, kMismatch},
      {"-", kMismatch, kMismatch},
      {"--1", kMismatch, kMismatch},
      {"1 2", kMismatch, kMismatch},
      {"1e3", 1000.0, 1000.0},
      {"-2.5E-1", -0.25, -2.5},
      {"1e+2", 100.0, 100.0},
      {"1e", kMismatch, kMismatch},
      {"e3", kMismatch, kMismatch},
      {".5", 0.5, kMismatch},  // a group separator cannot lead
      {",5", kMismatch, 0.5},
      {"5.", 5.0, 5.0},
      {"0.05", 0.05, 5.0},
      {"0.1", 0.1, 1.0},
      {"2147483647.5", 2147483647.5, 21474836475.0},
      {"-2147483648.5", -2147483648.5, -21474836485.0},
      {"123456789012345678901234567890", 123456789012345678901234567890.0, 123456789012345678901234567890.0},
      {"1e400", kOver, kOver},
      {"-1e400", kOver, kOver},
      {"1e-400", 0.0, 0.0},
      {"0e99999999999999999999999", 0.0, 0.0},
      {"NaN", kMismatch, kMismatch},
      {"inf", kMismatch, kMismatch},
      {"Infinity", kMismatch, kMismatch},
      {"0x10", kMismatch, kMismatch},
      {kEmbeddedNul, kMismatch, kMismatch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadDouble(c.text, kDotDecimal), c.dot) << '"' << c.text << "\" dot-decimal";
    EXPECT_EQ(ReadDouble(c.text, kCommaDecimal), c.comma) << '"' << c.text << "\" comma-decimal";
    // IsNumeric is checked against the same table: it must be true just where the expected value
    // is a number, so it can never disagree with TextToDouble.
    EXPECT_EQ(IsNumeric(c.text, kDotDecimal), std::holds_alternative<double>(c.dot)) << c.text;
    EXPECT_EQ(IsNumeric(c.text, kCommaDecimal), std::holds_alternative<double>(c.comma)) << c.text;
  }
}

TEST(Numbers, RoundsToInt32HalfToEven) {
  struct Case {
    std::string_view text;
    std::variant<std::int32_t, std::string> expected;
  };
  // The two int32 bounds behave differently. "-2147483648.5" rounds half to even to -2147483648,
  // which fits. "2147483647.5" rounds to 2147483648, one past the largest int32, so it overflows.
  const std::vector<Case> cases = {
      {"0.5", 0},
      {"1.5", 2},
      {"2.5", 2},
      {"-0.5", 0},
      {"-1.5", -2},
      {"-2.5", -2},
      {"2.4999", 2},
      {"2.5001", 3},
      {" 640 ", 640},
      {"1e3", 1000},
      {"2147483647", 2147483647},
      {"2147483647.49", 2147483647},
      {"2147483647.5", kOver},
      {"-2147483648.5", std::int32_t{-2147483647 - 1}},
      {"-2147483648.51", kOver},
      {"-2147483649", kOver},
      {"1e10", kOver},
      {"1e400", kOver},
      {"abc", kMismatch},
      {"", kMismatch},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadInt32(c.text, kDotDecimal), c.expected) << '"' << c.text << '"';
  // Under comma-decimal "2,5" is 2.5, which half-to-even takes to 2.
  EXPECT_EQ(ReadInt32("2,5", kCommaDecimal), (std::variant<std::int32_t, std::string>{2}));
}

TEST(Numbers, SeparatorsMayBeLongerThanOneByte) {
  // Comma as the decimal separator, with the two-byte UTF-8 no-break space as the group separator.
  const NumberFormat noBreakSpaceGroups{",", "\xC2\xA0"};
  EXPECT_EQ(TextToDouble("-1\xC2\xA0"
                         "234,5",
                         noBreakSpaceGroups),
            -1234.5);
  // Only the first byte of the separator is present; a partial match is no separator, so the text
  // is rejected.
  EXPECT_FALSE(
      IsNumeric("1\xC2"
                "234",
                noBreakSpaceGroups));
  // An empty group separator means no grouping, so a comma is just an unknown character.
  const NumberFormat noGroups{".", ""};
  EXPECT_FALSE(IsNumeric("1,000", noGroups));
  EXPECT_EQ(TextToDouble("1.25", noGroups), 1.25);
}

}  // namespace
}  // namespace tarvelin
