#include "linux/wayland_input.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <functional>
#include <string_view>

#include "playback/mouse_kwin_wayland.h"
#include "playback/mouse_wlroots_wayland.h"
#include "playback/position_capture_portal_qt.h"
#include "playback/position_capture_wayland.h"
#include "playback/remote_desktop_portal_qt.h"
#include "playback/stop_key_gnome_linux.h"
#include "playback/stop_key_kglobalaccel_qt.h"
#include "playback/stop_key_portal_qt.h"
#include "playback/stop_key_sway_linux.h"
#include "playback/wayland_session_wayland.h"

namespace tarvelin {
namespace {

// For a shell's command line: one word, whatever it holds.
std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A session-bus connection of the portals' own: the portal knows a program
// by its app id only if it says so before its first portal call on the
// connection, and Qt's own connection has asked the portal things (its
// settings, for the theme) before the program's code runs.
QDBusConnection PortalBus() {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("tarvelin-portal"));
}

// The portal's shortcuts for a run; where the desktop bound none (the user
// declined its dialog), GNOME's custom shortcuts serve that run instead.
class PortalOrGnomeStopKey : public KeyboardHook {
 public:
  PortalOrGnomeStopKey(PortalStopKey& portal, KeyboardHook* gnome) : portal_(portal), gnome_(gnome) {}
  void InstallKeyboardHook() override {
    portal_.InstallKeyboardHook();
    if (!portal_.Installed() && gnome_) gnome_->InstallKeyboardHook();
  }
  void RemoveKeyboardHook() override {
    portal_.RemoveKeyboardHook();
    if (gnome_) gnome_->RemoveKeyboardHook();
  }

 private:
  PortalStopKey& portal_;
  KeyboardHook* gnome_;
};

}  // namespace

bool IsKdeDesktop(const char* currentDesktop) {
  if (!currentDesktop) return false;
  const std::string_view desktops = currentDesktop;
  return desktops.find("KDE") != std::string_view::npos;
}

bool IsLabwcDesktop(const char* currentDesktop) {
  return currentDesktop && std::string_view(currentDesktop).find("labwc") != std::string_view::npos;
}

WaylandInput::WaylandInput(SettingsStore* settings) : session_(std::make_unique<WaylandSession>()) {
  if (!*session_) return;
  offer_.virtualPointer = session_->VirtualPointerManager() != nullptr;
  offer_.fakeInput = session_->FakeInput() != nullptr;
  offer_.layerShell = CanCapturePointerPosition(*session_);
  offer_.labwc = IsLabwcDesktop(std::getenv("XDG_CURRENT_DESKTOP"));
  offer_.kwin = IsKdeDesktop(std::getenv("XDG_CURRENT_DESKTOP")) || session_->Offers("org_kde_plasma_shell") ||
                session_->Offers("org_kde_kwin_server_decoration_manager");
  const char* swaySocket = std::getenv("SWAYSOCK");
  if (swaySocket && *swaySocket) {
    swayStopKey_ = std::make_unique<SwayStopKey>(swaySocket, SharedPlaybackState());
    offer_.swayIpc = swayStopKey_->Available();
  }
  if (!offer_.swayIpc) {
    swayStopKey_.reset();
    kGlobalAccelStopKey_ = std::make_unique<KGlobalAccelStopKey>(SharedPlaybackState());
    offer_.kGlobalAccel = kGlobalAccelStopKey_->Available();
    if (!offer_.kGlobalAccel) kGlobalAccelStopKey_.reset();
  }
  // GNOME: the portal, asked only where the compositor's own protocols are
  // missing (it starts a service and is slow to answer the first time).
  // KDE Plasma's clicks stay its fake input's, which its desktop entry
  // grants.
  if (!offer_.virtualPointer && !offer_.fakeInput && !offer_.kwin) {
    portal_ = std::make_unique<RemoteDesktopPortal>(PortalBus(), settings);
    offer_.remoteDesktopPortal = portal_->Offered();
    if (!offer_.remoteDesktopPortal) portal_.reset();
  }
  // GNOME 48 and later: the keys reach the program as a signal on the bus,
  // with no process started for each press.
  if (!offer_.swayIpc && !offer_.kGlobalAccel && portal_) {
    portalStopKey_ = std::make_unique<PortalStopKey>(SharedPlaybackState(), PortalBus());
    offer_.shortcutsPortal = portalStopKey_->Available();
    if (!offer_.shortcutsPortal) portalStopKey_.reset();
  }
  if (!offer_.swayIpc && !offer_.kGlobalAccel && GnomeMediaKeysRunning()) {
    // The keys run this same program with --stop.
    gnomeStopKey_ =
        std::make_unique<GnomeStopKey>(ShellQuoted(QCoreApplication::applicationFilePath().toStdString()) + " --stop");
    offer_.gnomeMediaKeys = gnomeStopKey_->Available();
    if (!offer_.gnomeMediaKeys) gnomeStopKey_.reset();
  }
  choice_ = ChooseBackends(offer_);
  if (choice_.stopKey == StopKeyBackend::kPortalShortcuts) {
    portalOrGnomeStopKey_ = std::make_unique<PortalOrGnomeStopKey>(*portalStopKey_, gnomeStopKey_.get());
  }

  if (choice_.clicks == ClickBackend::kWlroots) {
    wlrootsMouse_ = std::make_unique<WlrootsMouse>(*session_);
    if (!wlrootsMouse_->Available()) choice_.clicks = ClickBackend::kNone;
  } else if (choice_.clicks == ClickBackend::kKwin) {
    kwinMouse_ = std::make_unique<KwinMouse>(*session_);
    if (!kwinMouse_->Available()) choice_.clicks = ClickBackend::kNone;
  } else if (choice_.clicks == ClickBackend::kPortal) {
    portalMouse_ = std::make_unique<PortalMouse>(*portal_);
  }
  // The compositor's events are read as they come (outputs that change, the
  // answers to the overlay), so none pile up on the connection.
  sessionNotifier_ = new QSocketNotifier(static_cast<qintptr>(session_->Fd()), QSocketNotifier::Read);
  QObject::connect(sessionNotifier_, &QSocketNotifier::activated, [this] {
    if (!session_->DispatchPending()) sessionNotifier_->setEnabled(false);
  });
  if (swayStopKey_) {
    swayNotifier_ = new QSocketNotifier(static_cast<qintptr>(swayStopKey_->EventFd()), QSocketNotifier::Read);
    QObject::connect(swayNotifier_, &QSocketNotifier::activated, [this] {
      swayStopKey_->HandlePendingEvents();
      if (swayStopKey_->Lost()) swayNotifier_->setEnabled(false);
    });
  }
}

WaylandInput::~WaylandInput() {
  // Before the sockets they watch close.
  delete sessionNotifier_;
  delete swayNotifier_;
}

bool WaylandInput::Connected() const { return static_cast<bool>(*session_); }

Mouse* WaylandInput::ClickMouse() {
  if (wlrootsMouse_ && choice_.clicks == ClickBackend::kWlroots) return wlrootsMouse_.get();
  if (kwinMouse_ && choice_.clicks == ClickBackend::kKwin) return kwinMouse_.get();
  if (portalMouse_ && choice_.clicks == ClickBackend::kPortal) return portalMouse_.get();
  return nullptr;
}

KeyboardHook* WaylandInput::StopKey() {
  if (swayStopKey_) return swayStopKey_.get();
  if (portalOrGnomeStopKey_) return portalOrGnomeStopKey_.get();
  if (kGlobalAccelStopKey_) return kGlobalAccelStopKey_.get();
  if (gnomeStopKey_) return gnomeStopKey_.get();
  return nullptr;
}

std::optional<PointerPosition> WaylandInput::PointerPositionNow() {
  if (choice_.capture == CaptureBackend::kNone) return std::nullopt;
  if (choice_.capture == CaptureBackend::kPortalNudge) {
    if (!portal_ || !portal_->Granted()) return std::nullopt;
    return CapturePointerPositionByNudge([this] { portal_->NudgePointer(); });
  }
  std::function<void()> nudge;
  if (wlrootsMouse_ && wlrootsMouse_->Available()) {
    nudge = [this] { wlrootsMouse_->Nudge(); };
  } else if (kwinMouse_ && kwinMouse_->Available()) {
    nudge = [this] { kwinMouse_->Nudge(); };
  }
  return CapturePointerPosition(*session_, nudge);
}

PortalConsent WaylandInput::PrepareInput() {
  if (!portal_ || (choice_.clicks != ClickBackend::kPortal && choice_.capture != CaptureBackend::kPortalNudge)) {
    return PortalConsent::kGranted;
  }
  return portal_->Prepare();
}

bool WaylandInput::InputJustGranted() const { return portal_ && portal_->Asked() && portal_->Granted(); }

bool WaylandInput::ConsentRemembered() const { return portal_ && portal_->Version() >= 2; }

}  // namespace tarvelin
