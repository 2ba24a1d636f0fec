#pragma once

#include <cstdint>
#include <string>

namespace tarvelin {

// The Windows values the hot keys are defined by, for code that cannot
// include <windows.h>.
inline constexpr int kHcAction = 0;
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmSysKeyDown = 0x0104;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkS = 0x53;
inline constexpr int kVkF6 = 0x75;

// GetAsyncKeyState: bit 15 while the key is down, bit 0 when it has been
// pressed since the previous query.
class AsyncKeyState {
 public:
  virtual ~AsyncKeyState() = default;
  virtual std::uint16_t GetAsyncKeyState(int virtualKey) = 0;
};

// One call of the low-level keyboard hook.
struct HookedKey {
  int code = kHcAction;
  std::uint32_t message = kWmKeyDown;
  std::uint32_t virtualKey = 0;
};

// Whether a hooked keyboard event means Ctrl+S (with or without Alt, either
// Ctrl): the request to stop a run.
bool IsStopHotKey(const HookedKey& key, AsyncKeyState& keys);

// Whether a window message is the F6 press that captures the pointer
// position; modifiers do not matter.
bool IsCaptureKey(std::uint32_t message, std::uint64_t virtualKey);

// A captured coordinate as the position labels show it.
std::string PositionText(std::int32_t value);

}  // namespace tarvelin
