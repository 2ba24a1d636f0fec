#include "actions/settings_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

using namespace std::string_literals;

const std::string kF(MySeparator12);
const std::string kR(MySeparator23);

TEST(SettingsCodec, RoundTrips) {
  const std::vector<std::vector<Action>> lists = {
      {},
      {{"100", "200", "2", "Single Click"}},
      {{"100", "200", "2", "Single Click"}, {"300", "400", "0.5", "No Action"}, {"1", "2", "3", "Double Click"}},
      {{"", "", "", ""}},  // all four fields empty still makes a row
      {{" 1 ", "1,5", "x\r\ny", "Ünïcödé ✓"}, {"a|b", "||", "MySeparator12", "nul\0byte"s}},
  };
  for (const auto& rows : lists) {
    const std::string value = EncodeActions(rows);
    const std::vector<Action> decoded = DecodeActions(value);
    EXPECT_EQ(decoded, rows) << value;
    EXPECT_EQ(EncodeActions(decoded), value);
  }
}

TEST(SettingsCodec, EncodesTheExactText) {
  EXPECT_EQ(EncodeActions({}), "");
  EXPECT_EQ(EncodeActions({{"100", "200", "2", "Single Click"}}),
            "100||MySeparator12||200||MySeparator12||2||MySeparator12||Single Click||MySeparator23||");
}

TEST(SettingsCodec, DecodesStoredValues) {
  struct Case {
    const char* what;
    std::string value;
    std::vector<Action> rows;
  };
  const std::vector<Case> cases = {
      {"empty value", "", {}},
      {"separators only", kR + kR + kR, {}},
      {"doubled row separator", "1" + kF + "2" + kF + "3" + kF + "k" + kR + kR, {{"1", "2", "3", "k"}}},
      {"leading row separator", kR + "1" + kF + "2" + kF + "3" + kF + "k" + kR, {{"1", "2", "3", "k"}}},
      {"no final row separator", "1" + kF + "2" + kF + "3" + kF + "k", {{"1", "2", "3", "k"}}},
      {"empty field", "1" + kF + kF + "3" + kF + "k" + kR, {{"1", "", "3", "k"}}},
      {"separator inside a field splits it",
       "a" + kF + "b" + kF + "2" + kF + "3" + kF + "k" + kR,
       {{"a", "b", "2", "3"}}},
      {"more than four fields",
       "1" + kF + "2" + kF + "3" + kF + "4" + kF + "5" + kF + "6" + kR,
       {{"1", "2", "3", "4"}}},
      {"fewer than four fields", "1" + kF + "2" + kR + "solo" + kR, {{"1", "2", "", ""}, {"solo", "", "", ""}}},
      {"overlapping separators split from the left",
       "||MySeparator23||MySeparator23||",
       {{"MySeparator23||", "", "", ""}}},
      {"case differs: no separator",
       "1||myseparator12||2||MYSEPARATOR23||",
       {{"1||myseparator12||2||MYSEPARATOR23||", "", "", ""}}},
      {"truncated separator",
       "1||MySeparator12|2||MySeparator23|",
       {{"1||MySeparator12|2||MySeparator23|", "", "", ""}}},
      // Rows are split before fields, so a field "MySeparator23" completes a
      // row separator with the bars of the field separators around it.
      {"field forms a separator with its neighbours",
       EncodeActions({{"", "", "MySeparator23", ""}}),
       {{"", "||MySeparator12", "", ""}, {"MySeparator12||", "", "", ""}}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeActions(c.value), c.rows) << c.what;
}

TEST(SettingsCodec, HasNoRowLimit) {
  std::vector<Action> rows;
  for (int i = 0; i < 40'000; ++i) rows.push_back({std::to_string(i), std::to_string(-i), "0.25", "Double Click"});
  const std::vector<Action> decoded = DecodeActions(EncodeActions(rows));
  ASSERT_EQ(decoded.size(), rows.size());
  EXPECT_EQ(decoded.back(), rows.back());
  EXPECT_EQ(decoded[32'766], rows[32'766]);
}

}  // namespace
}  // namespace tarvelin
