#include "tray/sys_tray_model.h"

namespace tarvelin {

void SysTrayModel::SetInTray(bool value) {
  if (value == inTray_) return;
  if (value) {
    port_.InstallTrayProcedure();
    port_.SendToShell(AddRecord(tip_, icon_.handle));
    added_ = true;
  } else if (added_) {
    port_.SendToShell(RemoveRecord());
    port_.RestoreProcedure();
    added_ = false;
  }
  inTray_ = value;
  port_.ReportChange(kInTrayProperty);
}

void SysTrayModel::SetTrayTip(std::string_view tip) {
  if (added_) port_.SendToShell(TipChangeRecord(tip));
  tip_ = tip;
  port_.ReportChange(kTrayTipProperty);
}

void SysTrayModel::SetTrayIcon(const TrayPicture& picture) {
  if (!picture.IsIcon()) return;
  if (added_) port_.SendToShell(IconChangeRecord(picture.handle));
  icon_ = picture;
  port_.ReportChange(kTrayIconProperty);
}

// Shell_NotifyIcon's icons die with the taskbar; adding ours again is what
// lets it survive a restart of the shell.
void SysTrayModel::OnTaskbarCreated() {
  if (added_) port_.SendToShell(AddRecord(tip_, icon_.handle));
}

void SysTrayModel::Terminate() {
  if (inTray_) SetInTray(false);
}

}  // namespace tarvelin
