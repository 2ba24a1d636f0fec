// Form1's look: the controls made from the design table, their fonts, places
// and sizes at the window's DPI, the colours and the pointer.
#include "shell/main_window_win32.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/label_flow.h"
#include "base/program_folder_win32.h"
#include "base/text_win32.h"
#include "base/window_utils_win32.h"
#include "shell/push_button_draw_win32.h"

namespace tarvelin {
namespace {

// Control ids are the table's order: ControlIndex and the tab order rely on it.
constexpr bool TableInIdOrder() {
  for (int i = 0; i < kControlCount; ++i) {
    if (static_cast<int>(kControls[i].id) != static_cast<int>(Control::Frame1) + i) return false;
  }
  return true;
}
static_assert(TableInIdOrder());
static_assert(std::size(kControls) == kControlCount);

}  // namespace

void MainWindow::CreateControls() {
  const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
  for (const ControlDesign& design : kControls) {
    const wchar_t* className = L"STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD exStyle = 0;
    switch (design.kind) {
      case ControlKind::kFrame:
        className = L"BUTTON";
        style |= BS_GROUPBOX;
        break;
      // SS_NOTIFY: the labels are hit by the pointer, so the window can tell
      // them from its own background.
      case ControlKind::kLabel: style |= SS_LEFTNOWORDWRAP | SS_NOTIFY; break;
      case ControlKind::kOption:
        className = L"BUTTON";
        style |= BS_AUTORADIOBUTTON;
        break;
      case ControlKind::kEdit:
        className = L"EDIT";
        style |= WS_TABSTOP | WS_GROUP | ES_AUTOHSCROLL | ES_LEFT;
        exStyle = WS_EX_CLIENTEDGE;
        break;
      // Drawn by the window: a themed button would not show the caption's
      // colours on white.
      case ControlKind::kButton:
        className = L"BUTTON";
        style |= WS_TABSTOP | WS_GROUP | BS_OWNERDRAW;
        break;
      case ControlKind::kList:
        className = WC_LISTVIEWW;
        style |= WS_TABSTOP | WS_GROUP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
        exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    // The option buttons are one group: Tab enters it, the arrows move in it.
    if (design.id == Control::Option1) style |= WS_GROUP | WS_TABSTOP;
    if (design.id == Control::Label2) style |= WS_GROUP;
    HWND child = CreateWindowExW(exStyle, className, Widen(design.caption).c_str(), style, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(design.id)), instance, nullptr);
    controls_[static_cast<std::size_t>(ControlIndex(design.id))] = child;
    if (design.kind == ControlKind::kButton) KeepPushButtonBehaviour(child);
  }
  // The wait field sets no length limit: the largest the control allows.
  SendMessageW(Text1(), EM_SETLIMITTEXT, 0, 0);
  SetWindowSubclass(ListView(), &MainWindow::ListView1Proc, 0, reinterpret_cast<DWORD_PTR>(this));
  ListView_SetExtendedListViewStyle(ListView(), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  ListView_SetBkColor(ListView(), GetSysColor(COLOR_WINDOW));
  ListView_SetTextBkColor(ListView(), GetSysColor(COLOR_WINDOW));
  ListView_SetTextColor(ListView(), GetSysColor(COLOR_WINDOWTEXT));
  Button_SetCheck(ControlHwnd(Control::Option1), BST_CHECKED);
  list_.AddObserver(this);
  SyncItemCount();
}

HWND MainWindow::ControlHwnd(Control control) const {
  return controls_[static_cast<std::size_t>(ControlIndex(control))];
}

void MainWindow::CreateFonts() {
  font_ = MakeBoldFont(kControlFontHundredths, dpi_, deps_.fontFace);
  buttonFont_ = MakeBoldFont(kButtonFontHundredths, dpi_, deps_.fontFace);
}

void MainWindow::ApplyFonts() {
  for (const ControlDesign& design : kControls) {
    HFONT font = design.kind == ControlKind::kButton ? buttonFont_.Get() : font_.Get();
    SendMessageW(ControlHwnd(design.id), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  }
}

int MainWindow::Px(int twips) const { return TwipsToPixels(twips, dpi_); }

void MainWindow::LayOut() {
  const int clientWidth = Px(kClientWidthTwips);
  const int clientHeight = Px(kClientHeightTwips);
  RECT r{0, 0, clientWidth, clientHeight};
  AdjustWindowRectExForDpi(&r, kWindowStyle, FALSE, 0, dpi_);
  SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame the system really draws may differ from the computed one (a
  // caption that does not scale with the monitor): correct by what is seen.
  RECT client{};
  GetClientRect(hwnd_, &client);
  if (client.right != clientWidth || client.bottom != clientHeight) {
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + clientWidth - client.right,
                 r.bottom - r.top + clientHeight - client.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (const ControlDesign& design : kControls) {
    const TwipPoint origin = FrameOrigin(design.in);
    MoveWindow(ControlHwnd(design.id), Px(origin.x + design.left), Px(origin.y + design.top), Px(design.width),
               Px(design.height), TRUE);
  }
  FitLabels();
  if (columnsCreated_) {
    for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(ListView(), i, Px(kColumnWidthTwips));
  }
}

void MainWindow::FitLabels() {
  // A label's text is measured in its own font at the window's DPI.
  const auto textSize = [this](Control label) {
    HWND hwnd = ControlHwnd(label);
    PixelSize size;
    const std::wstring text = WindowTextOf(hwnd);
    if (HDC dc = GetDC(hwnd)) {
      HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
      SIZE extent{};
      if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent)) {
        size = {extent.cx, extent.cy};
      }
      SelectObject(dc, old);
      ReleaseDC(hwnd, dc);
    }
    return size;
  };
  const auto px = [this](int twips) { return Px(twips); };
  for (std::span<const Control> row : {std::span<const Control>(kPositionRow), std::span<const Control>(kWaitRow)}) {
    for (const FlowedControl& placed : FlowRow(row, FlowOrigin::kWindow, px, textSize)) {
      SetWindowPos(ControlHwnd(placed.id), nullptr, placed.left, placed.top, placed.width, placed.height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

void MainWindow::SetLabelCaption(Control label, std::string_view text) {
  SetWindowTextW(ControlHwnd(label), Widen(text).c_str());
  FitLabels();
}

void MainWindow::SetXPositionCaption(std::string_view text) { SetLabelCaption(Control::lblXPosition, text); }

void MainWindow::SetYPositionCaption(std::string_view text) { SetLabelCaption(Control::lblYPosition, text); }

void MainWindow::ApplySkin() {
  const std::wstring path = deps_.programFolder + L"\\x\\o.cjs";
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return;
  // The window, frames, labels and option buttons take the button face
  // (WM_ERASEBKGND, WM_CTLCOLORSTATIC); push buttons, the list and the wait
  // field keep theirs. There is no skinning component to load the file into.
  skinned_ = true;
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void MainWindow::LoadHandPointer() {
  const std::wstring path = deps_.programFolder + L"\\HAND-M.CUR";
  if (!FileExists(path)) return;
  handCursor_ = UniqueCursor(LoadCursorFromFileW(path.c_str()));
}

HCURSOR MainWindow::HandPointer() const {
  return handCursor_.Get() ? handCursor_.Get() : LoadCursorW(nullptr, IDC_ARROW);
}

void MainWindow::CreateColumns() {
  for (int i = 0; i < 4; ++i) {
    std::wstring caption = Widen(kColumnCaptions[i]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = caption.data();
    ListView_InsertColumn(ListView(), i, &column);
  }
  for (int i = 0; i < 4; ++i) ListView_SetColumnWidth(ListView(), i, Px(kColumnWidthTwips));
  columnsCreated_ = true;
}

COLORREF MainWindow::BackgroundColor() const { return skinned_ ? GetSysColor(COLOR_BTNFACE) : kWhite; }

LRESULT MainWindow::OnControlColor(HDC dc, bool pushButton) {
  // The push buttons keep white with the skin too; the button erases with
  // this brush before WM_DRAWITEM, so it must be the face it draws.
  if (pushButton) {
    const PushButtonColors colors = PushButtonColorsFor(highContrast_);
    SetTextColor(dc, colors.text);
    SetBkColor(dc, colors.face);
    return reinterpret_cast<LRESULT>(highContrast_ ? GetSysColorBrush(COLOR_BTNFACE) : GetStockObject(WHITE_BRUSH));
  }
  SetBkColor(dc, BackgroundColor());
  return reinterpret_cast<LRESULT>(skinned_ ? GetSysColorBrush(COLOR_BTNFACE) : GetStockObject(WHITE_BRUSH));
}

LRESULT MainWindow::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlType != ODT_BUTTON || !IsControlId(static_cast<int>(item.CtlID)) ||
      DesignOf(static_cast<Control>(item.CtlID)).kind != ControlKind::kButton) {
    return FALSE;
  }
  DrawPushButtonItem(item, PushButtonColorsFor(highContrast_));
  return TRUE;
}

LRESULT MainWindow::OnSystemColorsChanged(UINT message, WPARAM wParam, LPARAM lParam) {
  highContrast_ = deps_.highContrast ? deps_.highContrast() : HighContrastOn();
  if (message == WM_SYSCOLORCHANGE) {
    // The list's colours were set from the old scheme, and common controls
    // learn of a new one only from their parent.
    SendMessageW(ListView(), message, wParam, lParam);
    ListView_SetBkColor(ListView(), GetSysColor(COLOR_WINDOW));
    ListView_SetTextBkColor(ListView(), GetSysColor(COLOR_WINDOW));
    ListView_SetTextColor(ListView(), GetSysColor(COLOR_WINDOWTEXT));
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  for (HWND control : controls_) {
    if (control) InvalidateRect(control, nullptr, TRUE);
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT MainWindow::OnEraseBackground(HDC dc) {
  RECT r{};
  GetClientRect(hwnd_, &r);
  FillRect(dc, &r, skinned_ ? GetSysColorBrush(COLOR_BTNFACE) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return 1;
}

LRESULT MainWindow::OnSetCursor(HWND over, WORD hitTest, WORD mouseMessage) {
  if (hitTest != HTCLIENT) {
    return DefWindowProcW(hwnd_, WM_SETCURSOR, reinterpret_cast<WPARAM>(over), MAKELPARAM(hitTest, mouseMessage));
  }
  // The mouse-move handlers: a push button sets the hand; the window, the
  // frames (they are transparent to the pointer), Label1, Label2, the list
  // and the wait field set the arrow; the option buttons and the other
  // labels leave the pointer as it was.
  if (mouseMessage == WM_MOUSEMOVE) {
    HWND child = over;
    while (child && child != hwnd_ && GetParent(child) != hwnd_) child = GetParent(child);
    const int id = child && child != hwnd_ ? GetDlgCtrlID(child) : 0;
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    if (child == hwnd_) {
      pointer_ = arrow;
    } else if (IsControlId(id)) {
      const ControlDesign& design = DesignOf(static_cast<Control>(id));
      if (design.kind == ControlKind::kButton) {
        pointer_ = HandPointer();
      } else if (design.kind == ControlKind::kFrame || design.kind == ControlKind::kList ||
                 design.kind == ControlKind::kEdit || design.id == Control::Label1 || design.id == Control::Label2) {
        pointer_ = arrow;
      }
    }
  }
  SetCursor(pointer_);
  return TRUE;
}

LRESULT MainWindow::OnDpiChanged(UINT dpi, const RECT& suggested) {
  dpi_ = dpi ? dpi : 96;
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // New fonts first: the controls must never hold a deleted one.
  UniqueFont oldFont = std::move(font_);
  UniqueFont oldButtonFont = std::move(buttonFont_);
  CreateFonts();
  ApplyFonts();
  LayOut();
  return 0;
}

}  // namespace tarvelin
