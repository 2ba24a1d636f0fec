#pragma once

#include <string>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// One pass over a single row, stopped at its wait or at the yield that
// follows a wait that did not yield: what the run does, as the players'
// test rigs log it ("move x,y", "single", "double", "wait s", "yield"), and
// the steps it reports as failed. Shared by the player's own tests and those
// of every front end that wires it.
struct RowCase {
  Action row;
  std::vector<std::string> pass;
  std::vector<int> failedSteps;
};

inline const std::vector<RowCase>& RowCases() {
  static const std::vector<RowCase> cases = {
      // A bad X or Y: report 114, no move, the click lands where the pointer is.
      {{"abc", "5", "1", "Single Click"}, {"single", "wait 1"}, {114}},
      {{"5", "", "1", "Double Click"}, {"double", "wait 1"}, {114}},
      // A bad wait: report 128 and no wait, but the pass still yields.
      {{"5", "6", "soon", "Single Click"}, {"move 5,6", "single", "yield"}, {128}},
      // Halves round to the even neighbour.
      {{"10.5", "11.5", "1", "No Action"}, {"move 10,12", "wait 1"}, {}},
      {{"-2.5", " 3 ", "1", "No Action"}, {"move -2,3", "wait 1"}, {}},
      // The kind is compared exactly: anything else is no click.
      {{"1", "2", "1", "single click"}, {"move 1,2", "wait 1"}, {}},
      {{"1", "2", "1", "Double Click "}, {"move 1,2", "wait 1"}, {}},
      // Waits of 0 or less return at once; the pass yields once instead.
      {{"1", "2", "0", "Single Click"}, {"move 1,2", "single", "wait 0", "yield"}, {}},
      {{"1", "2", "-3", "Single Click"}, {"move 1,2", "single", "wait -3", "yield"}, {}},
  };
  return cases;
}

}  // namespace tarvelin
