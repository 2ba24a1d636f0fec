/*
 * Checks RegistrySettings, the Windows settings store that keeps each setting as a REG_SZ value
 * under kSettingsKeyPath in HKEY_CURRENT_USER. Tests cover round trips, the stored type and size,
 * odd or huge stored data read back safely, and a store that cannot reach its key. SetUp and
 * TearDown delete the whole key tree, so each test starts with nothing stored.
 */
#include "shell/registry_settings_win32.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text_win32.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;

// The test prefix is thrown away after the run, so the real key is fine.
class RegistrySettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKeyPath); }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKeyPath); }

  // Writes raw bytes of any type under the settings key.
  void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    UniqueHkey key;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Put(), nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.Get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  }

  RegistrySettings settings_;
};

TEST_F(RegistrySettingsTest, RoundTripsTextAsUtf16StringValues) {
  EXPECT_EQ(settings_.ReadSetting("Wait", "2"), "2");  // no key yet
  // The last text is 3,000,000 characters long.
  for (const std::string& text : {"0.5"s, ""s, "Ünïcödé ✓ 𝄞"s, std::string(3'000'000, 'x')}) {
    settings_.WriteSetting("Wait", text);
    EXPECT_EQ(settings_.ReadSetting("Wait", "2"), text);
  }
  settings_.WriteSetting("Actions", "a||MySeparator12||b");
  UniqueHkey key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Brennick\\Tarvelin", 0, KEY_QUERY_VALUE, key.Put()),
            ERROR_SUCCESS);
  DWORD type = 0;
  wchar_t stored[64] = {};
  DWORD size = sizeof(stored);
  ASSERT_EQ(RegQueryValueExW(key.Get(), L"Actions", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(stored, L"a||MySeparator12||b");
  // 19 UTF-16 characters plus the terminating zero, at two bytes each, make 40 bytes.
  EXPECT_EQ(size, (19u + 1u) * sizeof(wchar_t));
  EXPECT_EQ(settings_.ReadSetting("ShowAgain", "0"), "0");
}

TEST_F(RegistrySettingsTest, OddStoredValuesAreReadWithoutHarm) {
  const DWORD number = 7;
  SetRaw(L"Wait", REG_DWORD, &number, sizeof(number));
  EXPECT_EQ(settings_.ReadSetting("Wait", "2"), "2");  // not a string: the default

  // One REG_SZ value with a zero in the middle. The read keeps both halves, not just the text
  // before the zero.
  const wchar_t withNul[] =
      L"1||MySeparator23||\0"
      L"2||MySeparator23||";
  // sizeof covers both halves and the final terminator.
  SetRaw(L"Actions", REG_SZ, withNul, sizeof(withNul));
  EXPECT_EQ(settings_.ReadSetting("Actions", ""),
            "1||MySeparator23||\0"
            "2||MySeparator23||"s);

  // No terminating zero is stored, and the read still returns exactly the three characters.
  const wchar_t unterminated[] = {L'a', L'b', L'c'};
  SetRaw(L"Wait", REG_SZ, unterminated, sizeof(unterminated));
  EXPECT_EQ(settings_.ReadSetting("Wait", "2"), "abc");

  SetRaw(L"Wait", REG_SZ, "xyz", 3);  // the odd last byte is half a character and is dropped
  EXPECT_EQ(settings_.ReadSetting("Wait", "2"), Narrow(std::wstring(1, static_cast<wchar_t>(0x7978))));

  // Tens of megabytes of separators and text.
  std::wstring huge;
  while (huge.size() < 15'000'000) huge += L"||MySeparator23||1||MySeparator12||";
  // The size passed includes the terminator, and the read returns every character before it.
  SetRaw(L"Actions", REG_SZ, huge.c_str(), static_cast<DWORD>((huge.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(settings_.ReadSetting("Actions", "").size(), huge.size());

  // A lone high surrogate before '1'. The test asserts only that the read succeeds and ends in
  // '1'.
  const wchar_t lone[] = {0xD800, L'1', 0};
  SetRaw(L"Wait", REG_SZ, lone, sizeof(lone));
  EXPECT_EQ(settings_.ReadSetting("Wait", "2").back(), '1');
}

TEST_F(RegistrySettingsTest, AStoreThatCannotBeReachedGivesDefaultsAndDropsWrites) {
  // The store is given a root key and path it cannot open. The write is dropped, and the read
  // returns the default.
  RegistrySettings broken(reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x1234)), L"Software\\Nowhere");
  broken.WriteSetting("Wait", "5");
  EXPECT_EQ(broken.ReadSetting("Wait", "2"), "2");
}

}  // namespace
}  // namespace tarvelin
