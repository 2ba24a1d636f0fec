#pragma once

#include <windows.h>

#include "actions/list_keeper.h"

namespace tarvelin {

// StoreTimer on a thread timer (SetTimer without a window): due from any of
// the thread's message loops, a run's waits and message boxes included.
class Win32StoreTimer : public StoreTimer {
 public:
  Win32StoreTimer() = default;
  ~Win32StoreTimer() override;
  Win32StoreTimer(const Win32StoreTimer&) = delete;
  Win32StoreTimer& operator=(const Win32StoreTimer&) = delete;

  void Start(std::chrono::milliseconds delay, std::function<void()> due) override;
  void Stop() override;

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD);

  UINT_PTR id_ = 0;
  std::function<void()> due_;
};

}  // namespace tarvelin
