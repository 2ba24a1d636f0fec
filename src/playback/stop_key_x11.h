#pragma once

#include "playback/display_x11.h"
#include "playback/player.h"
#include "playback/raw_key_state.h"

namespace tarvelin {

// The stop hot key on X11: XInput 2 raw key events on the root window, which
// the server copies to this connection for every key of every client. No key
// is grabbed, so Ctrl+S still reaches the program it was typed into. Events
// are selected only while a run lasts (between install and remove).
class X11StopKey : public KeyboardHook {
 public:
  X11StopKey(_XDisplay* display, PlaybackState& state);
  ~X11StopKey() override;
  X11StopKey(const X11StopKey&) = delete;
  X11StopKey& operator=(const X11StopKey&) = delete;

  // False without XInput 2.1 on the server: only the Stop button ends a run.
  bool Available() const { return opcode_ >= 0; }
  bool Installed() const { return installed_; }

  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;

  // Reads whatever has arrived on the connection; called when its socket is
  // readable (and after anything that may have read ahead into its queue).
  void HandlePendingEvents();

 private:
  void Select(bool rawKeys);
  int VirtualKeyOf(unsigned keycode) const;

  _XDisplay* display_;
  PlaybackState& state_;
  int opcode_ = -1;
  bool installed_ = false;
  RawKeyState keys_;
};

}  // namespace tarvelin
