#pragma once

#include <string>
#include <vector>

#include "base/message_box.h"

namespace tarvelin {

// Records every message box instead of showing it.
class FakeMessageBox : public MessageBoxPort {
 public:
  struct Shown {
    std::string text;
    std::string title;
    MessageIcon icon;
  };
  std::vector<Shown> shown;
  void Show(std::string_view text, std::string_view title, MessageIcon icon) override {
    shown.push_back({std::string(text), std::string(title), icon});
  }
};

}  // namespace tarvelin
