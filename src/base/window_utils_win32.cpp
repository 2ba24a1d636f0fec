/*
 * Win32 window helpers for DPI scaling, bold fonts, window text, class registration and centring.
 */
#include "base/window_utils_win32.h"

#include <algorithm>

namespace tarvelin {

// MulDiv rounds, so at 96 DPI 1440 twips give 96 pixels and 15 twips give 1.
int TwipsToPixels(int twips, UINT dpi) { return MulDiv(twips, static_cast<int>(dpi), 1440); }

UINT DpiOf(HWND hwnd) {
  // Zero from a bad window falls back to 96.
  const UINT dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  return dpi ? dpi : USER_DEFAULT_SCREEN_DPI;
}

UniqueFont MakeBoldFont(int heightHundredthsOfPoint, UINT dpi, const std::wstring& face) {
  // 7200 is hundredths of a point per inch. A negative height asks for the character height, so
  // 1200 at 96 DPI gives -16.
  const int height = -MulDiv(heightHundredthsOfPoint, static_cast<int>(dpi), 7200);
  return UniqueFont(CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                face.empty() ? L"Arial" : face.c_str()));
}

std::wstring WindowTextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  // The extra place holds the terminating null. The length can be too large, so the string is cut
  // to what was actually copied.
  std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
  const int got = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  return text;
}

bool RegisterProgramClass(const WNDCLASSEXW& windowClass) {
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void CenterOnScreen(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace tarvelin
