#include "actions/store_timer_win32.h"

#include <map>

namespace tarvelin {
namespace {

// A thread timer's callback gets only its id.
thread_local std::map<UINT_PTR, Win32StoreTimer*> timers;

}  // namespace

Win32StoreTimer::~Win32StoreTimer() { Stop(); }

void Win32StoreTimer::Start(std::chrono::milliseconds delay, std::function<void()> due) {
  Stop();
  due_ = std::move(due);
  id_ = SetTimer(nullptr, 0, static_cast<UINT>(delay.count()), &Win32StoreTimer::OnTimer);
  if (id_ != 0) timers[id_] = this;
}

void Win32StoreTimer::Stop() {
  if (id_ != 0) {
    KillTimer(nullptr, id_);
    timers.erase(id_);
    id_ = 0;
  }
  due_ = nullptr;
}

void CALLBACK Win32StoreTimer::OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
  const auto it = timers.find(id);
  if (it == timers.end()) {
    KillTimer(nullptr, id);
    return;
  }
  Win32StoreTimer& timer = *it->second;
  // One shot; taken first, as the call may start the timer again.
  auto due = std::move(timer.due_);
  timer.Stop();
  // No exception crosses into the message loop.
  try {
    if (due) due();
  } catch (...) {
  }
}

}  // namespace tarvelin
