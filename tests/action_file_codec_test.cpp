/*
 * Checks the action-file codec. EncodeActionFile turns rows of four text fields into comma-joined
 * lines, each ended by CR LF, through a code-page conversion. ParseActionFile splits the bytes
 * back into rows and also lists each field a short line lacked. The tests pin the round trip, the
 * exact bytes written, how line ends, empty lines, spaces and extra commas are read, how short
 * lines are padded and reported, and that a file's length has no limit. Every test passes the same
 * pair of conversions, so each round trip also depends on that pair matching.
 */
#include "files/action_file_codec.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "base/command_runner.h"
#include "fake_message_box.h"
#include "test_support.h"

namespace tarvelin {
namespace {

// The write side yields one byte per character, as the expected bytes below show, and the read
// side maps each byte back to the same character.
const CodePageConversion kToAnsi = Utf8ToLatin1;
const CodePageConversion kFromAnsi = Latin1ToUtf8;

// Each list must come back unchanged after encode then parse, with nothing reported missing.
// Re-encoding the parsed rows must give the same bytes. The cases cover the empty list, fields of
// spaces, empty fields and non-ASCII text.
TEST(ActionFileCodec, RoundTrips) {
  const std::vector<std::vector<Action>> lists = {
      {},
      {{"100", "200", "2", "Single Click"}},
      {{"100", "200", "2", "Single Click"}, {"350", "80", "0.5", "No Action"}, {" -5 ", "", "", "Double Click"}},
      {{"", "", "", ""}},  // ",,," is not an empty line
      {{"Zürich", "façade", "½", "Clic simple"}},
  };
  for (const auto& rows : lists) {
    const std::string bytes = EncodeActionFile(rows, kToAnsi);
    const ParsedActionFile parsed = ParseActionFile(bytes, kFromAnsi);
    EXPECT_EQ(parsed.rows, rows) << bytes;
    EXPECT_TRUE(parsed.missing.empty());
    EXPECT_EQ(EncodeActionFile(parsed.rows, kToAnsi), bytes);
  }
}

// Commas inside a field are written as they stand. A wait of "1,5" therefore puts five fields on
// the line, and ParsesFiles shows such a line read back with its fields shifted.
TEST(ActionFileCodec, WritesTheExactBytes) {
  EXPECT_EQ(EncodeActionFile({}, kToAnsi), "");
  EXPECT_EQ(EncodeActionFile({{"100", "200", "2", "Single Click"}, {"350", "80", "0.5", "No Action"}}, kToAnsi),
            "100,200,2,Single Click\r\n350,80,0.5,No Action\r\n");
  // Written in the code page, one byte per character; and a decimal comma is
  // not protected.
  EXPECT_EQ(EncodeActionFile({{"é", "20", "1,5", "Single Click"}}, kToAnsi), "\xE9,20,1,5,Single Click\r\n");
}

// Lines end only at CR LF: a bare LF or a lone CR stays inside a field. Empty lines are dropped,
// and a last line without CR LF still counts. Only the first four comma fields are kept, so
// "10,20,1,5,Single Click" loses its kind. Spaces and spelling are never changed.
TEST(ActionFileCodec, ParsesFiles) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<Action> rows;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {}},
      {"empty lines only", "\r\n\r\n\r\n", {}},
      {"empty lines between and after",
       "\r\n1,2,3,No Action\r\n\r\n4,5,6,Single Click\r\n\r\n",
       {{"1", "2", "3", "No Action"}, {"4", "5", "6", "Single Click"}}},
      {"last line without CR LF", "1,2,3,a\r\n4,5,6,b", {{"1", "2", "3", "a"}, {"4", "5", "6", "b"}}},
      {"LF line ends make one line", "1,2,3,a\n4,5,6,b\n", {{"1", "2", "3", "a\n4"}}},
      {"lone CR stays in the field", "1,2,3,a\r4\r\n", {{"1", "2", "3", "a\r4"}}},
      {"CR before CR LF stays", "1,2,3,a\r\r\n", {{"1", "2", "3", "a\r"}}},
      {"decimal comma shifts the fields", "10,20,1,5,Single Click\r\n", {{"10", "20", "1", "5"}}},
      {"spaces are kept", " 1 , 2 ,3 , No Action \r\n", {{" 1 ", " 2 ", "3 ", " No Action "}}},
      {"unknown kind kept as spelled", "1,2,3,single click\r\n", {{"1", "2", "3", "single click"}}},
      {"code page bytes", "\xE9,\xFF,0,x\r\n", {{"é", "ÿ", "0", "x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseActionFile(c.bytes, kFromAnsi).rows, c.rows) << c.what;
}

TEST(ActionFileCodec, ShortLinesKeepWhatTheyHaveAndReportEachMissingField) {
  const ParsedActionFile parsed = ParseActionFile("1,2\r\n\r\n3\r\n4,5,6,k\r\n7,8,9\r\n", kFromAnsi);
  EXPECT_EQ(parsed.rows,
            (std::vector<Action>{{"1", "2", "", ""}, {"3", "", "", ""}, {"4", "5", "6", "k"}, {"7", "8", "9", ""}}));
  const std::vector<std::vector<std::size_t>> expected = {{0, 0, 132}, {0, 0, 134}, {2, 1, 130},
                                                          {2, 1, 132}, {2, 1, 134}, {4, 3, 134}};
  ASSERT_EQ(parsed.missing.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(parsed.missing[i].line, expected[i][0]) << i;
    EXPECT_EQ(parsed.missing[i].row, expected[i][1]) << i;
    EXPECT_EQ(static_cast<std::size_t>(parsed.missing[i].step), expected[i][2]) << i;
  }
}

// Dropped empty lines still take up a place in the count, so each kept line's index is its
// zero-based position in the whole text, here 1 and 3.
TEST(ActionFileCodec, SplitsLinesWithTheirIndex) {
  const std::vector<ActionFileLine> lines = SplitActionFileLines("\r\na,b\r\n\r\nc");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].index, 1u);
  EXPECT_EQ(lines[0].text, "a,b");
  EXPECT_EQ(lines[1].index, 3u);
  EXPECT_EQ(lines[1].text, "c");
}

// The last row's X differs from the rest, so a parser that stopped early or lost the tail would
// fail the comparison.
TEST(ActionFileCodec, HasNoLineLimit) {
  std::vector<Action> rows(40'000, Action{"640", "480", "1", "Single Click"});
  rows.back().x = "last";
  const ParsedActionFile parsed = ParseActionFile(EncodeActionFile(rows, kToAnsi), kFromAnsi);
  EXPECT_EQ(parsed.rows, rows);
}

}  // namespace
}  // namespace tarvelin
