#pragma once

#include "playback/player.h"

namespace tarvelin {

class WaylandSession;

// What the Wayland pointers share: a click is its presses and releases sent
// together, with no delay between the pairs of a double click, then the
// compositor's events are read so that none pile up during a long run.
class WaylandMouse : public Mouse {
 public:
  void SingleClick() override { Clicks(1); }
  void DoubleClick() override { Clicks(2); }

 protected:
  explicit WaylandMouse(WaylandSession& session) : session_(session) {}
  // Whether the compositor gave the pointer.
  virtual bool Ready() const = 0;
  // One press or release of the left button.
  virtual void Button(bool down) = 0;

  WaylandSession& session_;

 private:
  void Clicks(int count);
};

}  // namespace tarvelin
