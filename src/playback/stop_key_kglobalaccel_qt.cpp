#include "playback/stop_key_kglobalaccel_qt.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QVariant>

namespace tarvelin {
namespace {

const QString kService = QStringLiteral("org.kde.kglobalaccel");
const QString kPath = QStringLiteral("/kglobalaccel");
const QString kInterface = QStringLiteral("org.kde.KGlobalAccel");
const QString kComponentInterface = QStringLiteral("org.kde.kglobalaccel.Component");
const QString kComponent = QStringLiteral("tarvelin");
const QString kAction = QStringLiteral("stop-run");

// KGlobalAccel's flags: take exactly these keys, not the ones it stored.
constexpr uint kSetPresent = 2;
constexpr uint kNoAutoloading = 4;

QDBusMessage Call(const QString& method, const QVariantList& arguments) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
  call.setArguments(arguments);
  return QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
}

}  // namespace

KGlobalAccelStopKey::KGlobalAccelStopKey(PlaybackState& state)
    : state_(state), actionId_{kComponent, kAction, QStringLiteral("Tarvelin"), QStringLiteral("Stop the run")} {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService)) return;
  if (Call(QStringLiteral("doRegister"), {actionId_}).type() == QDBusMessage::ErrorMessage) return;
  const QDBusReply<QDBusObjectPath> component = Call(QStringLiteral("getComponent"), {kComponent});
  if (!component.isValid()) return;
  bus.connect(kService, component.value().path(), kComponentInterface, QStringLiteral("globalShortcutPressed"), this,
              SLOT(OnShortcutPressed(QString, QString, qlonglong)));
  // Keys left set by a program that was killed during a run are cleared.
  available_ = SetKeys({});
}

KGlobalAccelStopKey::~KGlobalAccelStopKey() { RemoveKeyboardHook(); }

bool KGlobalAccelStopKey::SetKeys(const QList<int>& keys) {
  const QDBusMessage reply =
      Call(QStringLiteral("setShortcut"), {actionId_, QVariant::fromValue(keys), kSetPresent | kNoAutoloading});
  return reply.type() == QDBusMessage::ReplyMessage;
}

void KGlobalAccelStopKey::InstallKeyboardHook() {
  if (!available_ || installed_) return;
  installed_ = SetKeys({(Qt::CTRL | Qt::Key_S).toCombined(), (Qt::CTRL | Qt::ALT | Qt::Key_S).toCombined()});
}

void KGlobalAccelStopKey::RemoveKeyboardHook() {
  if (!installed_) return;
  SetKeys({});
  installed_ = false;
}

void KGlobalAccelStopKey::OnShortcutPressed(const QString& component, const QString& action, qlonglong) {
  if (installed_ && component == kComponent && action == kAction) state_.stopRequested = true;
}

}  // namespace tarvelin
