#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "base/message_box.h"
#include "playback/player.h"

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

// A window and boxes that only let the player run: the benchmarks time the
// run, not the window.
struct NoWindow : PlayerWindow {
  std::string caption{kStartRunningCaption};
  std::string Button5Caption() override { return caption; }
  void SetButton5Caption(std::string_view text) override { caption = text; }
  void Minimize() override {}
  void MakeVisible() override {}
  void SetFocus() override {}
  void ClearHiddenInTray() override {}
};

struct NoBoxes : MessageBoxPort {
  void Show(std::string_view, std::string_view, MessageIcon) override {}
};

struct Overshoot {
  double min, median, p99, max;  // milliseconds past the deadline; negative is early
};

// Times `count` calls of wait(seconds) on the clock now() (in seconds).
template <typename Now, typename Wait>
Overshoot MeasureOvershoot(int count, double seconds, Now now, Wait wait) {
  std::vector<double> over;
  for (int i = 0; i < count; ++i) {
    const double start = now();
    wait(seconds);
    over.push_back((now() - start - seconds) * 1000.0);
  }
  std::sort(over.begin(), over.end());
  return {over.front(), over[over.size() / 2], over[(over.size() * 99) / 100], over.back()};
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace tarvelin
