#include "tray/sys_tray_win32.h"

#include <cstddef>
#include <cstring>

#include "base/resource.h"
#include "base/text_win32.h"
#include "base/window_utils_win32.h"

namespace tarvelin {

// The shell is spoken to in the record's first version, whatever this
// build's headers call the full record.
static_assert(offsetof(NOTIFYICONDATAA, szTip) + kTrayTipBytes == NOTIFYICONDATAA_V1_SIZE);
static_assert(sizeof(NOTIFYICONDATAA::szTip) >= kTrayTipBytes);
// The portable side mirrors these values of the Windows API.
static_assert(kTrayCallbackMessage == WM_USER + 101);
static_assert(static_cast<DWORD>(ShellMessage::kAdd) == NIM_ADD);
static_assert(static_cast<DWORD>(ShellMessage::kModify) == NIM_MODIFY);
static_assert(static_cast<DWORD>(ShellMessage::kDelete) == NIM_DELETE);
static_assert(kNifMessage == NIF_MESSAGE && kNifIcon == NIF_ICON && kNifTip == NIF_TIP);
static_assert(kWmMouseMove == WM_MOUSEMOVE && kWmLButtonDown == WM_LBUTTONDOWN && kWmLButtonUp == WM_LBUTTONUP &&
              kWmLButtonDblClk == WM_LBUTTONDBLCLK && kWmRButtonDown == WM_RBUTTONDOWN &&
              kWmRButtonUp == WM_RBUTTONUP && kWmRButtonDblClk == WM_RBUTTONDBLCLK);

// mSysTray: the tray window procedure and the procedure it stands in front of.
namespace mSysTray {
namespace {

// One slot for the process: every control window has the same class, so the
// procedure saved here is the same whichever control was put in last.
WNDPROC savedProcedure = nullptr;

LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kTrayCallbackMessage) {
    if (auto* control = reinterpret_cast<cSysTray*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      try {
        control->RaiseMouseEvent(wParam, lParam);
      } catch (...) {
        // The host's handler failed; the message still goes on below.
      }
    }
  }
  const WNDPROC saved = savedProcedure;
  return saved ? CallWindowProcW(saved, hwnd, message, wParam, lParam) : DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace
}  // namespace mSysTray

TrayPicture IconPicture(HICON icon) { return {PictureKind::kIcon, reinterpret_cast<std::uintptr_t>(icon)}; }
TrayPicture BitmapPicture(HBITMAP bitmap) { return {PictureKind::kBitmap, reinterpret_cast<std::uintptr_t>(bitmap)}; }

cSysTray::cSysTray()
    : shellNotify_([](DWORD message, NOTIFYICONDATAA* record) { return Shell_NotifyIconA(message, record); }) {}

cSysTray::~cSysTray() {
  // WM_DESTROY takes the icon out of the tray; a host destroyed first has
  // already taken the window with it.
  if (hwnd_) DestroyWindow(hwnd_);
  try {
    model_.Terminate();
  } catch (...) {
    // A failing change report must not end the program from a destructor.
  }
}

bool cSysTray::Create(HWND host, HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &OwnerWindowProc<cSysTray>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kSysTrayClass;
  RegisterProgramClass(wc);

  if (!CreateWindowExW(0, kSysTrayClass, L"", WS_CHILD, 0, 0, 0, 0, host, nullptr, instance, this)) return false;
  // Any size asked for becomes the fixed square (OnWindowPosChanging).
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  appIcon_ = IconOwner(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_TARVELIN), IMAGE_ICON, 16, 16, 0)));
  SetTrayIcon(IconPicture(appIcon_.Get()));
  return true;
}

UINT cSysTray::TaskbarCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}

// TrayTip is also the window's text, so the tip is set in one place whether
// the host sets the property or the window text.
void cSysTray::SetTrayTip(std::string_view tip) {
  if (hwnd_) {
    SetWindowTextW(hwnd_, Widen(tip).c_str());
  } else {
    model_.SetTrayTip(tip);
  }
}

void cSysTray::SetTrayIcon(const TrayPicture& picture) {
  model_.SetTrayIcon(picture);
  if (hwnd_ && picture.IsIcon()) InvalidateRect(hwnd_, nullptr, TRUE);
}

void cSysTray::RaiseMouseEvent(WPARAM wParam, LPARAM lParam) {
  const TrayMouse mouse = TrayMouseFor(lParam);
  const auto id = static_cast<std::int32_t>(wParam);
  RaiseTrayEvent(events_, mouse, id);
}

LRESULT cSysTray::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(*reinterpret_cast<WINDOWPOS*>(lParam)); return 0;
    case WM_DPICHANGED_AFTERPARENT: OnDpiChanged(); return 0;
    case WM_SETTEXT: return OnSetText(wParam, lParam);
    case WM_PAINT: OnPaint(); return 0;
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_NCDESTROY: OnNcDestroy(); return DefWindowProcW(hwnd_, message, wParam, lParam);
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

int cSysTray::SidePixels() const { return TwipsToPixels(kTraySizeTwips, DpiOf(hwnd_)); }

void cSysTray::OnWindowPosChanging(WINDOWPOS& position) {
  if (position.flags & SWP_NOSIZE) return;
  position.cx = SidePixels();
  position.cy = SidePixels();
}

void cSysTray::OnDpiChanged() { SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE); }

LRESULT cSysTray::OnSetText(WPARAM wParam, LPARAM lParam) {
  const auto* text = reinterpret_cast<const wchar_t*>(lParam);
  model_.SetTrayTip(text ? Narrow(text) : std::string());
  return DefWindowProcW(hwnd_, WM_SETTEXT, wParam, lParam);
}

void cSysTray::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(hwnd_, &paint);
  const TrayPicture& icon = model_.TrayIcon();
  if (icon.IsIcon()) {
    DrawIconEx(dc, 0, 0, reinterpret_cast<HICON>(icon.handle), SidePixels(), SidePixels(), 0, nullptr, DI_NORMAL);
  }
  EndPaint(hwnd_, &paint);
}

void cSysTray::OnDestroy() { model_.Terminate(); }

void cSysTray::OnNcDestroy() {
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  hwnd_ = nullptr;
}

void cSysTray::InstallTrayProcedure() {
  if (!hwnd_) return;
  const auto previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&mSysTray::TrayWindowProc)));
  if (previous && previous != &mSysTray::TrayWindowProc) mSysTray::savedProcedure = previous;
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void cSysTray::RestoreProcedure() {
  if (!hwnd_ || !mSysTray::savedProcedure) return;
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(mSysTray::savedProcedure));
}

// Shell_NotifyIcon's result is not looked at: when the taskbar is not ready,
// the icon is added again on TaskbarCreated.
void cSysTray::SendToShell(const TrayRecord& record) {
  NOTIFYICONDATAA data{};
  data.cbSize = NOTIFYICONDATAA_V1_SIZE;
  data.hWnd = hwnd_;
  data.uID = kTrayIconId;
  data.uFlags = record.flags;
  if (record.flags & kNifMessage) data.uCallbackMessage = kTrayCallbackMessage;
  if (record.flags & kNifIcon) data.hIcon = reinterpret_cast<HICON>(record.icon);
  if (record.flags & kNifTip) {
    const std::string tip = FitTip(Utf8ToAnsi(record.tip), [](unsigned char c) { return IsDBCSLeadByte(c) != 0; });
    std::memcpy(data.szTip, tip.data(), tip.size());  // FitTip leaves room for the NUL
  }
  if (shellNotify_) shellNotify_(static_cast<DWORD>(record.message), &data);
}

void cSysTray::ReportChange(std::string_view property) {
  if (events_.Changed) events_.Changed(property);
}

}  // namespace tarvelin
