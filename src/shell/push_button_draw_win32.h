#pragma once

#include <windows.h>

#include <string_view>

namespace tarvelin {

// The colours one push button is drawn in.
struct PushButtonColors {
  COLORREF face;
  COLORREF text;
  COLORREF disabledText;
  COLORREF frame;  // the outer line of the button Enter presses
};

// The caption in the system's button-text colour on white; in high-contrast
// mode the user's own button face and text.
PushButtonColors PushButtonColorsFor(bool highContrast);

// True while the system's high-contrast mode is on.
bool HighContrastOn();

// What a drawing of a push button depends on besides its colours.
struct PushButtonFace {
  std::wstring_view caption;
  HFONT font = nullptr;
  bool pressed = false;
  bool disabled = false;
  bool focused = false;
  bool showFocus = true;   // the focus rectangle; hidden until the keyboard is used, as the user chose
  bool showPrefix = true;  // the underline of a mnemonic
};

void DrawPushButton(HDC dc, const RECT& bounds, const PushButtonFace& face, const PushButtonColors& colors);

// WM_DRAWITEM of an owner-drawn push button: its window text in its own font,
// its state and the window's keyboard cues.
void DrawPushButtonItem(const DRAWITEMSTRUCT& item, const PushButtonColors& colors);

// Keeps a BS_OWNERDRAW button working as a push button: Enter presses it
// while it has the focus, it stays owner drawn when the dialog manager sets
// its style, and a quick second click is a second click.
bool KeepPushButtonBehaviour(HWND button);

}  // namespace tarvelin
