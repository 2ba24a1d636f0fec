#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

inline constexpr std::string_view kAppTitle = "Tarvelin";

enum class MessageIcon { kNone, kWarning };

// Shows a modal message box with an OK button and waits until it is closed.
class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;
  virtual void Show(std::string_view text, std::string_view title, MessageIcon icon) = 0;
};

}  // namespace tarvelin
