// A plain window that writes every mouse button event it receives, with the
// screen position, to a log file, so that a run's clicks can be checked from
// outside:
//   tarvelin_click_target.exe LEFT TOP WIDTH HEIGHT LOGFILE
// Each line is "down|up left|right|middle X Y", appended as it happens.
#include <windows.h>

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"TarvelinClickTarget";
std::wstring logPath;

void Log(const char* event, const char* button, HWND hwnd, LPARAM lParam) {
  POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ClientToScreen(hwnd, &at);
  char line[96];
  const int length = std::snprintf(line, sizeof(line), "%s %s %ld %ld\n", event, button, at.x, at.y);
  // Opened for each line, so the file is complete whenever it is read.
  HANDLE file = CreateFileW(logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
}

LRESULT CALLBACK TargetProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: Log("down", "left", hwnd, lParam); return 0;
    case WM_LBUTTONUP: Log("up", "left", hwnd, lParam); return 0;
    case WM_RBUTTONDOWN: Log("down", "right", hwnd, lParam); return 0;
    case WM_RBUTTONUP: Log("up", "right", hwnd, lParam); return 0;
    case WM_MBUTTONDOWN: Log("down", "middle", hwnd, lParam); return 0;
    case WM_MBUTTONUP: Log("up", "middle", hwnd, lParam); return 0;
    case WM_SYSCOMMAND:
      // Alt typed while this window is in front (Ctrl+Alt+S) opens no menu.
      if ((wParam & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 6) return 2;
  const int left = _wtoi(argv[1]);
  const int top = _wtoi(argv[2]);
  const int width = _wtoi(argv[3]);
  const int height = _wtoi(argv[4]);
  logPath = argv[5];
  LocalFree(argv);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TargetProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
  wc.hbrBackground = CreateSolidBrush(RGB(255, 240, 200));
  wc.lpszClassName = kClassName;
  if (!RegisterClassExW(&wc)) return 1;
  // No CS_DBLCLKS: the second press of a double click is logged as a press.
  HWND hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"Click target", WS_POPUP | WS_BORDER, left,
                              top, width, height, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
