#include "playback/position_capture_win32.h"

#include "base/text_win32.h"
#include "playback/hot_keys.h"

#include <dlgs.h>

#include <utility>

namespace tarvelin {
namespace {

PositionCapture*& Watcher() {
  static PositionCapture* watcher = nullptr;
  return watcher;
}

// The common file dialogs use F6 to move between their panes; a capture
// there would quietly replace the position the next add takes.
bool IsFileDialog(HWND root) { return GetDlgItem(root, cmb13) != nullptr || GetDlgItem(root, edt1) != nullptr; }

}  // namespace

PositionCapture::PositionCapture(HWND form, SetCaption setX, SetCaption setY)
    : form_(form), setX_(std::move(setX)), setY_(std::move(setY)) {}

PositionCapture::PositionCapture(HWND form, HWND labelX, HWND labelY)
    : PositionCapture(
          form, [labelX](std::string_view text) { SetWindowTextW(labelX, Widen(text).c_str()); },
          [labelY](std::string_view text) { SetWindowTextW(labelY, Widen(text).c_str()); }) {}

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
  setX_(PositionText(point.x));
  setY_(PositionText(point.y));
}

void PositionCapture::WatchModalLoops() {
  StopWatchingModalLoops();
  if (Watcher() != nullptr) Watcher()->StopWatchingModalLoops();
  modalHook_ = HookHandle(SetWindowsHookExW(WH_MSGFILTER, MessageFilterProc, nullptr, GetCurrentThreadId()));
  if (modalHook_) Watcher() = this;
}

void PositionCapture::StopWatchingModalLoops() {
  modalHook_.Reset();
  if (Watcher() == this) Watcher() = nullptr;
}

LRESULT CALLBACK PositionCapture::MessageFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  try {
    PositionCapture* self = Watcher();
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && self != nullptr && msg != nullptr && IsCaptureKey(msg->message, msg->wParam)) {
      // Only Form1's message boxes, not its file dialogs: Form1's own
      // messages already pass the program's filter, which also calls this
      // hook through IsDialogMessage.
      HWND root = GetAncestor(msg->hwnd, GA_ROOT);
      if (root != nullptr && root != self->form_ && GetWindow(root, GW_OWNER) == self->form_ &&
          GetActiveWindow() == root && !IsFileDialog(root)) {
        self->Capture();
      }
    }
  } catch (...) {
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace tarvelin
