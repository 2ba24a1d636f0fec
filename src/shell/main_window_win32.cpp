#include "shell/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "actions/form_settings.h"
#include "actions/settings_codec.h"
#include "actions/store_timer_win32.h"
#include "actions/type_ahead.h"
#include "base/message_loop_win32.h"
#include "base/number_format_win32.h"
#include "base/program_folder_win32.h"
#include "base/quietly.h"
#include "base/resource.h"
#include "base/text_win32.h"
#include "base/window_utils_win32.h"
#include "files/file_commands.h"
#include "files/file_dialog_win32.h"
#include "files/file_io_win32.h"
#include "playback/keyboard_hook_win32.h"
#include "playback/wait_win32.h"
#include "shell/form1_playback_win32.h"
#include "shell/push_button_draw_win32.h"
#include "splash/splash_win32.h"

namespace tarvelin {

// The Delete key as the portable editing commands know it.
static_assert(kDeleteKey == VK_DELETE);

namespace {

// Posted when Text1 loses the focus, so the check runs after the focus
// change has finished instead of inside it.
constexpr UINT kCheckWaitMessage = WM_APP + 1;
// Posted when the window was minimised and hidden, to set its state back to
// normal once the minimise has finished.
constexpr UINT kRestoreHiddenMessage = WM_APP + 2;

}  // namespace

MainWindow::MainWindow(MainWindowDeps deps) : deps_(std::move(deps)), list_(deps_.list) {
  if (deps_.programFolder.empty()) deps_.programFolder = ProgramFolder();
  commands_ = std::make_unique<EditCommands>(list_, static_cast<const EntryControls&>(*this), Boxes(), deps_.settings);
  pointer_ = LoadCursorW(nullptr, IDC_ARROW);
}

MainWindow::~MainWindow() {
  list_.RemoveObserver(this);
  if (hwnd_) DestroyWindow(hwnd_);
}

bool MainWindow::Create(HINSTANCE instance) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &OwnerWindowProc<MainWindow>;
  wc.hInstance = instance;
  wc.hCursor = nullptr;  // WM_SETCURSOR shows the window's one pointer setting
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kMainWindowClass;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_TARVELIN));
  RegisterProgramClass(wc);

  hwnd_ = CreateWindowExW(0, kMainWindowClass, L"", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100, nullptr,
                          nullptr, instance, this);
  if (!hwnd_) return false;
  ownBoxes_.SetOwner(hwnd_);
  dpi_ = GetDpiForWindow(hwnd_);
  if (dpi_ == 0) dpi_ = 96;
  highContrast_ = deps_.highContrast ? deps_.highContrast() : HighContrastOn();
  CreateFonts();
  CreateControls();
  if (deps_.trayShell) cSysTray1_.SetShellNotify(deps_.trayShell);
  cSysTray1_.Events().MouseUp = [this](std::int16_t, std::int32_t) { cSysTray1_MouseUp(); };
  cSysTray1_.Create(hwnd_, instance);
  ApplyFonts();
  LayOut();
  playback_ = std::make_unique<Form1Playback>(*this);
  FormLoad();
  loaded_ = true;
  return true;
}

std::string MainWindow::PushButton5Caption() const { return Narrow(WindowTextOf(PushButton5())); }
void MainWindow::SetPushButton5Caption(std::string_view caption) {
  SetWindowTextW(PushButton5(), Widen(caption).c_str());
}

// ---- Form_Load ----

void MainWindow::FormLoad() {
  Quietly([&] { ApplySkin(); });
  Quietly([&] { CenterOnScreen(hwnd_); });
  Quietly([&] { LoadHandPointer(); });
  Quietly([&] { MaybeOpenHomePage(); });
  Quietly([&] { SplashShow(); });
  // A close that came while the splash waited has ended the program; when
  // the end returns (tests), the rest of the load has no window to serve.
  if (closing_) return;
  // "Actions" is read and decoded while the next steps run, once the splash
  // is over: read earlier, a list stored meanwhile by another copy of the
  // program closing would be missed.
  if (deps_.prefetchStoredList) {
    try {
      storedList_ = std::async(std::launch::async, [&settings = deps_.settings] {
        return DecodeActions(settings.ReadSetting(kSettingActions, ""));
      });
    } catch (...) {
      // No thread to be had: step 12 reads the list itself.
    }
  }
  Quietly([&] { SetTrayTip(kAppTitle); });
  Quietly([&] {
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd_, GWLP_HINSTANCE));
    HANDLE big = LoadImageW(instance, MAKEINTRESOURCEW(IDI_TARVELIN), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                            GetSystemMetrics(SM_CYICON), LR_SHARED);
    HANDLE small = LoadImageW(instance, MAKEINTRESOURCEW(IDI_TARVELIN), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                              GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  });
  Quietly([&] { SetInTray(true); });
  Quietly([&] { SetWindowTextW(hwnd_, Widen(kAppTitle).c_str()); });
  waitFieldLive_ = true;
  Quietly([&] {
    // Only a text that differs from the field's own "0" is a change, and
    // only a change stores "Wait" back.
    const std::string wait = StoredWait(deps_.settings);
    if (wait == kInitialWaitText) return;
    loadingWait_ = &wait;
    SetWindowTextW(Text1(), Widen(wait).c_str());
    loadingWait_ = nullptr;
  });
  Quietly([&] { CreateColumns(); });
  // Step 12 yields to no message loop, so no close can come between its
  // read and its append. One that fails (out of memory) leaves the stored
  // list to be restored by a later start rather than overwritten at close.
  Quietly([&] {
    if (storedList_.valid()) {
      list_.Append(storedList_.get());
    } else {
      RestoreActions(list_, deps_.settings);
    }
    listRestored_ = true;
    storeTimer_ = std::make_unique<Win32StoreTimer>();
    keeper_ = std::make_unique<ListKeeper>(list_, deps_.settings, *storeTimer_);
  });
}

void MainWindow::MaybeOpenHomePage() {
  double draw = 0.0;
  if (deps_.homePageDraw) {
    draw = deps_.homePageDraw();
  } else {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    draw = DrawSeededBy(((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds);
  }
  if (!HomePageOpens(draw)) return;
  const std::wstring argument = L"\"" + Widen(kHomePageAddress) + L"\"";
  if (deps_.openHomePage) {
    deps_.openHomePage(argument);
  } else {
    ShellExecuteW(nullptr, nullptr, L"explorer", argument.c_str(), nullptr, SW_SHOWMINIMIZED);
  }
}

void MainWindow::SplashShow() {
  if (!splash_) {
    SplashWait wait = deps_.splashWait;
    if (!wait) wait = [](double seconds) { WaitSeconds(seconds); };
    splash_ = std::make_unique<Splash>(deps_.settings, std::move(wait),
                                       deps_.numberFormat ? deps_.numberFormat() : UserNumberFormat());
  }
  splash_->ShowFrom(deps_.programFolder);
}

void MainWindow::SetTrayTip(std::string_view tip) { cSysTray1_.SetTrayTip(tip); }

void MainWindow::SetInTray(bool inTray) { cSysTray1_.SetInTray(inTray); }

// Either button, and whether or not the window was hidden.
void MainWindow::cSysTray1_MouseUp() { RestoreFromTray(); }

void MainWindow::Show() {
  ShowWindow(hwnd_, SW_SHOWNORMAL);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(Text1());
}

// ---- close ----

void MainWindow::Close() {
  if (closing_ || !hwnd_) return;
  closing_ = true;
  FormQueryUnload();
  FormUnload();
}

void MainWindow::FormQueryUnload() {
  Quietly([&] { RemoveKeyboardHook(); });
  // Before step 12 has restored the stored list (a close while the splash
  // shows, a log-off during start-up), the list here is not the user's:
  // storing it would wipe theirs.
  Quietly([&] {
    if (keeper_) {
      keeper_->StoreNow();
    } else if (listRestored_) {
      StoreActions(list_, deps_.settings);
    }
  });
  Quietly([&] { SetInTray(false); });
  for (int i = 0; i < 3; ++i) {
    if (!PumpPendingMessages()) break;
  }
}

void MainWindow::RemoveKeyboardHook() { tarvelin::RemoveKeyboardHook(); }

void MainWindow::FormUnload() {
  // Ending the process takes the window and the run with it; destroying the
  // window first would only wait for the window system.
  if (deps_.endProgram) {
    deps_.endProgram();
    return;
  }
  if (hwnd_) DestroyWindow(hwnd_);
  PostQuitMessage(0);
}

// ---- minimise to the tray ----

void MainWindow::FormResize(WPARAM sizeType) {
  if (!loaded_ || sizeType != SIZE_MINIMIZED || hiddenInTray_) return;
  // Minimised by other means than the minimise box (ShowWindow from another
  // program, Win+M): hidden, then put back in normal state while hidden, so
  // it comes back at its place and size.
  ShowWindow(hwnd_, SW_HIDE);
  hiddenInTray_ = true;
  PostMessageW(hwnd_, kRestoreHiddenMessage, 0, 0);
}

void MainWindow::RestoreWhileHidden() {
  if (!hiddenInTray_ || IsWindowVisible(hwnd_) || !IsIconic(hwnd_)) return;
  // Restoring shows a window; WM_WINDOWPOSCHANGING takes the showing out.
  keepHidden_ = true;
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  keepHidden_ = false;
}

bool MainWindow::OnSysCommand(WPARAM command) {
  if ((command & 0xFFF0) != SC_MINIMIZE || !loaded_ || hiddenInTray_) return false;
  // The minimise box and the taskbar ask here first. The window goes straight
  // into the tray in normal state, so it is never iconic while hidden and
  // comes back at its place and size.
  ShowWindow(hwnd_, SW_HIDE);
  hiddenInTray_ = true;
  return true;
}

void MainWindow::Minimize() { SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void MainWindow::ShowNormal() { ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW); }

void MainWindow::Focus() {
  SetForegroundWindow(hwnd_);
  HWND focus = GetFocus();
  if (focus && IsChild(hwnd_, focus)) return;
  SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) ? lastFocus_ : Text1());
}

void MainWindow::RestoreFromTray() {
  ShowNormal();
  Focus();
  hiddenInTray_ = false;
}

// ---- command handlers ----

namespace {

// The save and load commands with the system's dialogs, the disk and the
// ANSI code page; the dialogs are modal to Form1.
void RunFileCommand(HWND owner, ActionList& list, MessageBoxPort& boxes, void (*command)(FileCommandPorts&)) {
  FileDialogWin32 dialog(owner);
  FileSystemWin32 files;
  FileCommandPorts ports{list, dialog, files, Utf8ToAnsi, AnsiToUtf8, boxes};
  command(ports);
}

}  // namespace

void MainWindow::PushButton1_Click() { commands_->PushButton1_Click(); }
void MainWindow::PushButton2_Click() { commands_->PushButton2_Click(); }
void MainWindow::PushButton3_Click() { commands_->PushButton3_Click(); }
void MainWindow::PushButton4_Click() { commands_->PushButton4_Click(); }
void MainWindow::PushButton5_Click() {
  if (playback_) playback_->PushButton5_Click();
}
void MainWindow::PushButton6_Click() { commands_->PushButton6_Click(); }
void MainWindow::PushButton7_Click() { commands_->PushButton7_Click(); }
void MainWindow::PushButton8_Click() { RunFileCommand(hwnd_, list_, Boxes(), &tarvelin::PushButton8_Click); }
void MainWindow::PushButton9_Click() { RunFileCommand(hwnd_, list_, Boxes(), &tarvelin::PushButton9_Click); }

void MainWindow::ListView1_KeyDown(int keyCode) { commands_->ListView1_KeyDown(keyCode); }

LRESULT MainWindow::ListView1_FindItem(const NMHDR& header) {
  // The view's type-ahead asks the owner of the rows. Only a text on the
  // first column can be looked for: the rows carry no data or place of their
  // own. -1 leaves the selection where it was.
  constexpr UINT kSubstring = 0x0004;  // LVFI_SUBSTRING, a prefix search too; not in every SDK
  const auto& find = reinterpret_cast<const NMLVFINDITEMW&>(header);
  const LVFINDINFOW& info = find.lvfi;
  const UINT prefix = LVFI_PARTIAL | kSubstring;
  if ((info.flags & (LVFI_PARAM | LVFI_NEARESTXY)) || !(info.flags & (LVFI_STRING | prefix)) || !info.psz) return -1;
  const XMatch match = info.flags & prefix ? XMatch::kPrefix : XMatch::kWhole;
  const std::size_t start = find.iStart < 0 ? 1 : static_cast<std::size_t>(find.iStart) + 1;
  const auto found = FindRowByX(list_, Narrow(info.psz), match, start, (info.flags & LVFI_WRAP) != 0);
  return found ? static_cast<LRESULT>(*found - 1) : -1;
}

LRESULT CALLBACK MainWindow::ListView1Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                           DWORD_PTR self) {
  // With Alt held a key comes as WM_SYSKEYDOWN, which the view does not
  // report; the keys are the same keys whatever the modifiers.
  if (message == WM_SYSKEYDOWN) {
    try {
      reinterpret_cast<MainWindow*>(self)->ListView1_KeyDown(static_cast<int>(wParam));
    } catch (...) {
    }
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &MainWindow::ListView1Proc, 0);
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

void MainWindow::Text1_Change() {
  if (!waitFieldLive_) return;
  commands_->Text1_Change(loadingWait_ ? *loadingWait_ : WaitText());
}

void MainWindow::Text1_LostFocus() {
  waitCheckPosted_ = false;
  // The box takes the focus itself; one loss gives one box.
  if (checkingWait_ || closing_ || !hwnd_) return;
  // Focus that went to another program, or came back already, is no loss
  // within the window.
  HWND focus = GetFocus();
  if (!focus || focus == Text1()) return;
  checkingWait_ = true;
  Quietly([&] {
    const NumberFormat format = CurrentNumberFormat();
    if (commands_->Text1_LostFocus(WaitText(), format)) SetFocus(Text1());
  });
  checkingWait_ = false;
}

NumberFormat MainWindow::CurrentNumberFormat() const {
  return deps_.numberFormat ? deps_.numberFormat() : UserNumberFormat();
}

std::string MainWindow::XCaption() const { return Narrow(WindowTextOf(LblXPosition())); }
std::string MainWindow::YCaption() const { return Narrow(WindowTextOf(LblYPosition())); }
std::string MainWindow::WaitText() const { return Narrow(WindowTextOf(Text1())); }

KindOption MainWindow::ChosenKind() const {
  if (Button_GetCheck(ControlHwnd(Control::Option1)) == BST_CHECKED) return KindOption::kNoAction;
  if (Button_GetCheck(ControlHwnd(Control::Option2)) == BST_CHECKED) return KindOption::kSingleClick;
  if (Button_GetCheck(ControlHwnd(Control::Option3)) == BST_CHECKED) return KindOption::kDoubleClick;
  return KindOption::kNone;
}

// ---- messages ----

bool MainWindow::PreTranslateMessage(MSG& msg) {
  if (!hwnd_ || !msg.hwnd) return false;
  if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
  // F6 capture sees the key before dialog navigation and leaves it there.
  if (playback_) playback_->CaptureF6(msg);
  return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The shell broadcasts this to top-level windows only; cSysTray1 is a child.
  if (message == cSysTray::TaskbarCreatedMessage()) {
    cSysTray1_.OnTaskbarCreated();
    return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
  switch (message) {
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_NOTIFY: return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_CTLCOLORSTATIC: return OnControlColor(reinterpret_cast<HDC>(wParam), false);
    case WM_CTLCOLORBTN: return OnControlColor(reinterpret_cast<HDC>(wParam), true);
    case WM_DRAWITEM: return OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: return OnSystemColorsChanged(message, wParam, lParam);
    case WM_ERASEBKGND: return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_SETCURSOR: return OnSetCursor(reinterpret_cast<HWND>(wParam), LOWORD(lParam), HIWORD(lParam));
    case WM_SIZE: FormResize(wParam); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(wParam) ? 0 : DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_DPICHANGED: return OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    case WM_ACTIVATE: OnActivate(wParam); return 0;
    case WM_CLOSE: Close(); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
      if (wParam) Close();
      return 0;
    case kCheckWaitMessage: Text1_LostFocus(); return 0;
    case kRestoreHiddenMessage: RestoreWhileHidden(); return 0;
    case WM_WINDOWPOSCHANGING:
      if (keepHidden_) reinterpret_cast<WINDOWPOS*>(lParam)->flags &= ~SWP_SHOWWINDOW;
      return DefWindowProcW(hwnd_, message, wParam, lParam);
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

LRESULT MainWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  if (!IsControlId(id) || !lParam) return 0;  // IDOK / IDCANCEL from dialog navigation: nothing to do
  switch (static_cast<Control>(id)) {
    case Control::Text1:
      if (code == EN_CHANGE) Text1_Change();
      if (code == EN_KILLFOCUS && loaded_ && !waitCheckPosted_) {
        waitCheckPosted_ = PostMessageW(hwnd_, kCheckWaitMessage, 0, 0) != FALSE;
      }
      return 0;
    default: break;
  }
  if (code != BN_CLICKED) return 0;
  switch (static_cast<Control>(id)) {
    case Control::PushButton1: PushButton1_Click(); break;
    case Control::PushButton2: PushButton2_Click(); break;
    case Control::PushButton3: PushButton3_Click(); break;
    case Control::PushButton4: PushButton4_Click(); break;
    case Control::PushButton5: PushButton5_Click(); break;
    case Control::PushButton6: PushButton6_Click(); break;
    case Control::PushButton7: PushButton7_Click(); break;
    case Control::PushButton8: PushButton8_Click(); break;
    case Control::PushButton9: PushButton9_Click(); break;
    default: break;
  }
  return 0;
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != ListView()) return 0;
  switch (header.code) {
    case LVN_GETDISPINFOW: {
      auto& info = *reinterpret_cast<NMLVDISPINFOW*>(const_cast<NMHDR*>(&header));
      const auto position = static_cast<std::size_t>(info.item.iItem) + 1;
      if ((info.item.mask & LVIF_TEXT) && info.item.iItem >= 0 && position <= list_.Count() &&
          info.item.iSubItem >= 0 && info.item.iSubItem < 4) {
        dispText_ = Widen(FieldOf(list_.Row(position), static_cast<ActionField>(info.item.iSubItem)));
        info.item.pszText = dispText_.data();
      }
      return 0;
    }
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED: TakeViewSelection(); return 0;
    case LVN_KEYDOWN: ListView1_KeyDown(reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey); return 0;
    case LVN_ODFINDITEMW: return ListView1_FindItem(header);
    default: return 0;
  }
}

void MainWindow::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    return;
  }
  if (HIWORD(wParam)) return;  // minimised
  SetFocus(lastFocus_ && IsWindow(lastFocus_) && IsChild(hwnd_, lastFocus_) ? lastFocus_ : Text1());
}

void MainWindow::OnDestroy() {
  list_.RemoveObserver(this);
  hwnd_ = nullptr;
  controls_.fill(nullptr);
}

// ---- the list view as a view of ActionList ----

void MainWindow::SyncItemCount() {
  syncingSelection_ = true;
  ListView_SetItemCountEx(ListView(), static_cast<int>(list_.Count()), LVSICF_NOSCROLL | LVSICF_NOINVALIDATEALL);
  syncingSelection_ = false;
  InvalidateRect(ListView(), nullptr, FALSE);
}

void MainWindow::SyncViewSelection() {
  HWND view = ListView();
  if (!view) return;
  const auto selected = list_.Selected();
  const int wanted = selected ? static_cast<int>(*selected) - 1 : -1;
  const int shown = ListView_GetNextItem(view, -1, LVNI_SELECTED);
  if (shown == wanted && ListView_GetNextItem(view, shown, LVNI_SELECTED) == -1) return;
  syncingSelection_ = true;
  ListView_SetItemState(view, -1, 0, LVIS_SELECTED);
  if (wanted >= 0) ListView_SetItemState(view, wanted, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  syncingSelection_ = false;
}

void MainWindow::TakeViewSelection() {
  if (syncingSelection_) return;
  const int shown = ListView_GetNextItem(ListView(), -1, LVNI_SELECTED);
  std::optional<std::size_t> selected;
  if (shown >= 0 && static_cast<std::size_t>(shown) < list_.Count()) selected = static_cast<std::size_t>(shown) + 1;
  syncingSelection_ = true;
  Quietly([&] { list_.Select(selected); });
  syncingSelection_ = false;
}

void MainWindow::OnRowsInserted(std::size_t, std::size_t) {
  SyncItemCount();
  SyncViewSelection();
}

void MainWindow::OnRowsRemoved(std::size_t, std::size_t) {
  SyncItemCount();
  SyncViewSelection();
}

void MainWindow::OnRowChanged(std::size_t position) {
  ListView_RedrawItems(ListView(), static_cast<int>(position) - 1, static_cast<int>(position) - 1);
}

void MainWindow::OnSelectionChanged() {
  if (!syncingSelection_) SyncViewSelection();
}

}  // namespace tarvelin
