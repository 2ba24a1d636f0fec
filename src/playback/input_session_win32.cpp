#include "playback/input_session_win32.h"

#include <vector>

#include "base/unique_handle_win32.h"
#include "playback/keyboard_hook_win32.h"

namespace tarvelin {
namespace {

std::wstring DesktopName(HDESK desktop) {
  wchar_t name[256] = {};
  DWORD needed = 0;
  if (!desktop || !GetUserObjectInformationW(desktop, UOI_NAME, name, sizeof(name), &needed)) return {};
  return name;
}

struct DesktopTraits {
  using Handle = HDESK;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return CloseDesktop(h) != FALSE; }
};

IntegrityRead TokenIntegrity(HANDLE process, std::uint32_t& level) {
  KernelObjectHandle token;
  if (!OpenProcessToken(process, TOKEN_QUERY, token.Put())) {
    return GetLastError() == ERROR_ACCESS_DENIED ? IntegrityRead::kAccessDenied : IntegrityRead::kGone;
  }
  DWORD size = 0;
  GetTokenInformation(token.Get(), TokenIntegrityLevel, nullptr, 0, &size);
  if (size == 0) return IntegrityRead::kGone;
  std::vector<unsigned char> buffer(size);
  if (!GetTokenInformation(token.Get(), TokenIntegrityLevel, buffer.data(), size, &size)) {
    return GetLastError() == ERROR_ACCESS_DENIED ? IntegrityRead::kAccessDenied : IntegrityRead::kGone;
  }
  const auto* label = reinterpret_cast<const TOKEN_MANDATORY_LABEL*>(buffer.data());
  PSID sid = label->Label.Sid;
  if (!sid || !IsValidSid(sid) || *GetSidSubAuthorityCount(sid) == 0) return IntegrityRead::kGone;
  level = *GetSidSubAuthority(sid, *GetSidSubAuthorityCount(sid) - 1u);
  return IntegrityRead::kRead;
}

}  // namespace

std::wstring InputDesktopName() {
  UniqueHandle<DesktopTraits> input(OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS));
  return DesktopName(input.Get());
}

std::wstring ThreadDesktopName() {
  // The user-interface thread's desktop is set once, at its first window.
  static const std::wstring name = DesktopName(GetThreadDesktop(GetCurrentThreadId()));
  return name;
}

IntegrityRead ProcessIntegrity(DWORD processId, std::uint32_t& level) {
  KernelObjectHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED ? IntegrityRead::kAccessDenied : IntegrityRead::kGone;
  return TokenIntegrity(process.Get(), level);
}

std::uint32_t OwnIntegrity() {
  static const std::uint32_t own = [] {
    std::uint32_t level = SECURITY_MANDATORY_MEDIUM_RID;
    TokenIntegrity(GetCurrentProcess(), level);
    return level;
  }();
  return own;
}

// Input goes to the user's desktop when the desktop that takes input can be
// opened and is the one this program's windows are on.
bool Win32InputSession::UserInputDesktop() {
  const ULONGLONG now = GetTickCount64();
  if (userDesktopSeen_ && !mouse_.LastInputRefused() && now - userDesktopSeenAt_ < kUserDesktopHoldMilliseconds) {
    return true;
  }
  const std::wstring input = InputDesktopName();
  userDesktopSeen_ = !input.empty() && input == ThreadDesktopName();
  userDesktopSeenAt_ = now;
  return userDesktopSeen_;
}

bool Win32InputSession::SpotMorePrivileged(std::int32_t x, std::int32_t y) {
  HWND window = WindowFromPoint(POINT{x, y});
  if (!window) return false;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == 0 || processId == GetCurrentProcessId()) return false;
  if (processId != lastProcess_) {
    std::uint32_t level = 0;
    const IntegrityRead read = ProcessIntegrity(processId, level);
    lastProcess_ = processId;
    lastMorePrivileged_ = MorePrivileged(read, level, OwnIntegrity());
  }
  return lastMorePrivileged_;
}

void Win32InputSession::RefreshStopKey() { RefreshKeyboardHook(); }

}  // namespace tarvelin
