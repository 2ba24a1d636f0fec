#include "shell/push_button_draw_win32.h"

#include <commctrl.h>

#include <string>

namespace tarvelin {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr UINT_PTR kPushButtonSubclass = 1;

void Fill(HDC dc, const RECT& r, COLORREF color) {
  const COLORREF old = SetBkColor(dc, color);
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  SetBkColor(dc, old);
}

void Frame(HDC dc, const RECT& r, COLORREF color) {
  Fill(dc, {r.left, r.top, r.right, r.top + 1}, color);
  Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, color);
  Fill(dc, {r.left, r.top, r.left + 1, r.bottom}, color);
  Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, color);
}

std::wstring TextOf(HWND hwnd) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  return text;
}

LRESULT CALLBACK PushButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  switch (message) {
    case WM_GETDLGCODE: {
      // An owner-drawn button answers as no push button at all, so the dialog
      // manager would send Enter to the window instead of pressing it.
      const LRESULT code =
          DefSubclassProc(hwnd, message, wParam, lParam) & ~(DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON);
      return code | DLGC_BUTTON | (GetFocus() == hwnd ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    }
    case BM_SETSTYLE:
      // Making it the default (or no longer) would replace the owner-draw type.
      return DefSubclassProc(hwnd, message, (wParam & ~static_cast<WPARAM>(BS_TYPEMASK)) | BS_OWNERDRAW, lParam);
    case WM_LBUTTONDBLCLK:
      // Owner-drawn buttons report a double click instead of the second click.
      return DefSubclassProc(hwnd, WM_LBUTTONDOWN, wParam, lParam);
    case WM_NCDESTROY: RemoveWindowSubclass(hwnd, &PushButtonProc, kPushButtonSubclass); break;
    default: break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

}  // namespace

PushButtonColors PushButtonColorsFor(bool highContrast) {
  PushButtonColors colors{kWhite, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_GRAYTEXT),
                          GetSysColor(COLOR_WINDOWFRAME)};
  if (highContrast) colors.face = GetSysColor(COLOR_BTNFACE);
  return colors;
}

bool HighContrastOn() {
  HIGHCONTRASTW settings{};
  settings.cbSize = sizeof(settings);
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(settings), &settings, 0) &&
         (settings.dwFlags & HCF_HIGHCONTRASTON);
}

void DrawPushButton(HDC dc, const RECT& bounds, const PushButtonFace& face, const PushButtonColors& colors) {
  RECT r = bounds;
  Fill(dc, r, colors.face);
  // The focused button is the one Enter presses; it carries the dark outer
  // line the system gives its default button.
  if (face.focused) {
    Frame(dc, r, colors.frame);
    InflateRect(&r, -1, -1);
  }
  RECT edge = r;
  DrawEdge(dc, &edge, face.pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
  // The edge draws in the system's 3D colours; the face inside it stays ours.
  Fill(dc, edge, colors.face);

  RECT text = edge;
  if (face.pressed) OffsetRect(&text, 1, 1);
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, face.disabled ? colors.disabledText : colors.text);
  HGDIOBJ oldFont = face.font ? SelectObject(dc, face.font) : nullptr;
  DrawTextW(dc, face.caption.data(), static_cast<int>(face.caption.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | (face.showPrefix ? 0 : DT_HIDEPREFIX));
  if (face.focused && face.showFocus) {
    RECT focus = edge;
    InflateRect(&focus, -1, -1);
    SetTextColor(dc, colors.text);
    SetBkColor(dc, colors.face);
    DrawFocusRect(dc, &focus);
  }
  if (oldFont) SelectObject(dc, oldFont);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void DrawPushButtonItem(const DRAWITEMSTRUCT& item, const PushButtonColors& colors) {
  const std::wstring caption = TextOf(item.hwndItem);
  // Not every system reports the hidden cues in the item state; the
  // button's own UI state says the same.
  const auto uiState = static_cast<UINT>(SendMessageW(item.hwndItem, WM_QUERYUISTATE, 0, 0));
  PushButtonFace face;
  face.caption = caption;
  face.font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
  face.pressed = item.itemState & ODS_SELECTED;
  face.disabled = item.itemState & ODS_DISABLED;
  face.focused = item.itemState & ODS_FOCUS;
  face.showFocus = !(item.itemState & ODS_NOFOCUSRECT) && !(uiState & UISF_HIDEFOCUS);
  face.showPrefix = !(item.itemState & ODS_NOACCEL) && !(uiState & UISF_HIDEACCEL);
  DrawPushButton(item.hDC, item.rcItem, face, colors);
}

bool KeepPushButtonBehaviour(HWND button) {
  return SetWindowSubclass(button, &PushButtonProc, kPushButtonSubclass, 0) != FALSE;
}

}  // namespace tarvelin
