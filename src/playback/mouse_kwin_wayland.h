#pragma once

#include <cstdint>

#include "playback/mouse_wayland.h"

namespace tarvelin {

class WaylandSession;

// The pointer and the left button through KWin's fake input, which takes
// global layout positions as they are. KWin offers it only to a program whose
// desktop entry asks for it (X-KDE-Wayland-Interfaces).
class KwinMouse : public WaylandMouse {
 public:
  explicit KwinMouse(WaylandSession& session);
  ~KwinMouse() override;
  KwinMouse(const KwinMouse&) = delete;
  KwinMouse& operator=(const KwinMouse&) = delete;

  bool Available() const { return available_; }

  void MoveMouse(std::int32_t x, std::int32_t y) override;
  // A motion of nothing: the pointer stays, the compositor looks again at
  // what is under it.
  void Nudge();

 private:
  bool Ready() const override { return available_; }
  void Button(bool down) override;
  bool available_ = false;
  // Syncs KWin has not yet answered, and actions since the last one.
  int ahead_ = 0;
  int sinceSync_ = 0;
};

}  // namespace tarvelin
