#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "actions/edit_commands.h"
#include "actions/list_keeper.h"
#include "base/form1_design.h"
#include "base/message_box.h"
#include "base/message_box_win32.h"
#include "base/numbers.h"
#include "base/settings_store.h"
#include "base/unique_handle_win32.h"
#include "base/window_proc_win32.h"
#include "tray/sys_tray_win32.h"

namespace tarvelin {

class Form1Playback;
class Splash;

inline constexpr wchar_t kMainWindowClass[] = L"TarvelinForm1";

// What Form1 is given from outside; tests pass fakes.
struct MainWindowDeps {
  MainWindowDeps(ActionList& actions, SettingsStore& store) : list(actions), settings(store) {}

  ActionList& list;
  SettingsStore& settings;
  // nullptr: Form1's own modal MessageBoxW boxes.
  MessageBoxPort* boxes = nullptr;
  // The folder looked in for "\HAND-M.CUR", "\x\o.cjs" and the "Splash"
  // pictures; empty: the program folder.
  std::wstring programFolder;
  // The start-up draw in [0, 1); empty: seeded from the time of day.
  std::function<double()> homePageDraw;
  // Opens the home page; empty: explorer with the quoted address.
  std::function<void(std::wstring_view address)> openHomePage;
  // The user's regional settings for the wait check and "ShowAgain"; empty: read
  // from the system.
  std::function<NumberFormat()> numberFormat;
  // The splash's four-second wait; empty: WaitSeconds.
  std::function<void(double seconds)> splashWait;
  // Ends the process after the close steps (ExitProcess); empty: destroy
  // the window and post WM_QUIT.
  std::function<void()> endProgram;
  // Read and decode "Actions" on a second thread while the load steps after
  // the splash run, for a quicker start with a long list. The store must
  // then allow a read from another thread while the load steps use it.
  bool prefetchStoredList = false;
  // Hands cSysTray1's records to the shell; empty: Shell_NotifyIconA.
  ShellNotifyFunction trayShell;
  // Whether high-contrast mode is on, asked at start and on every change of
  // the system's colours or settings; empty: the system's setting.
  std::function<bool()> highContrast;
  // The face of the window's fonts; empty: Arial.
  std::wstring fontFace;
};

// Form1: the program's one working window. The list view is an owner-data
// view of ActionList, so the control itself holds no rows.
class MainWindow : private ActionListObserver, private EntryControls {
 public:
  explicit MainWindow(MainWindowDeps deps);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and runs Form_Load; the window is not yet shown.
  bool Create(HINSTANCE instance);
  // Shows the window in normal state and puts the focus in Text1.
  void Show();

  // Sees every message of the program's loops first (SetMessageFilter):
  // dialog navigation with Tab and the arrow keys. True when handled.
  bool PreTranslateMessage(MSG& msg);

  HWND Hwnd() const { return hwnd_; }
  HWND ControlHwnd(Control control) const;
  HWND ListView() const { return ControlHwnd(Control::ListView1); }
  HWND PushButton5() const { return ControlHwnd(Control::PushButton5); }
  HWND LblXPosition() const { return ControlHwnd(Control::lblXPosition); }
  HWND LblYPosition() const { return ControlHwnd(Control::lblYPosition); }
  HWND Text1() const { return ControlHwnd(Control::Text1); }

  // The position display; a label grows with its caption.
  void SetXPositionCaption(std::string_view text);
  void SetYPositionCaption(std::string_view text);

  std::string PushButton5Caption() const;
  void SetPushButton5Caption(std::string_view caption);

  // Minimises the window as the minimise box does: it hides into the tray.
  void Minimize();
  // Makes the window visible in normal state.
  void ShowNormal();
  // Brings the window to the front with the keyboard focus.
  void Focus();
  // cSysTray1_MouseUp: show, focus, clear HiddenInTray.
  void RestoreFromTray();
  bool HiddenInTray() const { return hiddenInTray_; }
  cSysTray& cSysTray1() { return cSysTray1_; }
  void SetHiddenInTray(bool hidden) { hiddenInTray_ = hidden; }

  ActionList& List() { return list_; }
  MessageBoxPort& Boxes() { return deps_.boxes ? *deps_.boxes : ownBoxes_; }
  // The user's regional settings for reading numbers.
  NumberFormat CurrentNumberFormat() const;

  // True while the push buttons are drawn in the user's high-contrast colours.
  bool HighContrast() const { return highContrast_; }

  // True once ApplySkin found the skin file.
  bool Skinned() const { return skinned_; }
  COLORREF BackgroundColor() const;
  // The pointer currently set for the window and all its controls.
  HCURSOR Pointer() const { return pointer_; }
  HCURSOR HandPointer() const;

  // Close: Form_QueryUnload's steps, then Form_Unload.
  void Close();

 private:
  static constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

  friend LRESULT CALLBACK OwnerWindowProc<MainWindow>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  // Click handlers of the push buttons, reached through WM_COMMAND.
  void PushButton1_Click();
  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton4_Click();
  void PushButton5_Click();
  void PushButton6_Click();
  void PushButton7_Click();
  void PushButton8_Click();
  void PushButton9_Click();

  // Form_Load and its steps.
  void FormLoad();
  void ApplySkin();
  void LoadHandPointer();
  void MaybeOpenHomePage();
  void SplashShow();
  void SetTrayTip(std::string_view tip);
  void SetInTray(bool inTray);
  void cSysTray1_MouseUp();
  void CreateControls();
  void CreateColumns();

  void FormQueryUnload();
  void FormUnload();
  void RemoveKeyboardHook();
  void FormResize(WPARAM sizeType);
  bool OnSysCommand(WPARAM command);
  void RestoreWhileHidden();

  void Text1_Change();
  void Text1_LostFocus();
  void ListView1_KeyDown(int keyCode);
  LRESULT ListView1_FindItem(const NMHDR& header);  // LVN_ODFINDITEMW
  static LRESULT CALLBACK ListView1Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                        DWORD_PTR self);

  void LayOut();
  void CreateFonts();
  void ApplyFonts();
  int Px(int twips) const;
  void SetLabelCaption(Control label, std::string_view text);
  void FitLabels();

  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(const NMHDR& header);
  LRESULT OnControlColor(HDC dc, bool pushButton);
  LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
  LRESULT OnSystemColorsChanged(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnEraseBackground(HDC dc);
  LRESULT OnSetCursor(HWND over, WORD hitTest, WORD mouseMessage);
  LRESULT OnDpiChanged(UINT dpi, const RECT& suggested);
  void OnActivate(WPARAM wParam);
  void OnDestroy();

  // ActionListObserver: keep the owner-data view in step with the list.
  void OnRowsInserted(std::size_t firstPosition, std::size_t count) override;
  void OnRowsRemoved(std::size_t firstPosition, std::size_t count) override;
  void OnRowChanged(std::size_t position) override;
  void OnSelectionChanged() override;
  void SyncItemCount();
  void SyncViewSelection();
  void TakeViewSelection();

  // EntryControls: what add and insert read.
  std::string XCaption() const override;
  std::string YCaption() const override;
  std::string WaitText() const override;
  KindOption ChosenKind() const override;

  MainWindowDeps deps_;
  ActionList& list_;
  Win32MessageBox ownBoxes_;
  std::unique_ptr<EditCommands> commands_;
  std::future<std::vector<Action>> storedList_;
  std::unique_ptr<Form1Playback> playback_;
  std::unique_ptr<Splash> splash_;  // created by Form_Load, hidden after its wait, kept until the end
  HWND hwnd_ = nullptr;
  std::array<HWND, kControlCount> controls_{};
  cSysTray cSysTray1_;
  UINT dpi_ = 96;
  UniqueFont font_;        // Arial 9 pt bold
  UniqueFont buttonFont_;  // Arial 11.25 pt bold
  UniqueCursor handCursor_;
  HCURSOR pointer_ = nullptr;
  bool skinned_ = false;
  bool highContrast_ = false;
  bool hiddenInTray_ = false;
  // While set, the window changes state without being shown.
  bool keepHidden_ = false;
  bool loaded_ = false;
  bool waitFieldLive_ = false;
  // The stored "Wait" while step 10 puts it into the field: the change stores
  // this text back, whatever the field made of it.
  const std::string* loadingWait_ = nullptr;
  bool columnsCreated_ = false;
  bool closing_ = false;
  bool listRestored_ = false;  // step 12 done: from then on a close stores the list
  // Stores the list on every change of rows, from once it is restored.
  std::unique_ptr<StoreTimer> storeTimer_;
  std::unique_ptr<ListKeeper> keeper_;
  bool syncingSelection_ = false;
  bool waitCheckPosted_ = false;
  bool checkingWait_ = false;
  HWND lastFocus_ = nullptr;
  std::wstring dispText_;  // LVN_GETDISPINFO hands out a pointer into this
};

}  // namespace tarvelin
