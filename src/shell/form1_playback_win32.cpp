#include "shell/form1_playback_win32.h"

#include "shell/main_window_win32.h"

namespace tarvelin {

Form1Playback::Form1Playback(MainWindow& form)
    : form_(form),
      capture_(
          form.Hwnd(), [&form](std::string_view text) { form.SetXPositionCaption(text); },
          [&form](std::string_view text) { form.SetYPositionCaption(text); }),
      guardedMouse_(mouse_, session_, waiter_, form.Boxes(), SharedPlaybackState()) {
  // Message boxes run their own modal loops, which the program's filter
  // does not see; F6 in a box of Form1 captures as it does in Form1.
  capture_.WatchModalLoops();
}

void Form1Playback::PushButton5_Click() {
  if (!SharedPlaybackState().running) guardedMouse_.BeginRun();
  // The regional settings are read at each click, as the wait field does.
  Player player(form_.List(), PlayerPorts{*this, guardedMouse_, hook_, waiter_, form_.Boxes()},
                form_.CurrentNumberFormat(), SharedPlaybackState());
  player.PushButton5_Click();
}

std::string Form1Playback::Button5Caption() { return form_.PushButton5Caption(); }
void Form1Playback::SetButton5Caption(std::string_view caption) { form_.SetPushButton5Caption(caption); }
void Form1Playback::Minimize() { form_.Minimize(); }
void Form1Playback::MakeVisible() { form_.ShowNormal(); }
void Form1Playback::SetFocus() { FocusAfterRun(*this, waiter_); }
void Form1Playback::ClearHiddenInTray() { form_.SetHiddenInTray(false); }

bool Form1Playback::TakeForeground() {
  form_.Focus();
  return GetForegroundWindow() == form_.Hwnd();
}

}  // namespace tarvelin
