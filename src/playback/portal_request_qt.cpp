#include "playback/portal_request_qt.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include "playback/wait_qt.h"

namespace tarvelin {
namespace {

const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kRegistry = QStringLiteral("org.freedesktop.host.portal.Registry");

// Requests that show nothing are answered at once; a portal that does not
// answer them in this time is not going to.
constexpr int kQuickMs = 10000;

}  // namespace

void RegisterWithPortal(QDBusConnection& bus) {
  static QSet<QString> registered;
  if (!bus.isConnected() || registered.contains(bus.baseService())) return;
  registered.insert(bus.baseService());
  QDBusMessage call =
      QDBusMessage::createMethodCall(kPortalService, kPortalPath, kRegistry, QStringLiteral("Register"));
  call.setArguments({QString::fromLatin1(kPortalAppId.data(), qsizetype(kPortalAppId.size())), QVariantMap()});
  // The first call starts the portal, which takes a moment.
  bus.call(call, QDBus::Block, 5000);
}

QVariantMap PortalProperties(QDBusConnection& bus, const QString& interface) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kPortalService, kPortalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
  call.setArguments({interface});
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  return qdbus_cast<QVariantMap>(reply.arguments().first());
}

PortalRequests::Answer PortalRequests::Request(const QString& interface, const QString& method, QVariantList arguments,
                                               QVariantMap options, bool dialog) {
  // The request's object is named from the token, so its answer is listened
  // for before the request is made. One counter for every request of the
  // program: two of them on one connection never share a name.
  static unsigned requests = 0;
  const QString token = QStringLiteral("tarvelin%1").arg(++requests);
  QString sender = bus_.baseService().mid(1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
  const auto listen = [&](const QString& at, bool on) {
    if (on) {
      bus_.connect(kPortalService, at, kRequest, QStringLiteral("Response"), this, SLOT(OnResponse(uint, QVariantMap)));
    } else {
      bus_.disconnect(kPortalService, at, kRequest, QStringLiteral("Response"), this,
                      SLOT(OnResponse(uint, QVariantMap)));
    }
  };
  listen(path, true);
  answer_.reset();
  abandoned_ = false;
  waitingFor_ = path;

  options.insert(QStringLiteral("handle_token"), token);
  arguments.append(options);
  QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, interface, method);
  call.setArguments(arguments);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kQuickMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    listen(path, false);
    waitingFor_.clear();
    return std::nullopt;
  }
  // A portal older than the token scheme names the request itself.
  const QString handle = qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
  if (!handle.isEmpty() && handle != path) {
    listen(path, false);
    path = handle;
    waitingFor_ = path;
    listen(path, true);
  }
  if (!answer_ && !abandoned_ && !EventLoopsEnded()) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The user may take as long as they like over a dialog; the program
    // stays responsive meanwhile.
    if (!dialog) timer.start(kQuickMs);
    loop_ = &loop;
    loop.exec();
    loop_ = nullptr;
  }
  listen(path, false);
  waitingFor_.clear();
  if (EventLoopsEnded()) return std::nullopt;
  return answer_;
}

void PortalRequests::Abandon() {
  abandoned_ = true;
  if (loop_) loop_->quit();
}

void PortalRequests::OnResponse(uint response, const QVariantMap& results) {
  if (waitingFor_.isEmpty()) return;
  answer_ = std::make_pair(response, results);
  if (loop_) loop_->quit();
}

}  // namespace tarvelin
