#include "tray/sys_tray_events.h"

namespace tarvelin {

TrayMouse TrayMouseFor(std::intptr_t lParam) {
  switch (lParam) {
    case kWmMouseMove: return {TrayMouseEvent::kMouseMove, 0};
    case kWmLButtonDown: return {TrayMouseEvent::kMouseDown, kLeftButton};
    case kWmLButtonUp: return {TrayMouseEvent::kMouseUp, kLeftButton};
    case kWmLButtonDblClk: return {TrayMouseEvent::kMouseDblClick, kLeftButton};
    case kWmRButtonDown: return {TrayMouseEvent::kMouseDown, kRightButton};
    case kWmRButtonUp: return {TrayMouseEvent::kMouseUp, kRightButton};
    case kWmRButtonDblClk: return {TrayMouseEvent::kMouseDblClick, kRightButton};
    default: return {};
  }
}

void RaiseTrayEvent(const SysTrayEvents& events, TrayMouse mouse, std::int32_t id) {
  switch (mouse.event) {
    case TrayMouseEvent::kMouseMove:
      if (events.MouseMove) events.MouseMove(id);
      break;
    case TrayMouseEvent::kMouseDown:
      if (events.MouseDown) events.MouseDown(mouse.button, id);
      break;
    case TrayMouseEvent::kMouseUp:
      if (events.MouseUp) events.MouseUp(mouse.button, id);
      break;
    case TrayMouseEvent::kMouseDblClick:
      if (events.MouseDblClick) events.MouseDblClick(mouse.button, id);
      break;
    case TrayMouseEvent::kNone: break;
  }
}

TrayRecord AddRecord(std::string_view tip, std::uintptr_t icon) {
  TrayRecord record{ShellMessage::kAdd, kNifMessage, 0, {}};
  if (icon != 0) {
    record.flags |= kNifIcon;
    record.icon = icon;
  }
  if (!tip.empty()) {
    record.flags |= kNifTip;
    record.tip = tip;
  }
  return record;
}

TrayRecord IconChangeRecord(std::uintptr_t icon) { return {ShellMessage::kModify, kNifIcon, icon, {}}; }

// An empty tip is sent too: it clears the tip the shell shows.
TrayRecord TipChangeRecord(std::string_view tip) { return {ShellMessage::kModify, kNifTip, 0, std::string(tip)}; }

TrayRecord RemoveRecord() { return {ShellMessage::kDelete, 0, 0, {}}; }

std::string FitTip(std::string_view ansi, const std::function<bool(unsigned char)>& isLeadByte) {
  constexpr std::size_t kRoom = kTrayTipBytes - 1;
  std::size_t end = 0;
  while (end < ansi.size()) {
    // A double-byte character is kept whole or not at all: half of one would
    // show as a stray character.
    const std::size_t width =
        (isLeadByte && isLeadByte(static_cast<unsigned char>(ansi[end])) && end + 1 < ansi.size()) ? 2 : 1;
    if (end + width > kRoom) break;
    end += width;
  }
  // The text ends at its first NUL anyway; keep the record free of anything after it.
  const std::string_view kept = ansi.substr(0, end);
  return std::string(kept.substr(0, kept.find('\0')));
}

}  // namespace tarvelin
