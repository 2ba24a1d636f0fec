#pragma once

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "base/unique_handle_win32.h"
#include "base/window_proc_win32.h"
#include "tray/sys_tray_events.h"
#include "tray/sys_tray_model.h"

namespace tarvelin {

inline constexpr wchar_t kSysTrayClass[] = L"TarvelinSysTray";

// Pictures for TrayIcon. Only an icon is taken; the caller keeps it alive
// while the control uses it.
TrayPicture IconPicture(HICON icon);
TrayPicture BitmapPicture(HBITMAP bitmap);

// The call that hands a record to the shell; Shell_NotifyIconA unless a test
// puts a recorder in its place.
using ShellNotifyFunction = std::function<BOOL(DWORD message, NOTIFYICONDATAA* record)>;

// The tray icon control: a small hidden child window of its host that keeps
// one icon with a tip in the notification area and raises the mouse events
// of that icon. While the icon is in the tray, the window runs the tray
// window procedure in front of its own; only one control per process may be
// in the tray at a time.
class cSysTray : private SysTrayPort {
 public:
  cSysTray();
  ~cSysTray() override;
  cSysTray(const cSysTray&) = delete;
  cSysTray& operator=(const cSysTray&) = delete;

  // Creates the window as a hidden child of `host`, with InTray false, an
  // empty TrayTip and the application's 16 x 16 icon as TrayIcon.
  bool Create(HWND host, HINSTANCE instance);
  HWND Hwnd() const { return hwnd_; }

  SysTrayEvents& Events() { return events_; }
  void SetShellNotify(ShellNotifyFunction notify) { shellNotify_ = std::move(notify); }

  bool InTray() const { return model_.InTray(); }
  void SetInTray(bool value) { model_.SetInTray(value); }
  const std::string& TrayTip() const { return model_.TrayTip(); }
  void SetTrayTip(std::string_view tip);
  const TrayPicture& TrayIcon() const { return model_.TrayIcon(); }
  void SetTrayIcon(const TrayPicture& picture);

  // The shell's "TaskbarCreated" broadcast reaches top-level windows only:
  // the host passes it on by calling OnTaskbarCreated.
  static UINT TaskbarCreatedMessage();
  void OnTaskbarCreated() { model_.OnTaskbarCreated(); }

  // Raises the event that a callback message's lParam selects.
  void RaiseMouseEvent(WPARAM wParam, LPARAM lParam);

 private:
  friend LRESULT CALLBACK OwnerWindowProc<cSysTray>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnWindowPosChanging(WINDOWPOS& position);
  void OnDpiChanged();
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  void OnPaint();
  void OnDestroy();
  void OnNcDestroy();
  int SidePixels() const;

  void InstallTrayProcedure() override;
  void RestoreProcedure() override;
  void SendToShell(const TrayRecord& record) override;
  void ReportChange(std::string_view property) override;

  SysTrayModel model_{*this};
  SysTrayEvents events_;
  ShellNotifyFunction shellNotify_;
  IconOwner appIcon_;
  HWND hwnd_ = nullptr;
};

}  // namespace tarvelin
