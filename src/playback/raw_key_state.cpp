/*
 * Tracks key states from raw press and release events and answers GetAsyncKeyState from them, so
 * IsStopHotKey can judge Ctrl+S without the system call.
 */
#include "playback/raw_key_state.h"

namespace tarvelin {
namespace {

constexpr std::uint32_t kWmKeyUp = 0x0101;

// Only codes 1 to 255 index the bitsets; others are never stored and read as 0.
bool Known(int virtualKey) { return virtualKey > 0 && virtualKey < 256; }

}  // namespace

bool RawKeyState::OnRawKey(int virtualKey, bool pressed) {
  const HookedKey key{kHcAction, pressed ? kWmKeyDown : kWmKeyUp,
                      static_cast<std::uint32_t>(virtualKey > 0 ? virtualKey : 0)};
  // Decided before the event's own key changes state, as a hook sees it.
  const bool stops = IsStopHotKey(key, *this);
  if (Known(virtualKey)) {
    const auto bit = static_cast<std::size_t>(virtualKey);
    down_[bit] = pressed;
    if (pressed) pressedSince_[bit] = true;
  }
  return stops;
}

void RawKeyState::Reset() {
  down_.reset();
  pressedSince_.reset();
}

std::uint16_t RawKeyState::GetAsyncKeyState(int virtualKey) {
  if (!Known(virtualKey)) return 0;
  const auto bit = static_cast<std::size_t>(virtualKey);
  const std::uint16_t state = static_cast<std::uint16_t>((down_[bit] ? 0x8000 : 0) | (pressedSince_[bit] ? 1 : 0));
  // The low bit reports a press once, then clears until the next press.
  pressedSince_[bit] = false;
  return state;
}

}  // namespace tarvelin
