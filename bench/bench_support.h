#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"

namespace tarvelin {

// `count` rows of the kinds and waits people use, spread over a 1920 x 1080
// screen.
inline std::vector<Action> RealisticRows(std::size_t count) {
  static constexpr std::string_view kWaits[] = {"2", "0.5", "1", "10", "0.25"};
  static constexpr std::string_view kKinds[] = {kSingleClick, kNoAction, kDoubleClick};
  std::vector<Action> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({std::to_string((i * 37) % 1920), std::to_string((i * 53) % 1080), std::string(kWaits[i % 5]),
                    std::string(kKinds[i % 3])});
  }
  return rows;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace tarvelin
