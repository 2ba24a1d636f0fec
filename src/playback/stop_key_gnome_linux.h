#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "playback/player.h"

struct _GSettings;
struct _GSettingsBackend;

namespace tarvelin {

// The stop hot key on GNOME, where only the Shell sees keys typed into other
// programs and GNOME 43 has no global-shortcuts portal: while a run lasts,
// Ctrl+S and Ctrl+Alt+S are custom keyboard shortcuts of GNOME's own (the
// ones its Settings lists under Keyboard, Custom Shortcuts) that run this
// program with --stop, which reaches the running program's stop socket.
// GNOME's media-keys daemon carries them out, and the Shell keeps a bound
// key from the focused program. Only shortcuts of the program's own are
// added and taken away; the user's are left as they are. Ones left behind by
// a program that was killed during a run are taken away when the next one
// starts.
class GnomeStopKey : public KeyboardHook {
 public:
  // `command`: the command line the keys run. `ownerRuns` says whether the
  // process that added shortcuts still runs; `backend`: where the settings
  // are kept (none: the desktop's own). Tests give their own of both.
  explicit GnomeStopKey(std::string command, std::function<bool(long pid)> ownerRuns = {},
                        _GSettingsBackend* backend = nullptr);
  ~GnomeStopKey() override;
  GnomeStopKey(const GnomeStopKey&) = delete;
  GnomeStopKey& operator=(const GnomeStopKey&) = delete;

  // False where GNOME's media-keys settings are not installed.
  bool Available() const { return keys_ != nullptr; }
  bool Installed() const { return installed_; }

  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;

 private:
  void TakeOursAway();

  std::string command_;
  _GSettings* keys_ = nullptr;
  std::vector<_GSettings*> bindings_;
  bool installed_ = false;
};

// Whether GNOME's media-keys daemon, which carries out the shortcuts, runs in
// this session.
bool GnomeMediaKeysRunning();

// Where the program's shortcuts live in GNOME's settings, and their keys.
inline constexpr const char* kGnomeStopBindingPaths[] = {
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tarvelin-stop/",
    "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tarvelin-stop-alt/"};
inline constexpr const char* kGnomeStopAccelerators[] = {"<Control>s", "<Control><Alt>s"};

// The list of custom shortcuts with the program's own added at its end, or
// taken out; the others stay as they are, in their order.
std::vector<std::string> WithGnomeStopBindings(std::vector<std::string> list, bool ours);

// A shortcut's name, which says which process added it (GNOME's Settings
// shows it), and the process read back from such a name.
std::string GnomeStopBindingName(long pid);
std::optional<long> GnomeStopBindingOwner(std::string_view name);

}  // namespace tarvelin
