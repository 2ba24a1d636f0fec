#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "tray/sys_tray_events.h"
#include "tray/sys_tray_model.h"

namespace tarvelin {

// The tray icon control on a desktop's notification area (XEmbed or
// StatusNotifierItem, whichever Qt finds), with the same properties and
// events as on Windows.
class cSysTray : private SysTrayPort, private QObject {
 public:
  cSysTray();
  ~cSysTray() override;
  cSysTray(const cSysTray&) = delete;
  cSysTray& operator=(const cSysTray&) = delete;

  // Whether the desktop has a notification area at all.
  static bool Available();

  SysTrayEvents& Events() { return events_; }

  bool InTray() const { return model_.InTray(); }
  void SetInTray(bool value) { model_.SetInTray(value); }
  const std::string& TrayTip() const { return model_.TrayTip(); }
  void SetTrayTip(std::string_view tip) { model_.SetTrayTip(tip); }
  // Only a non-null icon is taken, as only an icon picture is on Windows.
  void SetTrayIcon(const QIcon& icon);
  bool Added() const { return model_.Added(); }

  // The icon as the shell shows it; null while out of the tray.
  QSystemTrayIcon* ShellIcon() const { return shellIcon_.get(); }

  // Raises the event for a mouse message over the icon.
  void RaiseMouseEvent(TrayMouse mouse);

 private:
  void InstallTrayProcedure() override;
  void RestoreProcedure() override;
  void SendToShell(const TrayRecord& record) override;
  void ReportChange(std::string_view property) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnActivated(QSystemTrayIcon::ActivationReason reason);

  SysTrayModel model_{*this};
  SysTrayEvents events_;
  QIcon icon_;
  std::unique_ptr<QSystemTrayIcon> shellIcon_;
  bool filtering_ = false;
  bool sawIconWidget_ = false;
};

// The tip as the shell is given it: at most this many characters.
inline constexpr std::size_t kTrayTipCharacters = kTrayTipBytes - 1;
std::string FitTipCharacters(std::string_view utf8);

}  // namespace tarvelin
