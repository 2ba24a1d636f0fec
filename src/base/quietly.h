#pragma once

#include <utility>

namespace tarvelin {

// Runs one load or close step. Those steps report nothing: one that fails
// is skipped and the next one runs.
template <typename F>
void Quietly(F&& step) noexcept {
  try {
    std::forward<F>(step)();
  } catch (...) {
  }
}

}  // namespace tarvelin
