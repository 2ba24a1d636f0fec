#pragma once

#include <QTimer>

#include "actions/list_keeper.h"

namespace tarvelin {

// StoreTimer on a single-shot QTimer: due from any of the program's event
// loops, a run's waits included.
class QtStoreTimer : public StoreTimer {
 public:
  QtStoreTimer();
  void Start(std::chrono::milliseconds delay, std::function<void()> due) override;
  void Stop() override;

 private:
  QTimer timer_;
  std::function<void()> due_;
};

}  // namespace tarvelin
