#pragma once

#include <windows.h>

#include "playback/player.h"

namespace tarvelin {

// The process-wide low-level keyboard hook of a run. It sets
// SharedPlaybackState().stopRequested on Ctrl+S and never swallows a key.
void InstallKeyboardHook();  // replaces a hook that is still installed
void RemoveKeyboardHook();   // does nothing when none is installed
bool KeyboardHookInstalled();

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// The hook as the player sees it.
class Win32KeyboardHook : public KeyboardHook {
 public:
  void InstallKeyboardHook() override { tarvelin::InstallKeyboardHook(); }
  void RemoveKeyboardHook() override { tarvelin::RemoveKeyboardHook(); }
};

}  // namespace tarvelin
