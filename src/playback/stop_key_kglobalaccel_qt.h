#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "playback/player.h"

namespace tarvelin {

// The stop hot key on KDE Plasma: while a run lasts, Ctrl+S and Ctrl+Alt+S
// are the global shortcut of an action of the program's own, registered with
// KGlobalAccel (which KWin serves on the session bus); KWin reports the
// press. KWin keeps a global shortcut's key from the focused program. Keys
// another program holds already are left to it.
class KGlobalAccelStopKey : public QObject, public KeyboardHook {
  Q_OBJECT

 public:
  explicit KGlobalAccelStopKey(PlaybackState& state);
  ~KGlobalAccelStopKey() override;

  // False without KGlobalAccel on the session bus.
  bool Available() const { return available_; }

  void InstallKeyboardHook() override;
  void RemoveKeyboardHook() override;

 private slots:
  void OnShortcutPressed(const QString& component, const QString& action, qlonglong timestamp);

 private:
  bool SetKeys(const QList<int>& keys);

  PlaybackState& state_;
  QStringList actionId_;
  bool available_ = false;
  bool installed_ = false;
};

}  // namespace tarvelin
