#include "playback/keyboard_hook_win32.h"

#include "base/unique_handle_win32.h"
#include "playback/hot_keys.h"

namespace tarvelin {

// The portable hot-key logic mirrors these values of the Windows API.
static_assert(kWmKeyDown == WM_KEYDOWN && kWmSysKeyDown == WM_SYSKEYDOWN);
static_assert(kVkControl == VK_CONTROL && kVkS == 'S' && kVkF6 == VK_F6);
namespace {

HookHandle& Slot() {
  static HookHandle slot;
  return slot;
}

class SystemKeyState : public AsyncKeyState {
 public:
  std::uint16_t GetAsyncKeyState(int virtualKey) override {
    return static_cast<std::uint16_t>(::GetAsyncKeyState(virtualKey));
  }
};

}  // namespace

void InstallKeyboardHook() {
  // A second hook would call the procedure twice per key and leak the first.
  Slot().Reset();
  Slot() = HookHandle(SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardHookProc, GetModuleHandleW(nullptr), 0));
}

void RemoveKeyboardHook() { Slot().Reset(); }

bool KeyboardHookInstalled() { return static_cast<bool>(Slot()); }

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    if (code == HC_ACTION) {
      const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
      SystemKeyState keys;
      if (IsStopHotKey(HookedKey{code, static_cast<std::uint32_t>(wParam), event->vkCode}, keys)) {
        SharedPlaybackState().stopRequested = true;
      }
    }
  } catch (...) {
  }
  // Always passed on, a match too: returning without calling the next hook
  // would hide the key from the hooks installed before this one.
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tarvelin
