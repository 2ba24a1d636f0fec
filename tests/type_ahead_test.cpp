#include "actions/type_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvelin {
namespace {

TEST(FindRowByX, SearchesFromTheStartRowAndWrapsToTheTop) {
  ActionList list;
  for (const char* x : {"100", "250", "1200", "Abc", "", "12", "\xC3\xA9t\xC3\xA9"}) {  // the last is "été"
    list.Append(Action{x, "0", "1", std::string(kNoAction)});
  }
  struct Case {
    const char* typed;
    XMatch match;
    std::size_t start;
    bool wrap;
    std::optional<std::size_t> found;
  } const cases[] = {
      {"1", XMatch::kPrefix, 1, true, 1},
      {"1", XMatch::kPrefix, 2, true, 3},  // the row after the current one comes first
      {"1", XMatch::kPrefix, 4, true, 6},
      {"1", XMatch::kPrefix, 7, true, 1},  // past the last match: round to the top
      {"1", XMatch::kPrefix, 7, false, std::nullopt},
      {"1", XMatch::kPrefix, 8, true, 1},  // a start past the bottom
      {"1", XMatch::kPrefix, 0, false, 1},
      {"12", XMatch::kPrefix, 1, true, 3},
      {"12", XMatch::kWhole, 1, true, 6},
      {"1000", XMatch::kPrefix, 1, true, std::nullopt},  // longer than any X
      {"aB", XMatch::kPrefix, 1, true, 4},               // letters in either case
      {"ABC", XMatch::kWhole, 5, true, 4},
      {"9", XMatch::kPrefix, 3, true, std::nullopt},  // nothing begins with it
      {"\xC3\xA9", XMatch::kPrefix, 1, true, 7},
      {"\xC3\x89", XMatch::kPrefix, 1, true, std::nullopt},  // "É": beyond ASCII the case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.match == XMatch::kWhole ? " whole" : " prefix") + " from " +
                 std::to_string(c.start) + (c.wrap ? " wrap" : ""));
    EXPECT_EQ(FindRowByX(list, c.typed, c.match, c.start, c.wrap), c.found);
  }
}

TEST(FindRowByX, AnEmptyListHasNoMatch) {
  ActionList list;
  EXPECT_EQ(FindRowByX(list, "1", XMatch::kPrefix, 1, true), std::nullopt);
  EXPECT_EQ(FindRowByX(list, "1", XMatch::kPrefix, 0, false), std::nullopt);
}

}  // namespace
}  // namespace tarvelin
