#pragma once

#include <windows.h>

#include "playback/player.h"

namespace tarvelin {

// The process-wide low-level keyboard hook of a run. It sets
// SharedPlaybackState().stopRequested on Ctrl+S and never swallows a key.
// With it, for the same time, Ctrl+Alt+S is this thread's hot key: it stops
// the run as well, survives a hook the system removed, and its message gives
// the program the right to take the foreground.
void InstallKeyboardHook();  // replaces a hook that is still installed
void RemoveKeyboardHook();   // does nothing when none is installed
bool KeyboardHookInstalled();

// Puts a fresh hook in place of the installed one, at most every
// kHookRefreshMilliseconds; nothing outside a run.
inline constexpr ULONGLONG kHookRefreshMilliseconds = 500;
void RefreshKeyboardHook();
// Counts the hooks installed so far, refreshes included.
unsigned KeyboardHookInstallations();

// Ctrl+Alt+S as the hot key of this run.
bool StopHotKeyRegistered();
// Whether the hook matched the stop key with Alt down in this run, so that the
// hot key's message is to come.
bool StopHotKeyExpected();
// Whether that message has been handled in this run.
bool StopHotKeySeen();

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// The hook as the player sees it.
class Win32KeyboardHook : public KeyboardHook {
 public:
  void InstallKeyboardHook() override { tarvelin::InstallKeyboardHook(); }
  void RemoveKeyboardHook() override { tarvelin::RemoveKeyboardHook(); }
};

}  // namespace tarvelin
