#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/unique_handle_win32.h"

namespace tarvelin {

// The white that Form1, its push buttons and the splash are drawn on.
inline constexpr COLORREF kWhite = RGB(255, 255, 255);

// Twips (1440 to the inch) to pixels at a window's DPI.
int TwipsToPixels(int twips, UINT dpi);

// A window's DPI, 96 when the system cannot tell.
UINT DpiOf(HWND hwnd);

// Bold text of a face ("Arial" when empty) at a size in hundredths of a point.
UniqueFont MakeBoldFont(int heightHundredthsOfPoint, UINT dpi, const std::wstring& face = {});

// The whole window text of a window.
std::wstring WindowTextOf(HWND hwnd);

// Registers a window class of this program; a class registered before (a
// second window of the same kind) counts as registered.
bool RegisterProgramClass(const WNDCLASSEXW& windowClass);

// Centres a window on the primary screen.
void CenterOnScreen(HWND window);

}  // namespace tarvelin
