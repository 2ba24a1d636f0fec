#pragma once

#include <cstdint>
#include <optional>

#include "playback/display_x11.h"
#include "playback/player.h"

namespace tarvelin {

// The pointer and the left button through XTest: what reaches every X client
// as if the user had moved and clicked. Without a connection (or without
// XTest on the server) every call does nothing, as a refused call does.
class X11Mouse : public Mouse {
 public:
  explicit X11Mouse(_XDisplay* display);

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  void SingleClick() override;
  void DoubleClick() override;

  bool Available() const { return display_ != nullptr; }

 private:
  void Button(bool down);
  _XDisplay* display_;
};

// The pointer's position on the root window, in the space MoveMouse uses.
std::optional<PointerPosition> QueryPointerPosition(_XDisplay* display);

}  // namespace tarvelin
