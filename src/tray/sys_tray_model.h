#pragma once

#include <string>
#include <string_view>

#include "tray/sys_tray_events.h"

namespace tarvelin {

// What the tray control asks of its window and of the shell.
class SysTrayPort {
 public:
  virtual ~SysTrayPort() = default;
  // Puts the tray window procedure on the control's window (saving the one it
  // replaces) and points the window's user data at the control.
  virtual void InstallTrayProcedure() = 0;
  // Puts the saved window procedure back.
  virtual void RestoreProcedure() = 0;
  virtual void SendToShell(const TrayRecord& record) = 0;
  // Tells the host that a property changed ("InTray", "TrayTip", "TrayIcon").
  virtual void ReportChange(std::string_view property) = 0;
};

// The tray control's properties and its way in and out of the tray, apart
// from any window.
class SysTrayModel {
 public:
  explicit SysTrayModel(SysTrayPort& port) : port_(port) {}
  SysTrayModel(const SysTrayModel&) = delete;
  SysTrayModel& operator=(const SysTrayModel&) = delete;

  bool InTray() const { return inTray_; }
  void SetInTray(bool value);

  const std::string& TrayTip() const { return tip_; }
  void SetTrayTip(std::string_view tip);

  const TrayPicture& TrayIcon() const { return icon_; }
  void SetTrayIcon(const TrayPicture& picture);

  // True while the icon is in the notification area.
  bool Added() const { return added_; }

  // The taskbar was (re)created: its icons are gone.
  void OnTaskbarCreated();

  // The control is going away: its icon leaves the tray with it.
  void Terminate();

 private:
  SysTrayPort& port_;
  bool inTray_ = false;
  bool added_ = false;
  std::string tip_;
  TrayPicture icon_;
};

}  // namespace tarvelin
