/*
 * Win32 helpers that drive another process's windows from outside: starting and stopping
 * processes, finding the main window (the first top-level window of the process holding a list
 * view) and its controls, and reading list rows and column captions through memory allocated
 * inside the target process. They also send real mouse and keyboard input, answer message boxes,
 * close or log off a process's windows, click tray icons, and read the program's registry settings
 * and the click target's log. Messages to the other process go through SendWithTimeout, so a
 * window that stops answering costs at most its timeout. Actions whose effect can be lost are
 * repeated with PollUntil until that effect is seen.
 */
#include "driver_win32.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace outside {
namespace {

// A window of another process that does not answer within this time is
// taken as hung.
constexpr UINT kSendTimeoutMs = 5000;

// Returns false when the window did not answer in time or the call failed. A null result sends the
// answer to a local, where it is dropped. SMTO_NORMAL lets this thread keep handling other
// requests while it waits.
bool SendWithTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR* result,
                     UINT timeoutMs = kSendTimeoutMs) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, timeoutMs, result ? result : &ignored) != 0;
}

// Gives 0 when the handle names no window, since id starts at 0 and is left untouched then.
DWORD ProcessOf(HWND hwnd) {
  DWORD id = 0;
  GetWindowThreadProcessId(hwnd, &id);
  return id;
}

// Memory in the process that owns a window, for the messages whose
// arguments point at memory there (the list view's).
class RemoteMemory {
 public:
  // Opens the window's owner process with the rights VirtualAllocEx and Read/WriteProcessMemory
  // need, and commits a read-write block there; Ok() tells whether both steps succeeded.
  RemoteMemory(HWND window, std::size_t size) {
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE,
                           ProcessOf(window));
    if (process_) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  // The block is freed through the process handle, so it is released before that handle is closed.
  ~RemoteMemory() {
    if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  // Not copyable: two copies would each free the same remote block and close the same handle.
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Ok() const { return address_ != nullptr; }
  // An address in the other process, meaningful only inside messages sent to its windows or to
  // Read and Write here.
  void* At(std::size_t offset) const { return static_cast<char*>(address_) + offset; }
  // Succeeds only when every requested byte was written; Read below keeps the same rule.
  bool Write(std::size_t offset, const void* data, std::size_t size) {
    SIZE_T done = 0;
    return WriteProcessMemory(process_, At(offset), data, size, &done) && done == size;
  }
  bool Read(std::size_t offset, void* data, std::size_t size) const {
    SIZE_T done = 0;
    return ReadProcessMemory(process_, At(offset), data, size, &done) && done == size;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// Layout of the remote block: a record at the start, text after it.
constexpr std::size_t kRecordSize = 256;
// The record area holds the LVITEMW, LVCOLUMNW or RECT passed by address in a message, and the
// list view writes returned text into the area after it. With 2-byte wchar_t, kRemoteSize is 256 +
// 2048 * 2 = 4352 bytes.
constexpr int kTextChars = 2048;
constexpr std::size_t kRemoteSize = kRecordSize + kTextChars * sizeof(wchar_t);

// Reads the whole text area and cuts it at the first NUL; with no NUL, find gives npos and min
// keeps all 2048 characters. A failed read gives an empty string.
std::wstring ReadRemoteText(const RemoteMemory& memory) {
  std::wstring text(kTextChars, L'\0');
  if (!memory.Read(kRecordSize, text.data(), kTextChars * sizeof(wchar_t))) return {};
  text.resize(std::min<std::size_t>(text.find(L'\0'), kTextChars));
  return text;
}

// Zeroes the text area before each request, so a request that writes no text reads back empty
// instead of as the previous cell's text.
bool ClearRemoteText(RemoteMemory& memory) {
  const std::wstring zeros(kTextChars, L'\0');
  return memory.Write(kRecordSize, zeros.data(), zeros.size() * sizeof(wchar_t));
}

// Builds the LVITEMW locally with pszText pointing into the remote text area, copies it into the
// remote record, and sends that record's remote address, since the list view follows the pointer
// in its own process. cchTextMax bounds the reply to 2047 characters plus a terminator. Any failed
// step gives nullopt.
std::optional<std::wstring> ItemText(HWND list, RemoteMemory& memory, int index, int column) {
  if (!ClearRemoteText(memory)) return std::nullopt;
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.iSubItem = column;
  item.pszText = static_cast<LPWSTR>(memory.At(kRecordSize));
  item.cchTextMax = kTextChars;
  if (!memory.Write(0, &item, sizeof(item))) return std::nullopt;
  if (!SendWithTimeout(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(memory.At(0)),
                       nullptr)) {
    return std::nullopt;
  }
  return ReadRemoteText(memory);
}

// All events go in one SendInput call, so they are inserted into the input stream together and in
// order.
void SendInputs(std::vector<INPUT>& inputs) {
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// These keys are flagged as extended, so their scan codes name the navigation keys and not their
// numeric-keypad twins.
bool IsExtendedKey(WORD vk) {
  switch (vk) {
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RCONTROL:
    case VK_RMENU: return true;
    default: return false;
  }
}

// Drops every '&', so "&Yes" and "Yes" compare equal; a doubled "&&" loses both ampersands.
std::wstring WithoutMnemonic(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c != L'&') out += c;
  }
  return out;
}

}  // namespace

// Two passes: the first asks for the byte count, the second converts into a buffer of that size.
// The explicit length means no terminator is counted or written.
std::string Utf8(std::wstring_view text) {
  if (text.empty()) return {};
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

// Same two passes as Utf8, from UTF-8 to UTF-16.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), size);
  return out;
}

// ---- processes ----

ChildProcess::~ChildProcess() { Terminate(); }

// Leaves the source holding nothing, so only one object will terminate or close the process.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : process_(other.process_), id_(other.id_) {
  other.process_ = nullptr;
  other.id_ = 0;
}

// Any process this object already held is terminated first, as the destructor would do.
ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    Terminate();
    process_ = other.process_;
    id_ = other.id_;
    other.process_ = nullptr;
    other.id_ = 0;
  }
  return *this;
}

// Ends any process already held, then starts exe in its own folder when the path has one. With an
// output handle, stdout and stderr go to that handle, stdin is null and inheritable handles are
// passed on.
bool ChildProcess::Start(const std::wstring& exe, const std::wstring& arguments, HANDLE output) {
  Terminate();
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (output) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = nullptr;
  }
  PROCESS_INFORMATION info{};
  // The exe path is quoted as the first word, so a path with spaces stays one argument; the
  // arguments follow after a space.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  const std::wstring folder = FolderOf(exe);
  // Without output of its own the process gets no console either, so it
  // holds no pipe of its caller's open (a shell waits for those).
  const DWORD flags = output ? 0 : DETACHED_PROCESS;
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, output != nullptr, flags, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
    return false;
  }
  // The thread handle is closed at once; the process handle is kept for waiting, exit codes and
  // termination.
  CloseHandle(info.hThread);
  process_ = info.hProcess;
  id_ = info.dwProcessId;
  return true;
}

// False both when nothing is held and when the process has ended; a zero wait tests its state
// without blocking.
bool ChildProcess::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

// True at once when nothing is held; seconds become milliseconds, e.g. 1.5 gives 1500.
bool ChildProcess::WaitForExit(double seconds) const {
  return !process_ || WaitForSingleObject(process_, static_cast<DWORD>(seconds * 1000)) == WAIT_OBJECT_0;
}

std::optional<DWORD> ChildProcess::ExitCode() const {
  DWORD code = 0;
  // Nullopt while the process runs (STILL_ACTIVE), when nothing is held, or when the code cannot
  // be read.
  if (!process_ || !GetExitCodeProcess(process_, &code) || code == STILL_ACTIVE) return std::nullopt;
  return code;
}

// A still-running process is killed with exit code 1 and given up to 10 seconds to end; then the
// handle is released and the id cleared.
void ChildProcess::Terminate() {
  if (!process_) return;
  if (Running()) {
    TerminateProcess(process_, 1);
    WaitForSingleObject(process_, 10000);
  }
  CloseHandle(process_);
  process_ = nullptr;
  id_ = 0;
}

// Releases the handle without ending the process, so neither the destructor nor Terminate will
// touch it afterwards.
void ChildProcess::Detach() {
  if (process_) CloseHandle(process_);
  process_ = nullptr;
  id_ = 0;
}

// Runs exe with stdout and stderr joined into one pipe, and returns its exit code and output.
// Returns nullopt when the pipe or the process cannot be made, or when the command outlasts
// seconds, in which case it is killed.
std::optional<CommandResult> RunCommand(const std::wstring& exe, const std::wstring& arguments, double seconds) {
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return std::nullopt;
  // Only the write end is inherited; the read end stays with this process alone.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  ChildProcess child;
  const bool started = child.Start(exe, arguments, writeEnd);
  // This process's copy of the write end is closed right after the start, so the reader sees end
  // of file once the child, then the only holder, exits.
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    return std::nullopt;
  }
  // Read on a thread of its own, so a full pipe cannot stall the command.
  std::string output;
  // The lambda captures output and readEnd by reference; join below runs before either is touched
  // again or goes out of scope.
  std::thread reader([&] {
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof(buffer), &got, nullptr) && got > 0) output.append(buffer, got);
  });
  const bool ended = child.WaitForExit(seconds);
  // Killing the child closes its write end, which ends the reader's loop so the join returns.
  if (!ended) child.Terminate();
  reader.join();
  CloseHandle(readEnd);
  if (!ended) return std::nullopt;
  // An exit code that cannot be read counts as 1.
  return CommandResult{child.ExitCode().value_or(1), output};
}

// ---- files and folders ----

std::wstring WindowsPath(std::wstring path) {
  // Only a path starting with '/' is changed, e.g. /tmp/a/b.exe becomes Z:\tmp\a\b.exe; any other
  // path is returned as given.
  if (path.empty() || path[0] != L'/') return path;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  return L"Z:" + path;
}

std::wstring FolderOf(const std::wstring& path) {
  // Everything before the last slash of either kind, e.g. C:\x\y.exe gives C:\x; a path without
  // one gives an empty string.
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

TempFolder::TempFolder(std::wstring_view tag) {
  // The name joins the temp folder, the tag, this process's id and a counter shared by all
  // TempFolders of the process, e.g. ...\tarvelin-run-4242-0. Folders of concurrent runs, or two
  // in one run, get different names. created_ records whether the directory was made; the
  // destructor removes the tree in any case.
  static std::atomic<int> counter{0};
  wchar_t base[MAX_PATH] = {};
  // GetTempPathW returns the number of characters written, which sizes the string; on failure it
  // returns 0 and the folder is empty.
  std::wstring folder(base, GetTempPathW(MAX_PATH, base));
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  path_ = folder + L"\\tarvelin-" + std::wstring(tag) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(counter++);
  created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Recursive. An existing target folder is accepted, and existing files are overwritten because
// CopyFileW's last argument is FALSE. A failed entry clears ok without stopping the copy; "&& ok"
// comes after the call so the call always runs.
bool CopyFolder(const std::wstring& from, const std::wstring& to) {
  if (!CreateDirectoryW(to.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      ok = CopyFolder(from + L"\\" + name, to + L"\\" + name) && ok;
    } else {
      ok = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && ok;
    }
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return ok;
}

// Depth first: each entry's attributes are reset to normal before deletion so read-only entries
// can go, and the folder itself is removed last, once empty. Every failure is ignored.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(folder.c_str());
}

std::string ReadWholeFile(const std::wstring& path) {
  // Shared for writing too: the click target appends while the suite reads.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file and an empty one both give an empty string.
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) content.append(buffer, got);
  CloseHandle(file);
  return content;
}

// ---- windows and controls ----

std::vector<HWND> TopLevelWindows(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  // The captureless lambda converts to the callback pointer EnumWindows needs, and reaches Search
  // through LPARAM; returning TRUE keeps the enumeration going over all top-level windows.
  EnumWindows(
      [](HWND hwnd, LPARAM param) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(param);
        if (ProcessOf(hwnd) == s.processId) s.found.push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> Descendants(HWND parent) {
  std::vector<HWND> found;
  // EnumChildWindows visits children at every depth, not only direct ones, so FindChild and the
  // callers below search the whole tree.
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM param) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::wstring ClassOf(HWND hwnd) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  return name;
}

// Asks for the length first and sizes the buffer one larger for the terminator; the copied text is
// kept to at most that length. Either message timing out gives an empty string.
std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendWithTimeout(hwnd, WM_GETTEXTLENGTH, 0, 0, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR got = 0;
  if (!SendWithTimeout(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &got)) return {};
  text.resize(std::min<std::size_t>(got, length));
  return text;
}

bool SetText(HWND hwnd, std::wstring_view text) {
  // Copied into a std::wstring so WM_SETTEXT gets a NUL-terminated string; success needs both an
  // answer in time and a nonzero result.
  const std::wstring copy(text);
  DWORD_PTR result = 0;
  return SendWithTimeout(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()), &result) && result;
}

bool Visible(HWND hwnd) { return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd); }

RECT ScreenRect(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return r;
}

// Integer halves, e.g. left 10 and right 21 give x 15.
POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

HWND FindMainWindow(DWORD processId) {
  for (HWND top : TopLevelWindows(processId)) {
    if (FindChild(top, WC_LISTVIEWW)) return top;
  }
  return nullptr;
}

// Checks every 0.05 seconds. A window found but not visible when time runs out gives null.
HWND WaitForMainWindow(DWORD processId, double seconds) {
  HWND main = nullptr;
  PollUntil(
      [&] {
        main = FindMainWindow(processId);
        return Visible(main);
      },
      seconds, 0.05);
  return Visible(main) ? main : nullptr;
}

HWND FindOtherVisibleWindow(DWORD processId, std::wstring_view caption) {
  const HWND main = FindMainWindow(processId);
  for (HWND top : TopLevelWindows(processId)) {
    // Skips the main window, hidden windows and the dialog class that MessageBoxes collects, then
    // matches the caption exactly.
    if (top == main || !Visible(top) || ClassOf(top) == L"#32770") continue;
    if (TextOf(top) == caption) return top;
  }
  return nullptr;
}

// The class name is compared without regard to case; the first match in enumeration order wins,
// and without text any window of the class matches.
HWND FindChild(HWND parent, std::wstring_view className, std::optional<std::wstring_view> text) {
  for (HWND child : Descendants(parent)) {
    if (_wcsicmp(ClassOf(child).c_str(), std::wstring(className).c_str()) != 0) continue;
    if (!text || TextOf(child) == *text) return child;
  }
  return nullptr;
}

HWND Button(HWND main, std::wstring_view caption) { return FindChild(main, L"Button", caption); }
HWND ListViewOf(HWND main) { return FindChild(main, WC_LISTVIEWW); }
HWND WaitField(HWND main) { return FindChild(main, L"Edit"); }

PositionLabels FindPositionLabels(HWND main) {
  // Both caption statics are found by exact text, the Y caption with its trailing space; without
  // both the result is a pair of nulls.
  const HWND xCaption = FindChild(main, L"Static", L"X Position:");
  const HWND yCaption = FindChild(main, L"Static", L"Y Position: ");
  if (!xCaption || !yCaption) return {};
  const RECT xr = ScreenRect(xCaption);
  const RECT yr = ScreenRect(yCaption);
  // The nearest label to the right of each caption on the same line.
  auto nearestRightOf = [&](const RECT& of, LONG before) -> HWND {
    HWND best = nullptr;
    LONG bestLeft = before;
    for (HWND child : Descendants(main)) {
      if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0 || child == xCaption || child == yCaption) continue;
      const RECT r = ScreenRect(child);
      if (std::abs(r.top - of.top) > 4 || r.left < of.right - 4 || r.left >= bestLeft) continue;
      best = child;
      bestLeft = r.left;
    }
    return best;
  };
  // X's search stops before the Y caption's left edge, so on a line holding both pairs the Y value
  // is never taken for X; Y's search has no bound.
  return {nearestRightOf(xr, yr.left), nearestRightOf(yr, LONG_MAX)};
}

// ---- the list view ----

int RowCount(HWND list) {
  DWORD_PTR count = 0;
  // -1 when the list did not answer in time.
  if (!SendWithTimeout(list, LVM_GETITEMCOUNT, 0, 0, &count)) return -1;
  return static_cast<int>(count);
}

// One remote block serves every cell and is cleared for each request; a cell that cannot be read
// shows as "?". Empty when the list has no rows, does not answer, or no memory can be had in its
// process.
std::vector<Row> Rows(HWND list, int columns) {
  std::vector<Row> rows;
  const int count = RowCount(list);
  if (count <= 0) return rows;
  RemoteMemory memory(list, kRemoteSize);
  if (!memory.Ok()) return rows;
  for (int i = 0; i < count; ++i) {
    Row row;
    for (int column = 0; column < columns; ++column) row.push_back(ItemText(list, memory, i, column).value_or(L"?"));
    rows.push_back(std::move(row));
  }
  return rows;
}

int SelectedRow(HWND list) {
  DWORD_PTR index = 0;
  // Starting from -1 asks for the first selected item. Its 0-based index plus 1 gives the row
  // counted from 1, e.g. index 2 gives 3, and no selection (-1) gives 0. -1 means no answer.
  if (!SendWithTimeout(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0), &index)) {
    return -1;
  }
  return static_cast<int>(static_cast<LRESULT>(index)) + 1;
}

std::vector<std::wstring> ColumnCaptions(HWND list) {
  std::vector<std::wstring> captions;
  RemoteMemory memory(list, kRemoteSize);
  if (!memory.Ok()) return captions;
  // Asks for columns 0, 1, ... until LVM_GETCOLUMNW fails or answers 0, or 64 captions are read.
  // The record is written again each time with the same remote text pointer.
  for (int i = 0; i < 64; ++i) {
    if (!ClearRemoteText(memory)) break;
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = static_cast<LPWSTR>(memory.At(kRecordSize));
    column.cchTextMax = kTextChars;
    if (!memory.Write(0, &column, sizeof(column))) break;
    DWORD_PTR ok = 0;
    if (!SendWithTimeout(list, LVM_GETCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(memory.At(0)), &ok) ||
        !ok) {
      break;
    }
    captions.push_back(ReadRemoteText(memory));
  }
  return captions;
}

// Position counts from 1. LVM_GETITEMRECT reads which part to measure from left (LVIR_LABEL, the
// label) and writes the rectangle over it, so the same remote RECT is written and then read back.
// MapWindowPoints then takes it from list coordinates to screen coordinates as two POINTs.
std::optional<RECT> RowRect(HWND list, int position) {
  RemoteMemory memory(list, kRemoteSize);
  if (!memory.Ok()) return std::nullopt;
  RECT r{};
  r.left = LVIR_LABEL;
  if (!memory.Write(0, &r, sizeof(r))) return std::nullopt;
  DWORD_PTR ok = 0;
  if (!SendWithTimeout(list, LVM_GETITEMRECT, static_cast<WPARAM>(position - 1), reinterpret_cast<LPARAM>(memory.At(0)),
                       &ok) ||
      !ok || !memory.Read(0, &r, sizeof(r))) {
    return std::nullopt;
  }
  MapWindowPoints(list, HWND_DESKTOP, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// ---- input ----

bool MovePointer(POINT at) {
  POINT from{};
  GetCursorPos(&from);
  auto there = [&] {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
  };
  // Under Wine every process also takes the pointer's position from the X
  // server's events for its windows; one that reads them late puts the
  // pointer back where it was for a moment. So the windows under the old and
  // the new position are given the time to read theirs, and the pointer is
  // put back in place if it moved meanwhile.
  return PollUntil(
      [&] {
        if (!there()) SetCursorPos(at.x, at.y);
        for (POINT p : {from, at}) {
          if (HWND under = WindowFromPoint(p)) {
            // WM_NULL does nothing, but the answer comes only once that root window's thread has
            // handled what it had before; each wait is capped at 2 seconds.
            SendWithTimeout(GetAncestor(under, GA_ROOT), WM_NULL, 0, 0, nullptr, 2000);
          }
        }
        // Tries every 0.02 seconds for up to 5 seconds; false if the pointer is still not at the
        // target then.
        return there();
      },
      5, 0.02);
}

// Down and up go in one SendInput with no coordinates, so the click lands where MovePointer left
// the pointer. Any button other than kLeft gives a right click.
void ClickAt(POINT at, MouseButton button) {
  MovePointer(at);
  std::vector<INPUT> inputs(2);
  for (INPUT& input : inputs) input.type = INPUT_MOUSE;
  const bool left = button == MouseButton::kLeft;
  inputs[0].mi.dwFlags = left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN;
  inputs[1].mi.dwFlags = left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP;
  SendInputs(inputs);
}

void ClickCentre(HWND hwnd, MouseButton button) { ClickAt(Centre(ScreenRect(hwnd)), button); }

bool SendButtonClick(HWND button, double seconds) {
  // BM_CLICK is sent, not posted: this waits up to seconds for the button's handling to return,
  // and the pointer is not moved.
  return SendWithTimeout(button, BM_CLICK, 0, 0, nullptr, static_cast<UINT>(seconds * 1000));
}

// Each try, for up to 15 seconds, finds the row's label rectangle, clicks its centre, and waits up
// to 2 seconds for that row to be the selected one.
bool ClickRow(HWND list, int position) {
  // Clicked again when the click went elsewhere (see MovePointer).
  return PollUntil(
      [&] {
        const auto r = RowRect(list, position);
        if (!r) return false;
        ClickAt(Centre(*r));
        return PollUntil([&] { return SelectedRow(list) == position; }, 2, 0.05);
      },
      15, 0.05);
}

// Checks the foreground window before and after each attempt, every 0.05 seconds, until seconds
// pass.
bool BringToFront(HWND hwnd, double seconds) {
  return PollUntil(
      [&] {
        if (GetForegroundWindow() == hwnd) return true;
        SetForegroundWindow(hwnd);
        return GetForegroundWindow() == hwnd;
      },
      seconds, 0.05);
}

void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  // The scan code comes from the current keyboard layout, so both the virtual key and the scan
  // code describe the same key.
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
  SendInput(1, &input, sizeof(INPUT));
}

// Keys go down in order with 80 ms between them, then come up in reverse. For ctrl+alt+s, Ctrl,
// Alt and S go down, then S, Alt and Ctrl come up.
void PressChord(const std::vector<WORD>& keys) {
  for (WORD vk : keys) {
    SendKey(vk, false);
    Sleep(80);
  }
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    SendKey(*it, true);
    Sleep(20);
  }
}

void PressChord(std::initializer_list<WORD> keys) { PressChord(std::vector<WORD>(keys)); }

// Case-insensitive names split on '+'. An empty name, as in "ctrl++s", a trailing '+', or an empty
// text, fails the whole chord. F1 to F24 are taken by number; a single letter or digit uses its
// uppercase character, which equals its virtual-key code, so "f" alone is the F key.
std::optional<std::vector<WORD>> ParseChord(std::string_view text) {
  std::vector<WORD> keys;
  std::string lower;
  for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::size_t start = 0;
  while (start <= lower.size()) {
    const std::size_t plus = lower.find('+', start);
    const std::string name = lower.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
    // After the last name, start is set past the end, lower.size() + 1, which ends the loop.
    start = plus == std::string::npos ? lower.size() + 1 : plus + 1;
    if (name == "ctrl" || name == "control") {
      keys.push_back(VK_CONTROL);
    } else if (name == "alt") {
      keys.push_back(VK_MENU);
    } else if (name == "shift") {
      keys.push_back(VK_SHIFT);
    } else if (name == "delete" || name == "del") {
      keys.push_back(VK_DELETE);
    } else if (name == "enter") {
      keys.push_back(VK_RETURN);
    } else if (name == "esc" || name == "escape") {
      keys.push_back(VK_ESCAPE);
    } else if (name == "space") {
      keys.push_back(VK_SPACE);
    } else if (name == "tab") {
      keys.push_back(VK_TAB);
    } else if (name.size() >= 2 && name[0] == 'f' && std::isdigit(static_cast<unsigned char>(name[1]))) {
      const int n = std::atoi(name.c_str() + 1);
      if (n < 1 || n > 24) return std::nullopt;
      keys.push_back(static_cast<WORD>(VK_F1 + n - 1));
    } else if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
      keys.push_back(static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0]))));
    } else {
      return std::nullopt;
    }
  }
  if (keys.empty()) return std::nullopt;
  return keys;
}

// ---- message boxes ----

std::vector<SeenBox> MessageBoxes(DWORD processId) {
  // A visible top-level window of class "#32770" counts as a box. Its caption is the window text,
  // and its text is its non-empty Static children joined with line breaks, in enumeration order.
  std::vector<SeenBox> boxes;
  for (HWND top : TopLevelWindows(processId)) {
    if (!Visible(top) || ClassOf(top) != L"#32770") continue;
    SeenBox box{top, TextOf(top), {}};
    for (HWND child : Descendants(top)) {
      if (_wcsicmp(ClassOf(child).c_str(), L"Static") != 0) continue;
      const std::wstring text = TextOf(child);
      if (text.empty()) continue;
      if (!box.text.empty()) box.text += L"\n";
      box.text += text;
    }
    boxes.push_back(std::move(box));
  }
  return boxes;
}

// The first Button descendant whose caption matches, ignoring '&', is pressed; false when none
// matches or the post fails.
bool PressBoxButton(HWND box, std::wstring_view caption) {
  for (HWND child : Descendants(box)) {
    if (_wcsicmp(ClassOf(child).c_str(), L"Button") != 0) continue;
    if (WithoutMnemonic(TextOf(child)) != WithoutMnemonic(caption)) continue;
    // Posted: what the box's owner does once the box is gone may take long.
    return PostMessageW(child, BM_CLICK, 0, 0) != FALSE;
  }
  return false;
}

// ---- closing from outside ----

int PostCloseToAll(DWORD processId) {
  int posted = 0;
  for (HWND top : TopLevelWindows(processId)) {
    if (PostMessageW(top, WM_CLOSE, 0, 0)) ++posted;
  }
  return posted;
}

// Returns how many windows answered the query with a nonzero value within the timeout.
int SendLogOff(DWORD processId) {
  const std::vector<HWND> windows = TopLevelWindows(processId);
  int agreed = 0;
  for (HWND top : windows) {
    DWORD_PTR answer = 0;
    if (SendWithTimeout(top, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, &answer) && answer) ++agreed;
  }
  // The session ends whatever the answers: a program that refuses is shut
  // down after the system's wait anyway.
  for (HWND top : windows) {
    // Windows destroyed while answering the query are skipped.
    if (IsWindow(top)) SendWithTimeout(top, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, nullptr);
  }
  return agreed;
}

// ---- the tray ----

std::vector<HWND> TrayIcons() {
  std::vector<HWND> icons;
  EnumWindows(
      [](HWND top, LPARAM param) -> BOOL {
        auto& found = *reinterpret_cast<std::vector<HWND>*>(param);
        if (ClassOf(top) == L"__winex11_tray_icon" && Visible(top)) found.push_back(top);
        for (HWND child : Descendants(top)) {
          if (ClassOf(child) == L"__winex11_tray_icon" && Visible(child)) found.push_back(child);
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&icons));
  return icons;
}

bool ClickTrayIconUntil(MouseButton button, HWND window, double seconds) {
  // Until seconds pass, clicks each live icon in turn and gives it 2 seconds to make the window
  // visible. The loop sleeps only when no icon is found, since otherwise those waits already pace
  // it. The window's final visibility is returned.
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
  while (GetTickCount64() < end) {
    const std::vector<HWND> icons = TrayIcons();
    // Newest first: an icon left by a program that has gone sits before it.
    for (auto it = icons.rbegin(); it != icons.rend(); ++it) {
      if (!IsWindow(*it)) continue;
      ClickCentre(*it, button);
      if (PollUntil([&] { return Visible(window); }, 2, 0.05)) return true;
    }
    if (icons.empty()) Sleep(100);
  }
  return Visible(window);
}

// ---- settings ----

std::optional<std::wstring> ReadSetting(std::wstring_view name) {
  const std::wstring value(name);
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, kSettingsKey, value.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &got) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  text.resize(got / sizeof(wchar_t));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  return text;
}

// The size counts the terminator, e.g. "abc" is (3 + 1) * 2 = 8 bytes; RegSetKeyValueW creates the
// key when it is missing.
bool WriteSetting(std::wstring_view name, std::wstring_view value) {
  const std::wstring text(value);
  return RegSetKeyValueW(HKEY_CURRENT_USER, kSettingsKey, std::wstring(name).c_str(), REG_SZ, text.c_str(),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

// Removes the settings key with everything under it; the result is ignored.
void DeleteSettings() { RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey); }

// ---- the click target's log ----

std::vector<LoggedClick> ReadClickLog(const std::wstring& path) {
  std::vector<LoggedClick> clicks;
  const std::string content = ReadWholeFile(path);
  // A line still being written has no end yet; it is read next time.
  std::istringstream lines(content.substr(0, content.rfind('\n') + 1));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    LoggedClick click;
    long x = 0;
    long y = 0;
    if (fields >> click.event >> click.button >> x >> y) {
      click.at = {x, y};
      clicks.push_back(click);
    }
  }
  return clicks;
}

// Fields of a row are joined by ||MySeparator12||, and each row, the last one included, ends with
// ||MySeparator23||. For example, rows {a, b} and {c} give
// a||MySeparator12||b||MySeparator23||c||MySeparator23||.
std::wstring EncodeRows(const std::vector<Row>& rows) {
  std::wstring value;
  for (const Row& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) value += row[i] + (i + 1 < row.size() ? L"||MySeparator12||" : L"");
    value += L"||MySeparator23||";
  }
  return value;
}

}  // namespace outside
