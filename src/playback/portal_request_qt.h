#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <string_view>
#include <utility>

class QEventLoop;

namespace tarvelin {

inline const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString kPortalSession = QStringLiteral("org.freedesktop.portal.Session");

// The app id the program registers with the portal, so that what the user
// grants (and the portal remembers) belongs to the installed desktop entry.
inline constexpr std::string_view kPortalAppId = "app.tarvelin.tarvelin";

// Says who the program is to the portal, once for `bus`: a program outside
// a sandbox is known by its app id only if it says so before its first
// portal call. An older portal has no registry: nothing else changes.
void RegisterWithPortal(QDBusConnection& bus);

// The portal's properties of `interface`; empty where it has none.
QVariantMap PortalProperties(QDBusConnection& bus, const QString& interface);

// The desktop portal's requests: a call whose answer comes later as the
// Response of a Request object, perhaps after a dialog.
class PortalRequests : public QObject {
  Q_OBJECT

 public:
  using Answer = std::optional<std::pair<uint, QVariantMap>>;

  explicit PortalRequests(QDBusConnection bus) : bus_(std::move(bus)) {}

  // One request: its Response, or none when the portal failed, the wait was
  // abandoned or the program is ending. `dialog` false: answered at once (no
  // dialog) or not at all within a few seconds.
  Answer Request(const QString& interface, const QString& method, QVariantList arguments, QVariantMap options,
                 bool dialog);
  // Ends the wait of a request in progress, with no answer.
  void Abandon();

 private slots:
  void OnResponse(uint response, const QVariantMap& results);

 private:
  QDBusConnection bus_;
  QString waitingFor_;
  Answer answer_;
  bool abandoned_ = false;
  QEventLoop* loop_ = nullptr;
};

}  // namespace tarvelin
