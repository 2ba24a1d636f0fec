#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// Setting names; values are strings.
inline constexpr std::string_view kSettingActions = "Actions";
inline constexpr std::string_view kSettingWait = "Wait";
inline constexpr std::string_view kSettingShowAgain = "ShowAgain";

// Per-user string settings under the program's fixed application name and
// section. A failing write is swallowed: it never ends the program.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::string ReadSetting(std::string_view name, std::string_view defaultValue) = 0;
  virtual void WriteSetting(std::string_view name, std::string_view value) = 0;
};

}  // namespace tarvelin
