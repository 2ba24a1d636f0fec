#include "playback/position_capture_win32.h"

#include "playback/hot_keys.h"
#include "shell/text_win32.h"

namespace tarvelin {
namespace {

PositionCapture*& Watcher() {
  static PositionCapture* watcher = nullptr;
  return watcher;
}

}  // namespace

PositionCapture::~PositionCapture() { StopWatchingModalLoops(); }

bool PositionCapture::FilterMessage(const MSG& msg) {
  if (!IsCaptureKey(msg.message, msg.wParam)) return false;
  if (msg.hwnd != form_ && !IsChild(form_, msg.hwnd)) return false;
  if (GetActiveWindow() != form_) return false;
  Capture();
  return false;
}

void PositionCapture::Capture() {
  POINT point{};
  GetCursorPos(&point);
  SetWindowTextW(labelX_, Widen(PositionText(point.x)).c_str());
  SetWindowTextW(labelY_, Widen(PositionText(point.y)).c_str());
}

void PositionCapture::WatchModalLoops() {
  StopWatchingModalLoops();
  if (Watcher() != nullptr) Watcher()->StopWatchingModalLoops();
  modalHook_ = SetWindowsHookExW(WH_MSGFILTER, MessageFilterProc, nullptr, GetCurrentThreadId());
  if (modalHook_ != nullptr) Watcher() = this;
}

void PositionCapture::StopWatchingModalLoops() {
  if (modalHook_ != nullptr) UnhookWindowsHookEx(modalHook_);
  modalHook_ = nullptr;
  if (Watcher() == this) Watcher() = nullptr;
}

LRESULT CALLBACK PositionCapture::MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    PositionCapture* self = Watcher();
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && self != nullptr && msg != nullptr && IsCaptureKey(msg->message, msg->wParam)) {
      // Only windows owned by Form1 (its message boxes): Form1's own
      // messages already pass the program's filter, which also calls this
      // hook through IsDialogMessage.
      HWND root = GetAncestor(msg->hwnd, GA_ROOT);
      if (root != nullptr && root != self->form_ && GetWindow(root, GW_OWNER) == self->form_ &&
          GetActiveWindow() == root) {
        self->Capture();
      }
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tarvelin
