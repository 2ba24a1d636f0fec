#pragma once

#include <string>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// Action files as they are written, and the rows loading one into an empty
// list gives; with no message. The bytes past ASCII are Windows-1252 (or
// Latin-1, which agrees with it there). Shared by the commands' own tests
// and those of every front end that wires them.
struct LoadCase {
  const char* what;
  std::string bytes;
  std::vector<Action> rows;
};

inline const std::vector<LoadCase>& LoadCases() {
  static const std::vector<LoadCase> cases = {
      {"empty file", "", {}},
      {"only line ends", "\r\n\r\n", {}},
      {"empty lines skipped, last line without CR LF",
       "\r\n1,2,3,Single Click\r\n\r\n4,5,6,Double Click",
       {{"1", "2", "3", "Single Click"}, {"4", "5", "6", "Double Click"}}},
      {"LF-only line ends make one line", "1,2,3,No Action\n4,5,6,No Action\n", {{"1", "2", "3", "No Action\n4"}}},
      {"a lone CR stays in its field", "1\r,2,3,k\r\r\n", {{"1\r", "2", "3", "k\r"}}},
      {"decimal comma shifts the fields and drops the last", "10,20,1,5,Single Click\r\n", {{"10", "20", "1", "5"}}},
      {"fields kept as written", " 1 ,y, 2.5,single click\r\n", {{" 1 ", "y", " 2.5", "single click"}}},
      {"code page bytes converted", "1,2,3,\xE9\xFC\r\n", {{"1", "2", "3", "éü"}}},
  };
  return cases;
}

}  // namespace tarvelin
