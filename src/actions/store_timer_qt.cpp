#include "actions/store_timer_qt.h"

namespace tarvelin {

QtStoreTimer::QtStoreTimer() {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    // Taken first: the call may start the timer again.
    auto due = std::move(due_);
    due_ = nullptr;
    if (due) due();
  });
}

void QtStoreTimer::Start(std::chrono::milliseconds delay, std::function<void()> due) {
  due_ = std::move(due);
  timer_.start(delay);
}

void QtStoreTimer::Stop() {
  timer_.stop();
  due_ = nullptr;
}

}  // namespace tarvelin
