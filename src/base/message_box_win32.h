#pragma once

#include <windows.h>

#include "base/message_box.h"

namespace tarvelin {

// Modal MessageBoxW boxes owned by one window (or none).
class Win32MessageBox : public MessageBoxPort {
 public:
  explicit Win32MessageBox(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  void Show(std::string_view text, std::string_view title, MessageIcon icon) override;

 private:
  HWND owner_;
};

}  // namespace tarvelin
