#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include "playback/player.h"
#include "playback/portal_request_qt.h"

namespace tarvelin {

// The stop hot key through the desktop's GlobalShortcuts portal (GNOME 48
// and later): while a run lasts, Ctrl+S and Ctrl+Alt+S are shortcuts of a
// session of the program's own, and the portal reports a press as a signal
// on the bus, with no process started for it. The session ends with the
// run, so outside a run the keys belong to other programs again. The desktop
// asks the user about shortcuts it has not seen before: once, at the first
// run.
class PortalStopKey : public QObject, public KeyboardHook {
  Q_OBJECT

 public:
  explicit PortalStopKey(PlaybackState& state, QDBusConnection bus = QDBusConnection::sessionBus());
  ~PortalStopKey() override;
  PortalStopKey(const PortalStopKey&) = delete;
  PortalStopKey& operator=(const PortalStopKey&) = delete;

  // The portal offers global shortcuts.
  bool Available() const { return available_; }
  // The keys are bound for the run in progress.
  bool Installed() const { return !session_.isEmpty(); }

  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;

 private slots:
  void OnActivated(const QDBusObjectPath& session, const QString& shortcut, qulonglong timestamp,
                   const QVariantMap& options);

 private:
  PlaybackState& state_;
  QDBusConnection bus_;
  PortalRequests requests_;
  bool available_ = false;
  bool installing_ = false;
  QString session_;
};

}  // namespace tarvelin
