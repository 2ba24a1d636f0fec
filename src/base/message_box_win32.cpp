#include "base/message_box_win32.h"

#include "base/text_win32.h"

namespace tarvelin {

void Win32MessageBox::Show(std::string_view text, std::string_view title, MessageIcon icon) {
  UINT type = MB_OK;
  if (icon == MessageIcon::kWarning) type |= MB_ICONEXCLAMATION;
  // Owned by a window that is hidden in the tray the box would have no
  // taskbar button and could end up behind other programs.
  if (owner_ && !IsWindowVisible(owner_)) type |= MB_SETFOREGROUND;
  MessageBoxW(owner_, Widen(text).c_str(), Widen(title).c_str(), type);
}

}  // namespace tarvelin
