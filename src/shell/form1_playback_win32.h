#pragma once

#include <windows.h>

#include "playback/focus_after_run.h"
#include "playback/input_guard.h"
#include "playback/input_session_win32.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/mouse_win32.h"
#include "playback/player_win32.h"
#include "playback/position_capture_win32.h"

namespace tarvelin {

class MainWindow;

// Playback and F6 capture wired to Form1. Created once Form1's controls
// exist.
class Form1Playback : private PlayerWindow, private ForegroundPort {
 public:
  explicit Form1Playback(MainWindow& form);
  ~Form1Playback() override = default;
  Form1Playback(const Form1Playback&) = delete;
  Form1Playback& operator=(const Form1Playback&) = delete;

  // PushButton5_Click: Start or Stop, decided by the button's caption.
  void PushButton5_Click();

  // For Form1's message filter: F6 capture. Never consumes the key.
  bool CaptureF6(const MSG& msg) { return capture_.FilterMessage(msg); }

 private:
  // PlayerWindow on Form1.
  std::string Button5Caption() override;
  void SetButton5Caption(std::string_view caption) override;
  void Minimize() override;
  void MakeVisible() override;
  void SetFocus() override;
  void ClearHiddenInTray() override;

  // ForegroundPort on Form1.
  bool TakeForeground() override;
  bool StopHotKeyExpected() override { return tarvelin::StopHotKeyExpected(); }
  bool StopHotKeySeen() override { return tarvelin::StopHotKeySeen(); }

  MainWindow& form_;
  Win32Mouse mouse_;
  Win32InputSession session_{mouse_};
  Win32KeyboardHook hook_;
  Win32Waiter waiter_;
  PositionCapture capture_;
  GuardedMouse guardedMouse_;
};

}  // namespace tarvelin
