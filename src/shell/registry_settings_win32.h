#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/settings_store.h"
#include "base/unique_handle_win32.h"

namespace tarvelin {

// Where the settings live under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Brennick\\Tarvelin";

// Values larger than this are treated as missing.
inline constexpr DWORD kMaxSettingBytes = 256u * 1024u * 1024u;

// The settings store in the registry: each setting a REG_SZ value (UTF-16)
// under HKEY_CURRENT_USER\Software\Brennick\Tarvelin. Reads that fail, find
// no value, another type or an oversized one give the default; failed
// writes are dropped.
class RegistrySettings : public SettingsStore {
 public:
  explicit RegistrySettings(HKEY root = HKEY_CURRENT_USER, std::wstring keyPath = kSettingsKeyPath)
      : root_(root), keyPath_(std::move(keyPath)) {}

  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override;
  void WriteSetting(std::string_view name, std::string_view value) override;

 private:
  HKEY root_;
  std::wstring keyPath_;
};

}  // namespace tarvelin
