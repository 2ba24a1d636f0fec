#include "playback/stop_key_portal_qt.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QList>

namespace tarvelin {
namespace {

const QString kGlobalShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;

// One shortcut as the portal takes it: an id and its properties.
struct PortalShortcut {
  QString id;
  QVariantMap properties;
};

}  // namespace
}  // namespace tarvelin

Q_DECLARE_METATYPE(tarvelin::PortalShortcut)

namespace tarvelin {
namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut) {
  argument.beginStructure();
  argument << shortcut.id << shortcut.properties;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut) {
  argument.beginStructure();
  argument >> shortcut.id >> shortcut.properties;
  argument.endStructure();
  return argument;
}

// The two keys of the stop hot key, in the triggers' own notation.
QList<PortalShortcut> StopShortcuts() {
  const QString description = QStringLiteral("Stop the run");
  return {
      {QStringLiteral("stop-run"),
       {{QStringLiteral("description"), description}, {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+s")}}},
      {QStringLiteral("stop-run-alt"),
       {{QStringLiteral("description"), description},
        {QStringLiteral("preferred_trigger"), QStringLiteral("CTRL+ALT+s")}}},
  };
}

bool IsStopShortcut(const QString& id) {
  return id == QLatin1String("stop-run") || id == QLatin1String("stop-run-alt");
}

}  // namespace

PortalStopKey::PortalStopKey(PlaybackState& state, QDBusConnection bus)
    : state_(state), bus_(std::move(bus)), requests_(bus_) {
  if (!bus_.isConnected()) return;
  qDBusRegisterMetaType<PortalShortcut>();
  qDBusRegisterMetaType<QList<PortalShortcut>>();
  RegisterWithPortal(bus_);
  if (PortalProperties(bus_, kGlobalShortcuts).value(QStringLiteral("version")).toUInt() < 1) return;
  // A portal may offer the interface with no desktop behind it (GNOME before
  // 48): it answers a session with a failure at once. Asked once here, so
  // that a run never tries a way that cannot work.
  const auto probe =
      requests_.Request(kGlobalShortcuts, QStringLiteral("CreateSession"), {},
                        {{QStringLiteral("session_handle_token"), QStringLiteral("tarvelin_probe")}}, false);
  if (!probe || probe->first != kResponseSuccess) return;
  const QString session = probe->second.value(QStringLiteral("session_handle")).toString();
  if (session.isEmpty()) return;
  bus_.call(QDBusMessage::createMethodCall(kPortalService, session, kPortalSession, QStringLiteral("Close")),
            QDBus::Block, 2000);
  available_ = true;
  bus_.connect(kPortalService, kPortalPath, kGlobalShortcuts, QStringLiteral("Activated"), this,
               SLOT(OnActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

PortalStopKey::~PortalStopKey() { RemoveKeyboardHook(); }

void PortalStopKey::InstallKeyboardHook() {
  if (!available_ || installing_ || !session_.isEmpty()) return;
  installing_ = true;
  struct Done {
    bool& installing;
    ~Done() { installing = false; }
  } done{installing_};
  const auto created =
      requests_.Request(kGlobalShortcuts, QStringLiteral("CreateSession"), {},
                        {{QStringLiteral("session_handle_token"), QStringLiteral("tarvelin_stop")}}, false);
  if (!created || created->first != kResponseSuccess) return;
  const QString session = created->second.value(QStringLiteral("session_handle")).toString();
  if (session.isEmpty()) return;
  session_ = session;
  // The first time, the desktop shows its dialog for new shortcuts; the
  // run starts when the user has answered.
  const auto bound = requests_.Request(
      kGlobalShortcuts, QStringLiteral("BindShortcuts"),
      {QVariant::fromValue(QDBusObjectPath(session)), QVariant::fromValue(StopShortcuts()), QString()}, {}, true);
  // GNOME 48 answers the "Add" of its dialog with the shortcuts it bound
  // but a response code of 2: what was bound is what counts, unless the
  // user cancelled.
  bool any = false;
  if (bound && bound->first != kResponseCancelled) {
    const QList<PortalShortcut> shortcuts =
        qdbus_cast<QList<PortalShortcut>>(bound->second.value(QStringLiteral("shortcuts")));
    for (const PortalShortcut& shortcut : shortcuts) any = any || IsStopShortcut(shortcut.id);
  }
  if (!any) RemoveKeyboardHook();
}

void PortalStopKey::RemoveKeyboardHook() {
  if (session_.isEmpty()) return;
  // Ending the session gives the keys back to the program that has the
  // focus.
  bus_.call(QDBusMessage::createMethodCall(kPortalService, session_, kPortalSession, QStringLiteral("Close")),
            QDBus::Block, 2000);
  session_.clear();
}

void PortalStopKey::OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong,
                                const QVariantMap&) {
  if (!session_.isEmpty() && session.path() == session_ && IsStopShortcut(shortcut)) state_.stopRequested = true;
}

}  // namespace tarvelin
