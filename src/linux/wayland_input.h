#pragma once

#include <memory>
#include <optional>
#include <string>

#include "linux/backend_choice.h"
#include "playback/player.h"

class QSocketNotifier;

namespace tarvelin {

class WaylandSession;
class WlrootsMouse;
class KwinMouse;
class SwayStopKey;
class KGlobalAccelStopKey;
class RemoteDesktopPortal;
class PortalMouse;
class GnomeStopKey;
class PortalStopKey;
class SettingsStore;

// The input side under a Wayland session, chosen once at start from what the
// compositor offers (ChooseBackends), behind the ports the player and Form1
// use. Lives as long as the program.
class WaylandInput {
 public:
  // `settings` keeps what the desktop lets the program remember between
  // starts (GNOME's consent).
  explicit WaylandInput(SettingsStore* settings = nullptr);
  ~WaylandInput();
  WaylandInput(const WaylandInput&) = delete;
  WaylandInput& operator=(const WaylandInput&) = delete;

  bool Connected() const;
  const CompositorOffer& Offer() const { return offer_; }
  const BackendChoice& Choice() const { return choice_; }

  // Null where the compositor offers none: then nothing clicks, and no key
  // is watched.
  Mouse* ClickMouse();
  KeyboardHook* StopKey();
  // F6; empty when the compositor gave no position.
  std::optional<PointerPosition> PointerPositionNow();

  // What the desktop must grant before input goes through (GNOME's consent
  // to the remote desktop session, asked for once); granted at once
  // elsewhere. InputJustGranted: the user was asked just now.
  PortalConsent PrepareInput();
  bool InputJustGranted() const;
  // The desktop remembers the user's consent between starts.
  bool ConsentRemembered() const;

 private:
  std::unique_ptr<WaylandSession> session_;
  std::unique_ptr<WlrootsMouse> wlrootsMouse_;
  std::unique_ptr<KwinMouse> kwinMouse_;
  std::unique_ptr<SwayStopKey> swayStopKey_;
  std::unique_ptr<KGlobalAccelStopKey> kGlobalAccelStopKey_;
  std::unique_ptr<RemoteDesktopPortal> portal_;
  std::unique_ptr<PortalMouse> portalMouse_;
  std::unique_ptr<GnomeStopKey> gnomeStopKey_;
  std::unique_ptr<PortalStopKey> portalStopKey_;
  std::unique_ptr<KeyboardHook> portalOrGnomeStopKey_;
  QSocketNotifier* sessionNotifier_ = nullptr;
  QSocketNotifier* swayNotifier_ = nullptr;
  CompositorOffer offer_;
  BackendChoice choice_;
};

// Whether the desktop looks like KDE Plasma (XDG_CURRENT_DESKTOP).
bool IsKdeDesktop(const char* currentDesktop);
// Whether the desktop is labwc (XDG_CURRENT_DESKTOP, "labwc:wlroots").
bool IsLabwcDesktop(const char* currentDesktop);

}  // namespace tarvelin
