// The shipped packages as a user meets them: the MSI installed, upgraded and
// removed with msiexec, and the zip's program started from a folder with an
// awkward name. tests/package/run builds the packages, unpacks the zip and
// passes their paths in the environment; it also gives this program a
// throwaway Wine prefix, since it installs into the user's profile.
#include <windows.h>

#include <knownfolders.h>
#include <msi.h>
#include <msidefs.h>
#include <msiquery.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/main_window_win32.h"
#include "shell/registry_settings_win32.h"
#include "shell/settings_store.h"
#include "splash/splash_win32.h"

namespace tarvelin {
namespace {

// The upgrade code that MsiEnumRelatedProductsW matches in InstalledProducts(), so every installed
// version is found whatever its own product code.
constexpr wchar_t kUpgradeCode[] = L"{F85DA600-36C8-4BFF-B40C-1FF02B0E3DFA}";
// A per-user key that must be gone after an uninstall; the uninstall test checks it under
// HKEY_CURRENT_USER.
constexpr wchar_t kInstallerKey[] = L"Software\\Brennick\\Tarvelin\\Install";
// How long Run() waits for any one command; past it the process is terminated and Run() returns
// -1.
constexpr DWORD kSecondsForMsiexec = 180;
// StartProgram's limit for the main window to appear, counted from just after the process starts.
constexpr double kSecondsToMainWindow = 30;

// 32768 wide characters is the largest value an environment variable can hold.
// GetEnvironmentVariableW returns the copied length without the terminator, 0 when the variable is
// unset, and the needed size when the buffer is too small, so anything not below the buffer size
// gives an empty string.
std::wstring Env(const wchar_t* name) {
  std::vector<wchar_t> value(32768);
  const DWORD n = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
  return std::wstring(value.data(), n < value.size() ? n : 0);
}

// The packages and the versions they carry; the run script sets them all.
struct Inputs {
  // Each field is read once, when Given() first builds its static, and is empty when the variable
  // is unset; tests assert non-empty before relying on one.
  std::wstring msi = Env(L"TARVELIN_TEST_MSI");
  std::wstring version = Env(L"TARVELIN_TEST_VERSION");
  std::wstring newerMsi = Env(L"TARVELIN_TEST_NEWER_MSI");
  std::wstring newerVersion = Env(L"TARVELIN_TEST_NEWER_VERSION");
  std::wstring portableExe = Env(L"TARVELIN_TEST_PORTABLE_EXE");
};

// A function-local static, so the environment is read on first use and every test shares the same
// values.
const Inputs& Given() {
  static const Inputs inputs;
  return inputs;
}

// True for folders as well as files; any failure to read the attributes counts as absent.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Empty when the folder cannot be resolved; CoTaskMemFree accepts the null pointer left by a
// failure.
std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::wstring result;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
  CoTaskMemFree(path);
  return result;
}

// Paths from the shortcut and the registry may differ in case from the ones built here, so
// comparisons go through this.
std::wstring Lower(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// Runs a command line to its end; its exit code, or -1.
long Run(std::wstring commandLine) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The command line is taken by value because CreateProcessW may write into its buffer; with no
  // application name the first token is looked up as a program.
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return -1;
  }
  DWORD code = static_cast<DWORD>(-1);
  // On timeout the process is terminated and `code` keeps its all-ones start value, which the
  // 32-bit long returns as -1.
  if (WaitForSingleObject(process.hProcess, kSecondsForMsiexec * 1000) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &code);
  } else {
    TerminateProcess(process.hProcess, 1);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(code);
}

// The target may be a package path or a product code (RemoveAll passes codes); it is quoted for
// paths with spaces, and /qn runs without any interface so nothing waits for a click.
long Msiexec(const std::wstring& action, const std::wstring& target) {
  return Run(L"msiexec.exe " + action + L" \"" + target + L"\" /qn");
}

// Product codes of every installed Tarvelin, whatever its version.
std::vector<std::wstring> InstalledProducts() {
  std::vector<std::wstring> codes;
  wchar_t code[39];
  // Indexes run from 0 until the call fails, which ends the list; 39 characters hold a braced
  // product code of 38 plus the terminator.
  for (DWORD i = 0; MsiEnumRelatedProductsW(kUpgradeCode, 0, i, code) == ERROR_SUCCESS; ++i) codes.push_back(code);
  return codes;
}

// A property of a product installed for this user alone; empty when the
// product is not installed in that context.
std::wstring PerUserProductInfo(const std::wstring& code, const wchar_t* property) {
  // The null user SID means the current user, and MSIINSTALLCONTEXT_USERUNMANAGED restricts the
  // query to a per-user install, so a machine-wide install yields empty and fails the version
  // check.
  wchar_t value[MAX_PATH * 2] = {};
  DWORD size = MAX_PATH * 2;
  if (MsiGetProductInfoExW(code.c_str(), nullptr, MSIINSTALLCONTEXT_USERUNMANAGED, property, value, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return value;
}

// The three values of an Uninstall subkey that the tests compare.
struct UninstallEntry {
  std::wstring displayVersion;
  std::wstring publisher;
  std::wstring installLocation;
};

std::wstring RegString(HKEY key, const wchar_t* name) {
  wchar_t value[1024] = {};
  // The size in bytes leaves room for one wide character, so the zeroed buffer stays terminated; a
  // missing value or a non-REG_SZ one gives empty.
  DWORD size = sizeof(value) - sizeof(wchar_t);
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return {};
  return value;
}

// The entries named "Tarvelin" in the Uninstall keys, where Wine's list of
// installed programs looks (Wine writes a per-user product's entry under HKLM).
// Windows lists MSI products from the installer's own registration, which
// InstalledProducts() reads.
std::vector<UninstallEntry> UninstallEntries() {
  std::vector<UninstallEntry> entries;
  // Both roots are searched and a missing Uninstall key is skipped; KEY_WOW64_64KEY reads the
  // 64-bit view whatever this build's bitness.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    HKEY list = nullptr;
    if (RegOpenKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0, KEY_READ | KEY_WOW64_64KEY,
                      &list) != ERROR_SUCCESS) {
      continue;
    }
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
      // Reset on each pass because RegEnumKeyExW overwrites it with the name's length; any error,
      // including the end of the list, stops the loop.
      DWORD length = 256;
      if (RegEnumKeyExW(list, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      HKEY entry = nullptr;
      if (RegOpenKeyExW(list, name, 0, KEY_READ | KEY_WOW64_64KEY, &entry) != ERROR_SUCCESS) continue;
      // Only an exact display-name match counts, and matches from both roots are collected, so an
      // entry written twice makes the tests' count two.
      if (RegString(entry, L"DisplayName") == L"Tarvelin") {
        entries.push_back({RegString(entry, L"DisplayVersion"), RegString(entry, L"Publisher"),
                           RegString(entry, L"InstallLocation")});
      }
      RegCloseKey(entry);
    }
    RegCloseKey(list);
  }
  return entries;
}

// Any failure to open the key, not only its absence, reads as false.
bool KeyExists(HKEY root, const wchar_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// Both paths lie in the current user's profile, where a per-user install places the program and
// its Start menu shortcut.
std::wstring InstallFolder() { return KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Tarvelin"; }
std::wstring ShortcutPath() { return KnownFolder(FOLDERID_Programs) + L"\\Tarvelin.lnk"; }

// `loaded` is false when no link file could be read; the strings stay empty when their query
// fails.
struct Shortcut {
  bool loaded = false;
  std::wstring target;
  std::wstring iconFile;
};

// Needs COM initialised on the calling thread, which InstalledPackage::SetUpTestSuite does.
// SLGP_RAWPATH returns the target without expanding environment strings, and the buffer is cleared
// before the icon query so a failed query cannot leave the target in iconFile.
Shortcut ReadShortcut(const std::wstring& path) {
  Shortcut result;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&link)))) return result;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(link->QueryInterface(IID_PPV_ARGS(&file)))) {
    if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
      wchar_t text[MAX_PATH] = {};
      int index = 0;
      result.loaded = true;
      if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) result.target = text;
      text[0] = L'\0';
      if (SUCCEEDED(link->GetIconLocation(text, MAX_PATH, &index))) result.iconFile = text;
    }
    file->Release();
  }
  link->Release();
  return result;
}

// A value of the version resource's English (United States), Unicode block.
std::wstring VersionString(const std::wstring& file, const wchar_t* name) {
  // The reported length counts the terminator, so a 12-character value comes back as 13 and is cut
  // to 12; a missing file, resource or value gives empty.
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
  if (size == 0) return {};
  std::vector<std::uint8_t> data(size);
  if (!GetFileVersionInfoW(file.c_str(), 0, size, data.data())) return {};
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  if (!VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) return {};
  return std::wstring(value, length - 1);
}

// The width in pixels that a PNG file's header gives; 0 when unreadable.
int PngWidth(const std::wstring& path) {
  std::ifstream file(path.c_str(), std::ios::binary);
  unsigned char header[24] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof(header))) return 0;
  return (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19];
}

// Shared through LPARAM between StartProgram's loop and LookAtWindow; `splash` and `main` stay set
// once found, while `windows` is cleared before each scan.
struct Seen {
  DWORD processId = 0;
  HWND splash = nullptr;
  HWND main = nullptr;
  std::wstring windows;  // what the process shows, for the failure message
};

// Always returns TRUE so every top-level window is visited; windows of other processes and hidden
// ones are skipped, and class names and titles are cut to 63 and 127 characters.
BOOL CALLBACK LookAtWindow(HWND hwnd, LPARAM lParam) {
  auto& seen = *reinterpret_cast<Seen*>(lParam);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != seen.processId || !IsWindowVisible(hwnd)) return TRUE;
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  wchar_t title[128] = {};
  GetWindowTextW(hwnd, title, 128);
  seen.windows += std::wstring(L" [") + className + L" \"" + title + L"\"]";
  if (std::wstring(className) == kSplashWindowClass) seen.splash = hwnd;
  if (std::wstring(className) == kMainWindowClass) seen.main = hwnd;
  return TRUE;
}

struct StartResult {
  bool started = false;
  int splashWidth = 0;  // pixels at 96 dots per inch; 0 when no splash showed
  bool mainWindowShown = false;
  bool endedOnClose = false;
  std::wstring windowsAtEnd;  // the process's visible windows when it was given up on
};

// Starts the program as the Start menu or Explorer does, from another
// working folder, with the splash on; watches for the splash and then the
// main window, and closes it.
StartResult StartProgram(const std::wstring& exe) {
  // Written before the process starts, so the program finds the value when it reads its settings.
  RegistrySettings settings;
  settings.WriteSetting(kSettingShowAgain, "0");
  StartResult result;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  // The path is quoted because it may contain spaces, and it is also passed as the application
  // name so no search is done.
  std::wstring commandLine = L"\"" + exe + L"\"";
  // The profile folder as working folder means the program cannot find its Splash folder relative
  // to the current directory.
  const std::wstring elsewhere = KnownFolder(FOLDERID_Profile);
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, elsewhere.c_str(), &startup,
                      &process)) {
    return result;
  }
  result.started = true;
  Seen seen;
  seen.processId = process.dwProcessId;
  // The loop ends when the main window appears or the deadline passes; the splash width is taken
  // on the first scan that sees it and scaled to 96 dots per inch, e.g. 750 pixels at 144 dpi
  // gives MulDiv(750, 96, 144) = 500.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(kSecondsToMainWindow * 1000);
  while (GetTickCount64() < deadline && !seen.main) {
    seen.windows.clear();
    EnumWindows(LookAtWindow, reinterpret_cast<LPARAM>(&seen));
    if (seen.splash && result.splashWidth == 0) {
      RECT rect{};
      GetWindowRect(seen.splash, &rect);
      result.splashWidth = MulDiv(rect.right - rect.left, 96, static_cast<int>(GetDpiForWindow(seen.splash)));
    }
    Sleep(100);
  }
  result.mainWindowShown = seen.main != nullptr;
  result.windowsAtEnd = seen.windows;
  // Without a main window no WM_CLOSE is sent, so the 30 s wait then succeeds only if the process
  // exits by itself; otherwise it is terminated and endedOnClose stays false.
  if (seen.main) PostMessageW(seen.main, WM_CLOSE, 0, 0);
  result.endedOnClose = WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  if (!result.endedOnClose) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

void ExpectStartsWithSplash(const std::wstring& exe) {
  // The picture is expected in a Splash folder beside the program; matching its header width means
  // the splash showed it at its own size.
  const std::wstring picture = exe.substr(0, exe.find_last_of(L'\\')) + L"\\Splash\\splash.png";
  ASSERT_TRUE(Exists(picture));
  const StartResult run = StartProgram(exe);
  ASSERT_TRUE(run.started);
  EXPECT_EQ(run.splashWidth, PngWidth(picture)) << "the splash shows the picture beside the program";
  EXPECT_TRUE(run.mainWindowShown) << "visible windows:" << run.windowsAtEnd;
  EXPECT_TRUE(run.endedOnClose);
}

// Reads the package without installing it: the summary's Word Count bit with value 8 is the
// installer's no-elevation flag.
TEST(MsiPackage, NeedsNoAdministratorRights) {
  ASSERT_FALSE(Given().msi.empty());
  MSIHANDLE database = 0;
  ASSERT_EQ(MsiOpenDatabaseW(Given().msi.c_str(), MSIDBOPEN_READONLY, &database), static_cast<UINT>(ERROR_SUCCESS));
  MSIHANDLE summary = 0;
  ASSERT_EQ(MsiGetSummaryInformationW(database, nullptr, 0, &summary), static_cast<UINT>(ERROR_SUCCESS));
  UINT type = 0;
  INT wordCount = 0;
  FILETIME unused{};
  DWORD size = 0;
  // Word Count is an integer property, so no string buffer is passed and size stays 0.
  ASSERT_EQ(MsiSummaryInfoGetPropertyW(summary, PID_WORDCOUNT, &type, &wordCount, &unused, nullptr, &size),
            static_cast<UINT>(ERROR_SUCCESS));
  EXPECT_NE(wordCount & 8, 0) << "the package asks for no elevation";
  MsiCloseHandle(summary);

  // With ALLUSERS set, Windows would install for every user, which needs an administrator.
  MSIHANDLE view = 0;
  ASSERT_EQ(MsiDatabaseOpenViewW(database, L"SELECT `Value` FROM `Property` WHERE `Property` = 'ALLUSERS'", &view),
            static_cast<UINT>(ERROR_SUCCESS));
  MsiViewExecute(view, 0);
  MSIHANDLE record = 0;
  // ERROR_NO_MORE_ITEMS on the first fetch means the Property table has no ALLUSERS row.
  EXPECT_EQ(MsiViewFetch(view, &record), static_cast<UINT>(ERROR_NO_MORE_ITEMS));
  if (record) MsiCloseHandle(record);
  MsiCloseHandle(view);
  MsiCloseHandle(database);
}

// Each test starts and ends with no Tarvelin installed.
class InstalledPackage : public ::testing::Test {
 protected:
  // Once per suite on the test thread, which ReadShortcut needs.
  static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  // Leftovers from an earlier run are removed first; if any survive, the assertion stops the test
  // before it installs.
  void SetUp() override {
    ASSERT_FALSE(Given().msi.empty());
    ASSERT_FALSE(Given().version.empty());
    RemoveAll();
    ASSERT_TRUE(InstalledProducts().empty());
  }
  void TearDown() override { RemoveAll(); }
  static void RemoveAll() {
    // Exit codes are ignored here; SetUp's emptiness check catches anything that stayed.
    for (const auto& code : InstalledProducts()) Msiexec(L"/x", code);
  }
};

TEST_F(InstalledPackage, InstallsForTheUserWithShortcutAndEntryAndStarts) {
  ASSERT_EQ(Msiexec(L"/i", Given().msi), 0);

  const std::wstring folder = InstallFolder();
  const std::wstring exe = folder + L"\\tarvelin.exe";
  EXPECT_TRUE(Exists(exe));
  EXPECT_TRUE(Exists(folder + L"\\Splash\\splash.png"));

  const Shortcut shortcut = ReadShortcut(ShortcutPath());
  ASSERT_TRUE(shortcut.loaded) << "no Start menu shortcut at " << ShortcutPath();
  // The shortcut must point at the installed program itself, compared without regard to case.
  EXPECT_EQ(Lower(shortcut.target), Lower(exe));
  EXPECT_TRUE(Exists(shortcut.iconFile)) << "shortcut icon";

  const auto products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  // PerUserProductInfo gives empty for a machine-wide install, so a mismatch also shows the wrong
  // install context.
  EXPECT_EQ(PerUserProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), Given().version)
      << "installed for this user, not for the machine";
  EXPECT_EQ(PerUserProductInfo(products[0], INSTALLPROPERTY_PUBLISHER), L"Brennick");
  EXPECT_EQ(PerUserProductInfo(products[0], INSTALLPROPERTY_INSTALLEDPRODUCTNAME), L"Tarvelin");
  EXPECT_TRUE(Exists(PerUserProductInfo(products[0], INSTALLPROPERTY_PRODUCTICON))) << "entry's icon";
  const auto entries = UninstallEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].displayVersion, Given().version);
  EXPECT_EQ(entries[0].publisher, L"Brennick");
  // The stored install location ends in a backslash, hence the appended one.
  EXPECT_EQ(Lower(entries[0].installLocation), Lower(folder + L"\\"));

  EXPECT_EQ(VersionString(exe, L"ProductName"), L"Tarvelin");
  EXPECT_EQ(VersionString(exe, L"CompanyName"), L"Brennick");
  EXPECT_EQ(VersionString(exe, L"OriginalFilename"), L"tarvelin.exe");
  EXPECT_EQ(VersionString(exe, L"ProductVersion"), Given().version);
  EXPECT_EQ(VersionString(exe, L"FileVersion"), Given().version);

  ExpectStartsWithSplash(exe);
}

// The second install must replace the first, leaving one product; then the older package is
// refused and nothing changes.
TEST_F(InstalledPackage, NewerVersionReplacesTheInstalledOne) {
  ASSERT_FALSE(Given().newerMsi.empty());
  ASSERT_EQ(Msiexec(L"/i", Given().msi), 0);
  ASSERT_EQ(Msiexec(L"/i", Given().newerMsi), 0);

  auto products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(PerUserProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), Given().newerVersion);
  auto entries = UninstallEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].displayVersion, Given().newerVersion);
  EXPECT_TRUE(Exists(InstallFolder() + L"\\tarvelin.exe"));
  EXPECT_TRUE(Exists(InstallFolder() + L"\\Splash\\splash.png"));
  EXPECT_TRUE(Exists(ShortcutPath()));

  // The older package now refuses to install over the newer one.
  EXPECT_NE(Msiexec(L"/i", Given().msi), 0);
  // Read again to show the refused install left the newer version in place.
  products = InstalledProducts();
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(PerUserProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), Given().newerVersion);
  EXPECT_EQ(UninstallEntries().size(), 1u);
}

// Settings are written while installed and must survive removal; the "gone" default tells a
// missing value from a kept one.
TEST_F(InstalledPackage, UninstallRemovesTheProgramAndKeepsTheSettings) {
  ASSERT_EQ(Msiexec(L"/i", Given().msi), 0);
  ASSERT_TRUE(Exists(InstallFolder() + L"\\tarvelin.exe"));
  RegistrySettings settings;
  settings.WriteSetting(kSettingWait, "5");
  settings.WriteSetting(kSettingActions, "kept");

  // Removal here is by package path rather than product code as RemoveAll does.
  ASSERT_EQ(Msiexec(L"/x", Given().msi), 0);

  EXPECT_FALSE(Exists(InstallFolder())) << "program folder left behind";
  EXPECT_FALSE(Exists(ShortcutPath())) << "shortcut left behind";
  EXPECT_TRUE(InstalledProducts().empty());
  EXPECT_TRUE(UninstallEntries().empty());
  EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kInstallerKey));
  EXPECT_EQ(settings.ReadSetting(kSettingWait, "gone"), "5");
  EXPECT_EQ(settings.ReadSetting(kSettingActions, "gone"), "kept");
}

TEST(PortableZip, RunsFromAFolderWithSpaceAndNonAsciiName) {
  const std::wstring& exe = Given().portableExe;
  ASSERT_FALSE(exe.empty());
  // The folder is everything before the last backslash of the program's path; both checks stop the
  // test if the run script did not make it awkward.
  const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\'));
  ASSERT_NE(folder.find(L' '), std::wstring::npos);
  bool nonAscii = false;
  // Any character above 0x7f counts as non-ASCII.
  for (wchar_t c : folder) nonAscii = nonAscii || c > 0x7f;
  ASSERT_TRUE(nonAscii) << "the folder name must hold non-ASCII characters";
  ASSERT_TRUE(Exists(exe));
  ExpectStartsWithSplash(exe);
}

}  // namespace
}  // namespace tarvelin
