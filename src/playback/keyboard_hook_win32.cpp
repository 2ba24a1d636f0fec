#include "playback/keyboard_hook_win32.h"

#include "base/unique_handle_win32.h"
#include "base/window_utils_win32.h"
#include "playback/hot_keys.h"

namespace tarvelin {

// The portable hot-key logic mirrors these values of the Windows API.
static_assert(kWmKeyDown == WM_KEYDOWN && kWmSysKeyDown == WM_SYSKEYDOWN);
static_assert(kVkControl == VK_CONTROL && kVkS == 'S' && kVkF6 == VK_F6);
namespace {

constexpr wchar_t kHotKeyClass[] = L"TarvelinStopHotKey";
constexpr int kStopHotKeyId = 1;

struct HookState {
  HookHandle hook;
  ULONGLONG installedAt = 0;
  unsigned installations = 0;
  bool hotKeyRegistered = false;
  bool hotKeyExpected = false;
  bool hotKeySeen = false;
};

HookState& Slot() {
  static HookState slot;
  return slot;
}

class SystemKeyState : public AsyncKeyState {
 public:
  std::uint16_t GetAsyncKeyState(int virtualKey) override {
    return static_cast<std::uint16_t>(::GetAsyncKeyState(virtualKey));
  }
};

LRESULT CALLBACK HotKeyProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_HOTKEY && wParam == kStopHotKeyId) {
    Slot().hotKeySeen = true;
    SharedPlaybackState().stopRequested = true;
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A message-only window of this thread receives the hot key.
HWND HotKeyWindow() {
  static HWND window = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = HotKeyProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHotKeyClass;
    if (!RegisterProgramClass(wc)) return HWND{};
    return CreateWindowExW(0, kHotKeyClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  }();
  return window;
}

HHOOK NewHook() { return SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, GetModuleHandleW(nullptr), 0); }

void UnregisterStopHotKey() {
  if (Slot().hotKeyRegistered) UnregisterHotKey(HotKeyWindow(), kStopHotKeyId);
  Slot().hotKeyRegistered = false;
}

}  // namespace

void InstallKeyboardHook() {
  HookState& slot = Slot();
  // A second hook would call the procedure twice per key and leak the first.
  slot.hook.Reset();
  slot.hook = HookHandle(NewHook());
  slot.installedAt = GetTickCount64();
  ++slot.installations;
  slot.hotKeyExpected = false;
  slot.hotKeySeen = false;
  // Another program may own Ctrl+Alt+S; the hook alone then stops the run.
  UnregisterStopHotKey();
  if (HWND window = HotKeyWindow()) {
    slot.hotKeyRegistered = RegisterHotKey(window, kStopHotKeyId, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'S') != FALSE;
  }
}

void RemoveKeyboardHook() {
  Slot().hook.Reset();
  UnregisterStopHotKey();
}

bool KeyboardHookInstalled() { return static_cast<bool>(Slot().hook); }

void RefreshKeyboardHook() {
  HookState& slot = Slot();
  if (!slot.hook) return;
  const ULONGLONG now = GetTickCount64();
  if (now - slot.installedAt < kHookRefreshMilliseconds) return;
  // The new hook goes in before the old one goes, so no key falls between;
  // a hook the system already removed fails to unhook, which is harmless.
  HookHandle fresh(NewHook());
  if (!fresh) return;
  slot.hook = std::move(fresh);
  slot.installedAt = now;
  ++slot.installations;
}

unsigned KeyboardHookInstallations() { return Slot().installations; }

bool StopHotKeyRegistered() { return Slot().hotKeyRegistered; }
bool StopHotKeyExpected() { return Slot().hotKeyExpected; }
bool StopHotKeySeen() { return Slot().hotKeySeen; }

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    if (code == HC_ACTION) {
      const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      SystemKeyState keys;
      if (IsStopHotKey(HookedKey{code, static_cast<std::uint32_t>(wParam), event->vkCode}, keys)) {
        SharedPlaybackState().stopRequested = true;
        HookState& slot = Slot();
        if (slot.hotKeyRegistered && (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0) slot.hotKeyExpected = true;
      }
    }
  } catch (...) {
  }
  // Always passed on, a match too: returning without calling the next hook
  // would hide the key from the hooks installed before this one.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tarvelin
