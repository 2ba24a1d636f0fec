// tarvelin_driver.exe: works a running Tarvelin from another process, one
// command per call, for scripts and for trying the program by hand under Wine.
// Exit code 0 on success, 1 when the command failed, 2 on a usage error.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "driver_win32.h"

namespace {

using namespace outside;

constexpr char kUsage[] =
    "usage: tarvelin_driver COMMAND ARGUMENTS\n"
    "  launch EXE              start EXE, print its process id\n"
    "  main PID [SECONDS]      wait for the main window to show, print its handle\n"
    "  wait-exit PID SECONDS   wait for the process to end\n"
    "  rows PID                the list's rows, fields separated by tabs; '>' marks the selected row\n"
    "  columns PID             the list's column captions\n"
    "  text PID WHAT           WHAT: caption, wait, x, y, or a button's caption\n"
    "  set-wait PID TEXT       set the wait field's text\n"
    "  click PID CAPTION       click a button of the main window\n"
    "  click-row PID N         click row N (from 1) of the list\n"
    "  front PID               make the main window the foreground window\n"
    "  keys CHORD...           press chords: ctrl+alt+s f6 alt+delete 2\n"
    "  move X Y                put the pointer at X, Y\n"
    "  boxes PID               the visible message boxes: caption, a tab, text\n"
    "  answer PID BUTTON       press a button of the first message box\n"
    "  close PID               post WM_CLOSE to every top-level window (as taskkill)\n"
    "  logoff PID              send WM_QUERYENDSESSION and WM_ENDSESSION to each\n"
    "  tray left|right PID     click the tray icon until the main window shows\n";

// Converts to UTF-8 and appends a lone LF; fwrite on the binary-mode stdout set in wmain emits
// those bytes unchanged.
void Print(std::wstring_view text) {
  const std::string bytes = Utf8(text) + "\n";
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

// One line per item: line breaks inside a text are shown escaped.
std::wstring OneLine(std::wstring_view text) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c == L'\r') {
      out += L"\\r";
    } else if (c == L'\n') {
      out += L"\\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Returns 1, the failed-command exit code, so a command can return it directly; the reason goes to
// stderr, leaving stdout for results.
int Fail(const char* what) {
  std::fprintf(stderr, "tarvelin_driver: %s\n", what);
  return 1;
}

// wcstoul without an end check: a text with no leading digits gives 0, and trailing non-digits are
// ignored.
DWORD ProcessId(const wchar_t* text) { return static_cast<DWORD>(std::wcstoul(text, nullptr, 10)); }

HWND MainOrNull(const wchar_t* pid) { return FindMainWindow(ProcessId(pid)); }

// Dispatches on the command name and the argument count together. A known command with the wrong
// count falls through to the final return 2, which wmain turns into the usage text.
int Run(const std::vector<std::wstring>& args) {
  if (args.empty()) return 2;
  const std::wstring& command = args[0];
  const std::size_t n = args.size();

  // Detach gives up the handle without ending the process, so the started program outlives the
  // driver; ChildProcess's destructor would otherwise terminate it.
  if (command == L"launch" && n == 2) {
    ChildProcess child;
    if (!child.Start(WindowsPath(args[1]))) return Fail("the program did not start");
    Print(std::to_wstring(child.Id()));
    child.Detach();
    return 0;
  }
  if (command == L"main" && (n == 2 || n == 3)) {
    // Without a SECONDS argument the wait is 30 seconds; the found handle is printed in %p form.
    const HWND main = WaitForMainWindow(ProcessId(args[1].c_str()), n == 3 ? _wtof(args[2].c_str()) : 30);
    if (!main) return Fail("no main window");
    wchar_t handle[32];
    std::swprintf(handle, 32, L"%p", static_cast<void*>(main));
    Print(handle);
    return 0;
  }
  if (command == L"wait-exit" && n == 3) {
    // Only SYNCHRONIZE is asked for. When the process cannot be opened, the command reports
    // success.
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, ProcessId(args[1].c_str()));
    if (!process) return 0;  // already gone
    // Seconds become milliseconds, e.g. 2.5 gives 2500; a timeout leaves the process running and
    // reports failure.
    const DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(_wtof(args[2].c_str()) * 1000));
    CloseHandle(process);
    return waited == WAIT_OBJECT_0 ? 0 : Fail("the process is still running");
  }
  if (command == L"keys" && n >= 2) {
    // Each argument is one chord, pressed in turn. An unknown name fails at its chord, after the
    // earlier chords have already been pressed.
    for (std::size_t i = 1; i < n; ++i) {
      const auto keys = ParseChord(Utf8(args[i]));
      if (!keys) return Fail("unknown key");
      PressChord(*keys);
    }
    return 0;
  }
  if (command == L"move" && n == 3) {
    MovePointer({_wtoi(args[1].c_str()), _wtoi(args[2].c_str())});
    return 0;
  }
  if (command == L"tray" && n == 3) {
    const HWND main = MainOrNull(args[2].c_str());
    if (!main) return Fail("no main window");
    // Any word other than "right" selects the left button.
    const MouseButton button = args[1] == L"right" ? MouseButton::kRight : MouseButton::kLeft;
    return ClickTrayIconUntil(button, main) ? 0 : Fail("the window did not come back");
  }
  if (command == L"boxes" && n == 2) {
    for (const SeenBox& box : MessageBoxes(ProcessId(args[1].c_str()))) {
      Print(OneLine(box.caption) + L"\t" + OneLine(box.text));
    }
    return 0;
  }
  if (command == L"answer" && n == 3) {
    const auto boxes = MessageBoxes(ProcessId(args[1].c_str()));
    if (boxes.empty()) return Fail("no message box");
    // Only the first box that MessageBoxes found is answered.
    return PressBoxButton(boxes.front().hwnd, args[2]) ? 0 : Fail("no such button");
  }
  if (command == L"close" && n == 2) {
    // Fails only when WM_CLOSE could be posted to no top-level window; posting does not wait for
    // the windows to close.
    return PostCloseToAll(ProcessId(args[1].c_str())) > 0 ? 0 : Fail("no window");
  }
  if (command == L"logoff" && n == 2) {
    // Reports success whatever the windows answer.
    SendLogOff(ProcessId(args[1].c_str()));
    return 0;
  }

  // The rest work on the main window.
  if (n < 2) return 2;
  // Every remaining command takes the PID second and needs the main window before it can act.
  const HWND main = MainOrNull(args[1].c_str());
  if (!main) return Fail("no main window");
  if (command == L"rows" && n == 2) {
    const HWND list = ListViewOf(main);
    // SelectedRow counts from 1 and gives 0 when nothing is selected, so the pre-incremented
    // position, also from 1, marks at most one row with '>'.
    const int selected = SelectedRow(list);
    int position = 0;
    for (const Row& row : Rows(list)) {
      std::wstring line = ++position == selected ? L">" : L" ";
      // Tabs go between fields only, not after the last one.
      for (std::size_t i = 0; i < row.size(); ++i) line += (i ? L"\t" : L"") + OneLine(row[i]);
      Print(line);
    }
    return 0;
  }
  if (command == L"columns" && n == 2) {
    // Each caption is printed inside brackets and not passed through OneLine, so leading or
    // trailing spaces of a caption still show.
    for (const std::wstring& caption : ColumnCaptions(ListViewOf(main))) Print(L"[" + caption + L"]");
    return 0;
  }
  if (command == L"text" && n == 3) {
    const std::wstring& what = args[2];
    HWND control = nullptr;
    // The fixed names are tested first, so a button captioned caption, wait, x or y cannot be read
    // through this command.
    if (what == L"caption") {
      control = main;
    } else if (what == L"wait") {
      control = WaitField(main);
    } else if (what == L"x") {
      control = FindPositionLabels(main).x;
    } else if (what == L"y") {
      control = FindPositionLabels(main).y;
    } else {
      control = Button(main, what);
    }
    if (!control) return Fail("no such control");
    Print(OneLine(TextOf(control)));
    return 0;
  }
  if (command == L"set-wait" && n == 3) {
    return SetText(WaitField(main), args[2]) ? 0 : Fail("the text was not set");
  }
  if (command == L"click" && n == 3) {
    const HWND button = Button(main, args[2]);
    if (!button) return Fail("no such button");
    // A real mouse click at the button's centre, not a BM_CLICK message, so the window must be
    // visible and on top where it is clicked.
    ClickCentre(button);
    return 0;
  }
  if (command == L"click-row" && n == 3) {
    // N counts from 1, and success means the list reports that row as selected afterwards.
    return ClickRow(ListViewOf(main), _wtoi(args[2].c_str())) ? 0 : Fail("the row was not selected");
  }
  if (command == L"front" && n == 2) {
    return BringToFront(main) ? 0 : Fail("the window did not come to the front");
  }
  // An unknown command, or a known one with the wrong count, ends here.
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Lines end in LF alone, whatever reads them.
  _setmode(_fileno(stdout), _O_BINARY);
  // The program name is dropped, so args[0] is the command.
  std::vector<std::wstring> args(argv + 1, argv + argc);
  const int result = Run(args);
  // The usage text is shown only for exit code 2, never for a failed command.
  if (result == 2) std::fputs(kUsage, stderr);
  std::fflush(stdout);
  return result;
}
