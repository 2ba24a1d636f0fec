#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/settings_store.h"
#include "playback/player.h"
#include "playback/pointer_layout.h"
#include "playback/portal_request_qt.h"

namespace tarvelin {

// What became of asking the user for control of the pointer.
enum class PortalConsent {
  kGranted,    // a session with a pointer: clicks go through
  kRefused,    // the dialog was cancelled or closed
  kNoPointer,  // shared, but with "Allow remote interaction" left off: no devices
  kFailed,     // the portal is gone or answered with an error
  kBusy,       // the dialog of an earlier request is still open
};

// A screen-cast stream of one monitor: absolute motion is given in its
// space, which sits at `rect` of the global layout.
struct PortalStream {
  std::uint32_t node = 0;
  LayoutRect rect;
};

// Where a global layout spot lands: a stream and the spot in its space. A
// spot outside every stream goes to the nearest edge of the nearest one, as
// SetCursorPos clamps to the screen. None without a stream.
struct StreamSpot {
  std::uint32_t node = 0;
  double x = 0;
  double y = 0;
  bool operator==(const StreamSpot&) const = default;
};
std::optional<StreamSpot> SpotInStreams(const std::vector<PortalStream>& streams, std::int32_t x, std::int32_t y);

// The setting that keeps the portal's restore token between starts: the
// user's "remember" answer, good for one session.
inline constexpr std::string_view kSettingPortalRestoreToken = "PortalRestoreToken";

// The desktop's RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop,
// with a ScreenCast of the monitors), the sanctioned way for a program to
// send input on GNOME. One session serves the program's life: the user is
// asked at the first moment it is needed, and the session lives as long as
// the program's connection to the session bus. A session the user ends
// (GNOME's sharing indicator) is asked for again next time. From version 2
// the portal can remember the answer: its restore token, kept in `tokens`,
// lets the next start of the program have its session with no dialog.
class RemoteDesktopPortal : public QObject {
  Q_OBJECT

 public:
  explicit RemoteDesktopPortal(QDBusConnection bus = QDBusConnection::sessionBus(), SettingsStore* tokens = nullptr);
  ~RemoteDesktopPortal() override;
  RemoteDesktopPortal(const RemoteDesktopPortal&) = delete;
  RemoteDesktopPortal& operator=(const RemoteDesktopPortal&) = delete;

  // The portal offers a pointer and monitors to share.
  bool Offered() const { return offered_; }
  bool Granted() const { return !session_.isEmpty() && pointer_; }
  // Whether the last Prepare had to ask the user.
  bool Asked() const { return asked_; }
  // The portal's interface version: from 2 it can remember the user's answer.
  unsigned Version() const { return version_; }

  // A session with a pointer, asking the user for it when there is none:
  // returns when the user has answered, the program's events handled
  // meanwhile.
  PortalConsent Prepare();

  // Input through the session; nothing without one. Results are not
  // examined, as on every other desktop.
  void MoveTo(std::int32_t x, std::int32_t y);
  void Button(bool down);
  // A motion of nothing: the pointer stays where it is, and the surface
  // under it is told where that is.
  void NudgePointer();

  const std::vector<PortalStream>& Streams() const { return streams_; }

 private slots:
  void OnSessionClosed(const QVariantMap& details);
  void OnPortalGone();

 private:
  void Notify(const QString& method, const QVariantList& arguments);
  // Lets go of the session; `close`: asks the portal to end it too.
  void Forget(bool close);
  void Ended();
  // One CreateSession … Start; `token` a restore token to pass, empty for none.
  PortalConsent Ask(const QString& token);

  QDBusConnection bus_;
  SettingsStore* tokens_ = nullptr;
  unsigned version_ = 0;
  bool offered_ = false;
  bool pending_ = false;
  bool asked_ = false;
  QString session_;
  bool pointer_ = false;
  std::vector<PortalStream> streams_;
  PortalRequests requests_;
};

// The clicks of a run through the portal: absolute motion to the global
// layout spot, the left button.
class PortalMouse : public Mouse {
 public:
  explicit PortalMouse(RemoteDesktopPortal& portal) : portal_(portal) {}
  void MoveMouse(std::int32_t x, std::int32_t y) override { portal_.MoveTo(x, y); }
  void SingleClick() override;
  void DoubleClick() override;

 private:
  RemoteDesktopPortal& portal_;
};

}  // namespace tarvelin
