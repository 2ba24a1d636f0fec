#include "playback/hot_keys.h"

namespace tarvelin {

bool IsStopHotKey(const HookedKey& key, AsyncKeyState& keys) {
  if (key.code != kHcAction) return false;
  if ((keys.GetAsyncKeyState(kVkControl) & 0x8000) == 0) return false;
  // S is queried whenever Ctrl is down, so its "pressed since" bit is used up
  // here as before. The event being hooked counts too: its own key's
  // asynchronous state is only updated after every hook has seen it, so the
  // press of S that completes Ctrl+S is not yet visible in the query.
  const bool pressedSince = (keys.GetAsyncKeyState(kVkS) & 0x0001) != 0;
  const bool isSPress =
      key.virtualKey == static_cast<std::uint32_t>(kVkS) && (key.message == kWmKeyDown || key.message == kWmSysKeyDown);
  return pressedSince || isSPress;
}

bool IsCaptureKey(std::uint32_t message, std::uint64_t virtualKey) {
  return (message == kWmKeyDown || message == kWmSysKeyDown) && virtualKey == static_cast<std::uint64_t>(kVkF6);
}

std::string PositionText(std::int32_t value) { return std::to_string(value); }

}  // namespace tarvelin
