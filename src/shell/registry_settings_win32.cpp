#include "shell/registry_settings_win32.h"

#include <optional>
#include <utility>

#include "base/text_win32.h"

namespace tarvelin {

namespace {

// The value's text, or nothing when it cannot be used.
std::optional<std::wstring> QueryString(HKEY key, const std::wstring& name) {
  // The value may change size between the two calls; try again a few times.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    if (type != REG_SZ || size > kMaxSettingBytes) return std::nullopt;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    const LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &got);
    if (rc == ERROR_MORE_DATA) continue;
    if (rc != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    // An odd byte count leaves half a character, which is dropped; so are
    // the terminators. NULs inside the data stay: the rows after them are
    // still worth restoring.
    text.resize(got / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
  }
  return std::nullopt;
}

}  // namespace

std::string RegistrySettings::ReadSetting(std::string_view name, std::string_view defaultValue) {
  try {
    UniqueHkey key;
    if (RegOpenKeyExW(root_, keyPath_.c_str(), 0, KEY_QUERY_VALUE, key.Put()) != ERROR_SUCCESS) {
      return std::string(defaultValue);
    }
    if (auto text = QueryString(key.Get(), Widen(name))) return Narrow(*text);
  } catch (...) {
    // Out of memory for a huge value: as good as missing.
  }
  return std::string(defaultValue);
}

void RegistrySettings::WriteSetting(std::string_view name, std::string_view value) {
  try {
    UniqueHkey key;
    if (RegCreateKeyExW(root_, keyPath_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.Put(),
                        nullptr) != ERROR_SUCCESS) {
      return;
    }
    const std::wstring text = Widen(value);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (bytes > kMaxSettingBytes) return;  // it could not be read back
    RegSetValueExW(key.Get(), Widen(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(bytes));
  } catch (...) {
    // A setting that cannot be stored is lost; the program goes on.
  }
}

}  // namespace tarvelin
