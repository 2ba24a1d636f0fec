#include "playback/remote_desktop_portal_qt.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tarvelin {
namespace {

const QString& kService = kPortalService;
const QString& kPath = kPortalPath;
const QString& kSession = kPortalSession;
const QString kRemoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

constexpr uint kKeyboard = 1;
constexpr uint kPointer = 2;
constexpr uint kMonitor = 1;
constexpr int kLeftButton = 0x110;  // BTN_LEFT
constexpr uint kResponseSuccess = 0;
constexpr uint kResponseCancelled = 1;
constexpr int kNotifyMs = 2000;
// Keep the session for good: the portal answers a restore token.
constexpr uint kPersistUntilRevoked = 2;
// A session restored from a token is answered at once; one that took longer
// than this went through the dialog after all.
constexpr qint64 kRestoredWithinMs = 1000;

// A (ii) inside a stream's properties.
std::optional<std::pair<int, int>> Pair(const QVariant& value) {
  if (!value.canConvert<QDBusArgument>()) return std::nullopt;
  const QDBusArgument argument = value.value<QDBusArgument>();
  int a = 0, b = 0;
  argument.beginStructure();
  argument >> a >> b;
  argument.endStructure();
  return std::make_pair(a, b);
}

std::vector<PortalStream> StreamsOf(const QVariantMap& results) {
  std::vector<PortalStream> streams;
  const QVariant value = results.value(QStringLiteral("streams"));
  if (!value.canConvert<QDBusArgument>()) return streams;
  const QDBusArgument argument = value.value<QDBusArgument>();
  argument.beginArray();
  while (!argument.atEnd()) {
    uint node = 0;
    QVariantMap properties;
    argument.beginStructure();
    argument >> node >> properties;
    argument.endStructure();
    PortalStream stream;
    stream.node = node;
    if (const auto position = Pair(properties.value(QStringLiteral("position")))) {
      stream.rect.x = position->first;
      stream.rect.y = position->second;
    }
    if (const auto size = Pair(properties.value(QStringLiteral("size")))) {
      stream.rect.width = size->first;
      stream.rect.height = size->second;
    }
    streams.push_back(stream);
  }
  argument.endArray();
  return streams;
}

double Clamp(double value, double low, double high) { return std::min(std::max(value, low), high); }

}  // namespace

std::optional<StreamSpot> SpotInStreams(const std::vector<PortalStream>& streams, std::int32_t x, std::int32_t y) {
  const PortalStream* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  for (const PortalStream& stream : streams) {
    const LayoutRect& r = stream.rect;
    // A stream of no known size reaches as far as a spot may.
    const double right = r.width > 0 ? double(r.x) + r.width - 1 : std::numeric_limits<double>::max();
    const double bottom = r.height > 0 ? double(r.y) + r.height - 1 : std::numeric_limits<double>::max();
    const double dx = double(x) - Clamp(x, r.x, right);
    const double dy = double(y) - Clamp(y, r.y, bottom);
    const double distance = dx * dx + dy * dy;
    if (distance < bestDistance) {
      best = &stream;
      bestDistance = distance;
    }
  }
  if (!best) return std::nullopt;
  const LayoutRect& r = best->rect;
  const double right = r.width > 0 ? double(r.x) + r.width - 1 : std::numeric_limits<double>::max();
  const double bottom = r.height > 0 ? double(r.y) + r.height - 1 : std::numeric_limits<double>::max();
  return StreamSpot{best->node, Clamp(x, r.x, right) - r.x, Clamp(y, r.y, bottom) - r.y};
}

RemoteDesktopPortal::RemoteDesktopPortal(QDBusConnection bus, SettingsStore* tokens)
    : bus_(std::move(bus)), tokens_(tokens), requests_(bus_) {
  if (!bus_.isConnected()) return;
  RegisterWithPortal(bus_);
  const QVariantMap remote = PortalProperties(bus_, kRemoteDesktop);
  const QVariantMap cast = PortalProperties(bus_, kScreenCast);
  version_ = remote.value(QStringLiteral("version")).toUInt();
  offered_ = version_ >= 1 && (remote.value(QStringLiteral("AvailableDeviceTypes")).toUInt() & kPointer) != 0 &&
             (cast.value(QStringLiteral("AvailableSourceTypes")).toUInt() & kMonitor) != 0;
  if (!offered_) return;
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, &RemoteDesktopPortal::OnPortalGone);
}

RemoteDesktopPortal::~RemoteDesktopPortal() { Forget(true); }

void RemoteDesktopPortal::Forget(bool close) {
  if (!session_.isEmpty()) {
    bus_.disconnect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(OnSessionClosed(QVariantMap)));
    if (close) bus_.send(QDBusMessage::createMethodCall(kService, session_, kSession, QStringLiteral("Close")));
  }
  session_.clear();
  pointer_ = false;
  streams_.clear();
}

void RemoteDesktopPortal::OnSessionClosed(const QVariantMap&) {
  // The user ended the sharing from the desktop's indicator: the next Start
  // asks again rather than quietly taking the pointer back.
  if (version_ >= 2 && tokens_) tokens_->WriteSetting(kSettingPortalRestoreToken, "");
  Ended();
}

void RemoteDesktopPortal::OnPortalGone() { Ended(); }

void RemoteDesktopPortal::Ended() {
  Forget(false);
  requests_.Abandon();
}

PortalConsent RemoteDesktopPortal::Prepare() {
  if (Granted()) {
    asked_ = false;
    return PortalConsent::kGranted;
  }
  if (pending_) return PortalConsent::kBusy;
  if (!offered_) return PortalConsent::kFailed;
  pending_ = true;
  asked_ = false;
  struct Done {
    bool& pending;
    ~Done() { pending = false; }
  } done{pending_};
  Forget(true);

  const bool remembers = version_ >= 2 && tokens_;
  const QString token =
      remembers ? QString::fromStdString(tokens_->ReadSetting(kSettingPortalRestoreToken, "")) : QString();
  const PortalConsent consent = Ask(token);
  // A token the portal would not honour (the permission revoked, or the
  // token stale) leads to the dialog now, not to a failure the user cannot
  // act on.
  if (!token.isEmpty() && consent != PortalConsent::kGranted && consent != PortalConsent::kRefused) {
    return Ask(QString());
  }
  return consent;
}

PortalConsent RemoteDesktopPortal::Ask(const QString& token) {
  const bool remembers = version_ >= 2 && tokens_;
  const auto created = requests_.Request(kRemoteDesktop, QStringLiteral("CreateSession"), {},
                                         {{QStringLiteral("session_handle_token"), QStringLiteral("tarvelin")}}, false);
  if (!created || created->first != kResponseSuccess) return PortalConsent::kFailed;
  session_ = created->second.value(QStringLiteral("session_handle")).toString();
  if (session_.isEmpty()) return PortalConsent::kFailed;
  // A session the user or the portal ends is asked for again next time.
  bus_.connect(kService, session_, kSession, QStringLiteral("Closed"), this, SLOT(OnSessionClosed(QVariantMap)));
  const QVariant session = QVariant::fromValue(QDBusObjectPath(session_));

  const auto fail = [this](PortalConsent consent) {
    Forget(true);
    return consent;
  };
  QVariantMap deviceOptions{{QStringLiteral("types"), kKeyboard | kPointer}};
  if (remembers) {
    deviceOptions.insert(QStringLiteral("persist_mode"), kPersistUntilRevoked);
    if (!token.isEmpty()) deviceOptions.insert(QStringLiteral("restore_token"), token);
  }
  const auto devices =
      requests_.Request(kRemoteDesktop, QStringLiteral("SelectDevices"), {session}, deviceOptions, false);
  if (!devices || devices->first != kResponseSuccess) return fail(PortalConsent::kFailed);
  // Absolute motion is given in a stream's space: every monitor, so that
  // the whole desktop can be reached.
  const auto sources =
      requests_.Request(kScreenCast, QStringLiteral("SelectSources"), {session},
                        {{QStringLiteral("types"), kMonitor}, {QStringLiteral("multiple"), true}}, false);
  if (!sources || sources->first != kResponseSuccess) return fail(PortalConsent::kFailed);

  QElapsedTimer answered;
  answered.start();
  const auto started = requests_.Request(kRemoteDesktop, QStringLiteral("Start"), {session, QString()}, {}, true);
  asked_ = token.isEmpty() || answered.elapsed() > kRestoredWithinMs;
  // A token is good once: the one passed is spent whatever the answer. The
  // one Start gives serves the next start of the program, if the answer is
  // one worth remembering: a session with a pointer.
  const auto keep = [&](const QString& next) {
    if (remembers && (!token.isEmpty() || !next.isEmpty()))
      tokens_->WriteSetting(kSettingPortalRestoreToken, next.toStdString());
  };
  if (!started || started->first != kResponseSuccess) {
    keep(QString());
    if (!started) return fail(PortalConsent::kFailed);
    return fail(started->first == kResponseCancelled ? PortalConsent::kRefused : PortalConsent::kFailed);
  }
  streams_ = StreamsOf(started->second);
  const uint granted = started->second.value(QStringLiteral("devices")).toUInt();
  if ((granted & kPointer) == 0 || streams_.empty()) {
    keep(QString());
    return fail(PortalConsent::kNoPointer);
  }
  keep(started->second.value(QStringLiteral("restore_token")).toString());
  pointer_ = true;
  // Mutter 48 makes the session's pointer at its first event, which can be
  // lost: a motion of nothing makes it now.
  NudgePointer();
  return PortalConsent::kGranted;
}

void RemoteDesktopPortal::Notify(const QString& method, const QVariantList& arguments) {
  if (!Granted()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kRemoteDesktop, method);
  QVariantList all{QVariant::fromValue(QDBusObjectPath(session_)), QVariantMap()};
  all.append(arguments);
  call.setArguments(all);
  // Each request waits for the portal's reply: the portal handles requests
  // side by side, so one sent before the last was answered can overtake it
  // (a press before the motion to its spot), or be lost.
  bus_.call(call, QDBus::Block, kNotifyMs);
}

void RemoteDesktopPortal::MoveTo(std::int32_t x, std::int32_t y) {
  const std::optional<StreamSpot> spot = SpotInStreams(streams_, x, y);
  if (!spot) return;
  Notify(QStringLiteral("NotifyPointerMotionAbsolute"), {spot->node, spot->x, spot->y});
}

void RemoteDesktopPortal::Button(bool down) {
  Notify(QStringLiteral("NotifyPointerButton"), {kLeftButton, uint(down ? 1 : 0)});
}

void RemoteDesktopPortal::NudgePointer() { Notify(QStringLiteral("NotifyPointerMotion"), {0.0, 0.0}); }

void PortalMouse::SingleClick() {
  portal_.Button(true);
  portal_.Button(false);
}

void PortalMouse::DoubleClick() {
  SingleClick();
  SingleClick();
}

}  // namespace tarvelin
