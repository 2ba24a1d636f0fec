#pragma once

#include <windows.h>

#include <string>

#include "playback/input_guard.h"
#include "playback/mouse_win32.h"

namespace tarvelin {

// How long a look at the input desktop holds when it found the user's.
inline constexpr ULONGLONG kUserDesktopHoldMilliseconds = 100;

// The name of the desktop that takes input now, empty when it cannot be
// opened (a locked screen, an elevation prompt, a disconnected session), and
// that of this thread's desktop.
std::wstring InputDesktopName();
std::wstring ThreadDesktopName();

// The integrity level of a process (a SECURITY_MANDATORY_*_RID value).
IntegrityRead ProcessIntegrity(DWORD processId, std::uint32_t& level);
std::uint32_t OwnIntegrity();

// The session as Windows tells it.
class Win32InputSession : public InputSession {
 public:
  explicit Win32InputSession(const Win32Mouse& mouse) : mouse_(mouse) {}

  bool UserInputDesktop() override;
  bool LastInputRefused() override { return mouse_.LastInputRefused(); }
  bool SpotMorePrivileged(std::int32_t x, std::int32_t y) override;
  void RefreshStopKey() override;

 private:
  const Win32Mouse& mouse_;
  // The user's desktop, once seen, is taken as still there for a short while:
  // input sent meanwhile to a desktop that went is refused, which is noticed.
  ULONGLONG userDesktopSeenAt_ = 0;
  bool userDesktopSeen_ = false;
  // The last process asked about, as most rows go to the same one.
  DWORD lastProcess_ = 0;
  bool lastMorePrivileged_ = false;
};

}  // namespace tarvelin
