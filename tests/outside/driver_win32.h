#pragma once

// Works a running Tarvelin from another process, as a user or another
// program could: its windows, controls, list rows, message boxes, keys,
// pointer, tray icon and registry settings. Nothing here links the program's
// own code; the suite and tarvelin_driver.exe both use it.

#include <windows.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace outside {

// Asks `done` every `every` seconds until it holds or `seconds` have passed;
// true when it held.
template <typename Done>
bool PollUntil(Done&& done, double seconds = 15.0, double every = 0.1) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  for (;;) {
    if (done()) return true;
    if (GetTickCount64() >= end) return false;
    Sleep(static_cast<DWORD>(every * 1000));
  }
}

std::string Utf8(std::wstring_view text);
std::wstring Wide(std::string_view utf8);

// ---- processes ----

// A process started by the caller, ended by force when the object goes if it
// is still running.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `exe` with `arguments`, in the folder that holds it. `output`, if
  // given, receives what the process writes to its standard output.
  bool Start(const std::wstring& exe, const std::wstring& arguments = L"", HANDLE output = nullptr);
  DWORD Id() const { return id_; }
  HANDLE Handle() const { return process_; }
  bool Running() const;
  bool WaitForExit(double seconds) const;
  std::optional<DWORD> ExitCode() const;
  void Terminate();
  // Lets the process run on after the object goes.
  void Detach();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// Runs `exe` to its end and gives its standard output; nothing when it did
// not start or did not end in time.
struct CommandResult {
  DWORD exitCode = 0;
  std::string output;
};
std::optional<CommandResult> RunCommand(const std::wstring& exe, const std::wstring& arguments, double seconds = 30);

// ---- files and folders ----

// "Z:\..." for a path of the Unix side, so a path from the build can be used
// under Wine; any other path unchanged.
std::wstring WindowsPath(std::wstring path);
std::wstring FolderOf(const std::wstring& path);
// A new, empty folder under the temporary folder; removed with what it holds
// when the object goes.
class TempFolder {
 public:
  explicit TempFolder(std::wstring_view tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  bool Created() const { return created_; }
  const std::wstring& Path() const { return path_; }
  std::wstring Path(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
  bool created_ = false;
};
bool CopyFolder(const std::wstring& from, const std::wstring& to);
void RemoveTree(const std::wstring& folder);
std::string ReadWholeFile(const std::wstring& path);

// ---- windows and controls ----

std::vector<HWND> TopLevelWindows(DWORD processId);
std::vector<HWND> Descendants(HWND parent);
std::wstring ClassOf(HWND hwnd);
// WM_GETTEXT / WM_SETTEXT, answered by the window's own thread.
std::wstring TextOf(HWND hwnd);
bool SetText(HWND hwnd, std::wstring_view text);
bool Visible(HWND hwnd);
RECT ScreenRect(HWND hwnd);
POINT Centre(const RECT& r);

// Tarvelin's main window: the top-level window of the process that holds a
// list view. The splash carries the same caption, so the caption alone does
// not tell them apart.
HWND FindMainWindow(DWORD processId);
// The main window once it is visible; nullptr after `seconds`.
HWND WaitForMainWindow(DWORD processId, double seconds = 30);
// A visible top-level window of the process other than the main window and
// its message boxes, with this caption: the splash while it shows.
HWND FindOtherVisibleWindow(DWORD processId, std::wstring_view caption);

// The first descendant of this class whose text is `text` (no text: any).
HWND FindChild(HWND parent, std::wstring_view className, std::optional<std::wstring_view> text = std::nullopt);
HWND Button(HWND main, std::wstring_view caption);
HWND ListViewOf(HWND main);
HWND WaitField(HWND main);
// The two position labels, found beside their fixed labels "X Position:" and
// "Y Position: " as a reader of the window would.
struct PositionLabels {
  HWND x = nullptr;
  HWND y = nullptr;
};
PositionLabels FindPositionLabels(HWND main);

// ---- the list view, read through memory in the program's process ----

using Row = std::vector<std::wstring>;
// The stored form of a list, as the program writes "Actions".
std::wstring EncodeRows(const std::vector<Row>& rows);
int RowCount(HWND list);
std::vector<Row> Rows(HWND list, int columns = 4);
// The selected row's position counted from 1; 0 when none is selected.
int SelectedRow(HWND list);
std::vector<std::wstring> ColumnCaptions(HWND list);
// The first cell of a row (position from 1) on the screen.
std::optional<RECT> RowRect(HWND list, int position);

// ---- input, as the system's input stream carries it ----

// Puts the pointer at `at` once the windows it leaves and enters have seen
// it go; false when it would not stay there.
bool MovePointer(POINT at);
enum class MouseButton { kLeft, kRight };
void ClickAt(POINT at, MouseButton button = MouseButton::kLeft);
// Clicks the middle of a window, as a user does.
void ClickCentre(HWND hwnd, MouseButton button = MouseButton::kLeft);
// BM_CLICK handled by the button's own thread; false when it did not answer
// within `seconds`.
bool SendButtonClick(HWND button, double seconds = 10);
bool ClickRow(HWND list, int position);
// Makes the window the foreground window and waits until it is.
bool BringToFront(HWND hwnd, double seconds = 10);
void SendKey(WORD vk, bool up);
// Presses the keys in order and releases them in reverse, with the gaps a
// person leaves (Wine caches a key's "up" state for up to 50 ms).
void PressChord(std::initializer_list<WORD> keys);
void PressChord(const std::vector<WORD>& keys);
// "ctrl+alt+s", "f6", "alt+delete", "2": the virtual keys of a chord.
std::optional<std::vector<WORD>> ParseChord(std::string_view text);

// ---- message boxes ----

struct SeenBox {
  HWND hwnd = nullptr;
  std::wstring caption;
  std::wstring text;
};
std::vector<SeenBox> MessageBoxes(DWORD processId);
// Presses the box's button with this caption ("&" marks ignored).
bool PressBoxButton(HWND box, std::wstring_view caption);

// ---- closing from outside ----

// WM_CLOSE posted to every top-level window of the process, as taskkill
// without /f does.
int PostCloseToAll(DWORD processId);
// WM_QUERYENDSESSION, then WM_ENDSESSION, sent to every top-level window of
// the process, as a log-off does.
int SendLogOff(DWORD processId);

// ---- the tray ----

// The icons of Wine's own tray window (class __winex11_tray_icon).
std::vector<HWND> TrayIcons();
// Clicks tray icons until `window` shows: an icon whose program has gone
// only disappears when it is clicked.
bool ClickTrayIconUntil(MouseButton button, HWND window, double seconds = 15);

// ---- settings, in this user's registry ----

inline constexpr wchar_t kSettingsKey[] = L"Software\\Brennick\\Tarvelin";
std::optional<std::wstring> ReadSetting(std::wstring_view name);
bool WriteSetting(std::wstring_view name, std::wstring_view value);
void DeleteSettings();

// ---- the click target's log ----

struct LoggedClick {
  std::string event;  // "down" or "up", with "left", "right" or "middle"
  std::string button;
  POINT at{};
};
std::vector<LoggedClick> ReadClickLog(const std::wstring& path);

}  // namespace outside
