#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// What a Wayland compositor offers the program, learned at start.
struct CompositorOffer {
  bool virtualPointer = false;       // zwlr_virtual_pointer_manager_v1 (sway, wlroots)
  bool fakeInput = false;            // org_kde_kwin_fake_input (KWin, for programs its desktop entry allows)
  bool layerShell = false;           // zwlr_layer_shell_v1, with outputs and a seat
  bool swayIpc = false;              // sway's IPC socket answered
  bool kGlobalAccel = false;         // org.kde.kglobalaccel on the session bus
  bool kwin = false;                 // the desktop is KDE Plasma (for what to tell the user)
  bool labwc = false;                // the desktop is labwc (for what to tell the user)
  bool remoteDesktopPortal = false;  // org.freedesktop.portal.RemoteDesktop with a pointer and monitors (GNOME)
  bool gnomeMediaKeys = false;       // GNOME's media-keys daemon, which runs custom shortcuts
  bool shortcutsPortal = false;      // org.freedesktop.portal.GlobalShortcuts (GNOME 48 and later)
};

enum class ClickBackend { kNone, kWlroots, kKwin, kPortal };
// kPortalNudge: full-screen windows told of the pointer by a motion of
// nothing through the portal, so F6 needs the portal's session too.
enum class CaptureBackend { kNone, kLayerShell, kPortalNudge };
// kPortalShortcuts: the portal's shortcuts for the run's duration; GNOME's
// custom shortcuts serve a run for which the desktop bound none.
enum class StopKeyBackend { kNone, kSwayIpc, kKGlobalAccel, kGnomeShortcut, kPortalShortcuts };

struct BackendChoice {
  ClickBackend clicks = ClickBackend::kNone;
  CaptureBackend capture = CaptureBackend::kNone;
  StopKeyBackend stopKey = StopKeyBackend::kNone;
  bool operator==(const BackendChoice&) const = default;
};

// The one place the Wayland input side is chosen: the compositor's own
// protocols first, in the order that serves it best.
BackendChoice ChooseBackends(const CompositorOffer& offer);

// The plain box shown at start when part of the input side is missing: what
// will not work and what does. Empty when everything works.
std::string MissingInputNotice(const BackendChoice& choice, const CompositorOffer& offer);

// What F6 says where the compositor gives no way to read the pointer.
inline constexpr std::string_view kNoPositionCapture =
    "This Wayland desktop does not let Tarvelin read the pointer's position, so F6 cannot capture it here. F6 "
    "works in an X11 session, on sway, on KDE Plasma and on GNOME.";

// What F6 says where the desktop gave no position in time: the captions
// keep what they held rather than take a spot the pointer reached later.
inline constexpr std::string_view kPositionNotRead =
    "F6 could not read the pointer's position: the desktop did not say where the pointer is. The X and Y "
    "positions were not changed. Hold the pointer still over the spot and press F6 again.";

// Under a Wayland session on X11 (XWayland): X11's input reaches only X11
// programs.
inline constexpr std::string_view kXWaylandNotice =
    "This desktop runs a Wayland session, but Tarvelin runs on X11 (XWayland) here. It moves the pointer, "
    "clicks and watches for Ctrl + Alt + S through X11, so it reaches only programs that run on X11 or XWayland.";

// What the user is told when the desktop's consent to control the pointer
// (GNOME's "Remote desktop" dialog) was not given; empty where nothing needs
// saying (granted, or an earlier dialog still open). `remembers`: the
// desktop keeps the answer between starts.
enum class PortalConsent;
std::string ConsentNotice(PortalConsent consent, bool remembers = false);

// F6 right after the dialog: the pointer may have gone to the dialog's
// buttons since F6 was pressed.
inline constexpr std::string_view kPointAgain =
    "Tarvelin may now read the pointer's position. Point at the spot again and press F6.";

}  // namespace tarvelin
