#include "playback/input_guard.h"

namespace tarvelin {

std::string PrivilegedSpotText(std::int32_t x, std::int32_t y) {
  return "The window at " + std::to_string(x) + ", " + std::to_string(y) +
         " belongs to a program that runs as administrator. Windows does not let Tarvelin click it, so "
         "nothing happens there.\rTo play actions on such programs, close Tarvelin and run it as administrator.";
}

bool MorePrivileged(IntegrityRead read, std::uint32_t theirs, std::uint32_t ours) {
  switch (read) {
    case IntegrityRead::kRead: return theirs > ours;
    case IntegrityRead::kAccessDenied: return true;
    case IntegrityRead::kGone: return false;
  }
  return false;
}

bool GuardedMouse::AwaitUserDesktop(bool refused, bool& paused) {
  for (;;) {
    if (Stopping()) return false;
    if (!refused && session_.UserInputDesktop()) return true;
    refused = false;
    paused = true;
    // The wait handles messages: the Stop click and the stop key still work.
    if (!waiter_.WaitSeconds(kPausedPollSeconds)) {
      state_.quitSeen = true;
      return false;
    }
  }
}

void GuardedMouse::MoveMouse(std::int32_t x, std::int32_t y) {
  // Windows removes a low-level hook that once took too long, and says
  // nothing; offering to put it back at every row keeps Ctrl+S alive.
  session_.RefreshStopKey();
  bool paused = false;
  if (!AwaitUserDesktop(false, paused)) return;
  if (!toldPrivileged_ && session_.SpotMorePrivileged(x, y)) {
    toldPrivileged_ = true;
    boxes_.Show(PrivilegedSpotText(x, y), kAppTitle, MessageIcon::kWarning);
    if (Stopping()) return;
  }
  inner_.MoveMouse(x, y);
  if (session_.LastInputRefused() && AwaitUserDesktop(true, paused)) inner_.MoveMouse(x, y);
}

// A click that comes due while the user is away is not made: where the
// pointer is when the user comes back is the user's, not the row's. The run
// goes on with its next row.
template <typename Click>
void GuardedMouse::Guarded(Click click) {
  bool paused = false;
  if (!AwaitUserDesktop(false, paused) || paused) return;
  click();
  if (session_.LastInputRefused()) AwaitUserDesktop(true, paused);
}

void GuardedMouse::SingleClick() {
  Guarded([this] { inner_.SingleClick(); });
}

void GuardedMouse::DoubleClick() {
  Guarded([this] { inner_.DoubleClick(); });
}

}  // namespace tarvelin
