#pragma once

#include <cstdint>

#include "playback/mouse_wayland.h"

struct zwlr_virtual_pointer_v1;

namespace tarvelin {

class WaylandSession;

// The pointer and the left button through a virtual pointer of wlroots
// compositors (sway and others), made once for the program's life: moves are
// absolute over the layout's box, so a spot is a global layout position.
class WlrootsMouse : public WaylandMouse {
 public:
  explicit WlrootsMouse(WaylandSession& session);
  ~WlrootsMouse() override;
  WlrootsMouse(const WlrootsMouse&) = delete;
  WlrootsMouse& operator=(const WlrootsMouse&) = delete;

  bool Available() const { return pointer_ != nullptr; }

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  // A motion of nothing: the pointer stays, the compositor looks again at
  // what is under it.
  void Nudge();

 private:
  bool Ready() const override { return Available(); }
  void Button(bool down) override;
  zwlr_virtual_pointer_v1* pointer_ = nullptr;
};

}  // namespace tarvelin
