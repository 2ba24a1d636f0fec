#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "shell/settings_store.h"

namespace tarvelin {

// Where the settings live under HKEY_CURRENT_USER.
inline constexpr wchar_t kSettingsKeyPath[] = L"Software\\Brennick\\Tarvelin";

// Values larger than this are treated as missing.
inline constexpr DWORD kMaxSettingBytes = 256u * 1024u * 1024u;

// Owns an open registry key.
class UniqueHkey {
 public:
  UniqueHkey() = default;
  explicit UniqueHkey(HKEY key) : key_(key) {}
  ~UniqueHkey() { Reset(); }
  UniqueHkey(const UniqueHkey&) = delete;
  UniqueHkey& operator=(const UniqueHkey&) = delete;
  UniqueHkey(UniqueHkey&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
  UniqueHkey& operator=(UniqueHkey&& other) noexcept;

  HKEY Get() const { return key_; }
  HKEY* Put() {
    Reset();
    return &key_;
  }
  explicit operator bool() const { return key_ != nullptr; }
  void Reset();

 private:
  HKEY key_ = nullptr;
};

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
