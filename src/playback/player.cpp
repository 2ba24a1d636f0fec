#include "playback/player.h"

#include "shell/command_runner.h"
#include "base/texts.h"

namespace tarvelin {

PlaybackState& SharedPlaybackState() {
  static PlaybackState state;
  return state;
}

void Player::PushButton5_Click() {
  CommandRunner runner(kPlayerHandlerName, ports_.boxes);
  // A click during a run stops it whatever the list now holds: a run whose
  // list was emptied through the tray must still be stoppable.
  if (state_.running) {
    StopClick(runner);
    return;
  }
  // Otherwise the empty test comes first, whatever the caption says.
  if (runner.Test(100, [&] { return list_.Empty(); })) {
    runner.Step(156, [&] { ports_.boxes.Show(kNoItemsInTheList, kAppTitle, MessageIcon::kNone); });
    return;
  }
  if (runner.Test(102, [&] { return ports_.window.Button5Caption() == kStartRunningCaption; })) {
    Run(runner);
  } else {
    StopClick(runner);
  }
}

void Player::Run(CommandRunner& runner) {
  struct Running {
    explicit Running(PlaybackState& state) : state(state) { state.running = true; }
    ~Running() { state.running = false; }
    PlaybackState& state;
  } running(state_);

  runner.Step(104, [&] { ports_.window.SetButton5Caption(kStopRunningCaption); });
  runner.Step(106, [&] { ports_.window.Minimize(); });
  runner.Step(108, [&] { ports_.hook.InstallKeyboardHook(); });
  runner.Step(110, [&] {
    state_.stopRequested = false;
    state_.quitSeen = false;
  });
  std::int32_t index = 0;
  runner.Step(112, [&] { index = 1; });

  // Rows are read afresh at every use: the list may be edited while the run
  // yields, and a row that has gone is reported like any other failed read.
  // A list emptied meanwhile leaves no row to play: the run ends as a stop
  // ends it, instead of reporting every read and clicking wherever the
  // pointer happens to be.
  auto row = [&]() -> const Action& { return list_.Row(static_cast<std::size_t>(index)); };
  for (;;) {
    if (list_.Empty()) break;
    runner.Step(114, [&] {
      const std::int32_t x = TextToInt32(row().x, format_);
      const std::int32_t y = TextToInt32(row().y, format_);
      ports_.mouse.MoveMouse(x, y);
    });
    if (runner.Test(116, [&] { return Stopping(); })) break;
    if (list_.Empty()) break;
    if (runner.Test(118, [&] { return row().kind == kSingleClick; })) {
      runner.Step(120, [&] { ports_.mouse.SingleClick(); });
    } else if (runner.Test(122, [&] { return row().kind == kDoubleClick; })) {
      runner.Step(124, [&] { ports_.mouse.DoubleClick(); });
    }
    if (runner.Test(126, [&] { return Stopping(); })) break;
    if (list_.Empty()) break;
    bool yielded = false;
    runner.Step(128, [&] {
      const double seconds = TextToDouble(row().wait, format_);
      yielded = seconds > 0;
      if (!ports_.waiter.WaitSeconds(seconds)) state_.quitSeen = true;
    });
    // A pass whose wait did not yield still yields once, so that a list of
    // zero waits can be stopped by the hot key and the Stop button.
    if (!yielded) {
      runner.Step(128, [&] {
        if (!ports_.waiter.Yield()) state_.quitSeen = true;
      });
    }
    if (runner.Test(130, [&] { return Stopping(); })) break;
    runner.Step(132, [&] { ++index; });
    if (runner.Test(134, [&] { return static_cast<std::int64_t>(list_.Count()) < index; })) {
      runner.Step(136, [&] { index = 1; });
    }
    if (runner.Test(138, [&] { return Stopping(); })) break;
  }

  if (state_.quitSeen) {
    // The program is closing: leave the window alone and only let go of the
    // hook, which the close handler may already have removed.
    try {
      ports_.hook.RemoveKeyboardHook();
    } catch (...) {
    }
    return;
  }
  runner.Step(140, [&] { ports_.window.SetButton5Caption(kStartRunningCaption); });
  runner.Step(142, [&] { ports_.window.MakeVisible(); });
  runner.Step(144, [&] { ports_.window.SetFocus(); });
  // Separate guards: a failure to clear the flag must not leave the hook in.
  runner.Step(146, [&] { ports_.window.ClearHiddenInTray(); });
  runner.Step(146, [&] { ports_.hook.RemoveKeyboardHook(); });
}

void Player::StopClick(CommandRunner& runner) {
  runner.Step(148, [&] { state_.stopRequested = true; });
  runner.Step(150, [&] {
    if (!ports_.waiter.Yield()) state_.quitSeen = true;
  });
  runner.Step(152, [&] {
    if (!ports_.waiter.Yield()) state_.quitSeen = true;
  });
  runner.Step(154, [&] { ports_.hook.RemoveKeyboardHook(); });
}

}  // namespace tarvelin
