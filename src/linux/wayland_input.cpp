#include "linux/wayland_input.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QObject>
#include <QSocketNotifier>
#include <cstdlib>
#include <string_view>

#include "playback/mouse_kwin_wayland.h"
#include "playback/mouse_wlroots_wayland.h"
#include "playback/position_capture_wayland.h"
#include "playback/stop_key_kglobalaccel_qt.h"
#include "playback/stop_key_sway_linux.h"
#include "playback/wayland_session_wayland.h"

namespace tarvelin {

bool IsKdeDesktop(const char* currentDesktop) {
  if (!currentDesktop) return false;
  const std::string_view desktops = currentDesktop;
  return desktops.find("KDE") != std::string_view::npos;
}

WaylandInput::WaylandInput() : session_(std::make_unique<WaylandSession>()) {
  if (!*session_) return;
  offer_.virtualPointer = session_->VirtualPointerManager() != nullptr;
  offer_.fakeInput = session_->FakeInput() != nullptr;
  offer_.layerShell = CanCapturePointerPosition(*session_);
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
  choice_ = ChooseBackends(offer_);

  if (choice_.clicks == ClickBackend::kWlroots) {
    wlrootsMouse_ = std::make_unique<WlrootsMouse>(*session_);
    if (!wlrootsMouse_->Available()) choice_.clicks = ClickBackend::kNone;
  } else if (choice_.clicks == ClickBackend::kKwin) {
    kwinMouse_ = std::make_unique<KwinMouse>(*session_);
    if (!kwinMouse_->Available()) choice_.clicks = ClickBackend::kNone;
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
  return nullptr;
}

KeyboardHook* WaylandInput::StopKey() {
  if (swayStopKey_) return swayStopKey_.get();
  if (kGlobalAccelStopKey_) return kGlobalAccelStopKey_.get();
  return nullptr;
}

std::optional<PointerPosition> WaylandInput::PointerPositionNow() {
  if (choice_.capture == CaptureBackend::kNone) return std::nullopt;
  return CapturePointerPosition(*session_);
}

}  // namespace tarvelin
