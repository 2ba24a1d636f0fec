#pragma once

#include <bitset>
#include <cstdint>

#include "playback/hot_keys.h"

namespace tarvelin {

// Key states kept from a stream of raw presses and releases, answered as
// GetAsyncKeyState answers them, so a system without that call can feed the
// same stop hot key decision.
class RawKeyState : public AsyncKeyState {
 public:
  // Takes one raw event of `virtualKey`; true when it completes Ctrl+S.
  bool OnRawKey(int virtualKey, bool pressed);
  // Every key up, nothing pressed since.
  void Reset();

  std::uint16_t GetAsyncKeyState(int virtualKey) override;

 private:
  std::bitset<256> down_;
  std::bitset<256> pressedSince_;
};

}  // namespace tarvelin
