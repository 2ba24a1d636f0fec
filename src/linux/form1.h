#pragma once

#include <QAbstractNativeEventFilter>
#include <QCursor>
#include <QIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "actions/edit_commands.h"
#include "actions/list_keeper.h"
#include "base/form1_design.h"
#include "base/numbers.h"
#include "base/settings_store.h"
#include "files/file_commands.h"
#include "linux/message_boxes.h"
#include "playback/display_x11.h"
#include "playback/mouse_x11.h"
#include "playback/player.h"
#include "playback/stop_key_x11.h"
#include "playback/wait_qt.h"
#include "playback/window_manager_x11.h"
#include "tray/sys_tray_qt.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSocketNotifier;
class QTimer;
class QTreeView;

namespace tarvelin {

class ActionListModel;
class Splash;

// What Form1 is given from outside; tests pass fakes. Empty members take the
// desktop's own.
struct Form1Deps {
  Form1Deps(ActionList& actions, SettingsStore& store) : list(actions), settings(store) {}

  ActionList& list;
  SettingsStore& settings;
  MessageBoxPort* boxes = nullptr;
  // Looked in for "/HAND-M.CUR", "/x/o.cjs" and "Splash"; empty: the
  // program's folder.
  std::string programFolder;
  // Where an installed program keeps its "Splash" folder; looked in after
  // the program folder.
  std::string dataFolder;
  std::function<double()> homePageDraw;
  std::function<void(std::string_view address)> openHomePage;  // xdg-open
  std::function<NumberFormat()> numberFormat;
  std::function<void(double seconds)> splashWait;                   // WaitSeconds
  std::function<void()> endProgram;                                 // EndEventLoops
  Mouse* mouse = nullptr;                                           // XTest
  KeyboardHook* hook = nullptr;                                     // XInput 2 raw keys
  Waiter* waiter = nullptr;                                         // QtWaiter
  std::function<std::optional<PointerPosition>()> pointerPosition;  // XQueryPointer
  std::function<std::unique_ptr<FileDialogPort>(QWidget* owner)> fileDialog;
  std::function<bool()> trayAvailable;  // a notification area exists
  // Before a click that starts a run: what the desktop must grant first;
  // false (having said why) when it was not granted.
  std::function<bool()> prepareInput;
};

// Form1: the program's one working window, laid out from the design table.
class Form1 : public QWidget, private EntryControls, private PlayerWindow {
 public:
  explicit Form1(Form1Deps deps);
  ~Form1() override;

  // Form_Load's steps; the window is not shown yet.
  void Load();
  // Shows the window in normal state with the focus in Text1.
  void ShowForm();

  QWidget* ControlWidget(Control control) const { return controls_[Index(control)]; }
  QPushButton* Button(Control control) const;
  QLabel* Label(Control control) const;
  QRadioButton* Option(Control control) const;
  QLineEdit* Text1() const;
  QTreeView* ListView1() const;

  ActionList& List() { return list_; }
  MessageBoxPort& Boxes() { return deps_.boxes ? *deps_.boxes : ownBoxes_; }
  cSysTray& cSysTray1() { return cSysTray1_; }
  bool HiddenInTray() const { return hiddenInTray_; }
  bool Skinned() const { return skinned_; }
  bool HasHandPointer() const { return hasHandPointer_; }
  // The pointer currently set for the window and all its controls.
  const QCursor& Pointer() const { return pointer_; }
  // Pixels for twips at the window's logical DPI.
  int Px(int twips) const;

  void SetXPositionCaption(std::string_view text);
  void SetYPositionCaption(std::string_view text);
  std::string PushButton5Caption() const;

  // The minimise box: into the tray, or minimised where there is no tray.
  void Minimize() override;
  // cSysTray1_MouseUp: show, focus, clear HiddenInTray.
  void RestoreFromTray();
  // Form_KeyDown for F6: the pointer's position into the position labels.
  void CaptureF6();
  // Close, as the close box does: Form_QueryUnload's steps, then Form_Unload.
  void Close();

  void PushButton1_Click();
  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton4_Click();
  void PushButton5_Click();
  void PushButton6_Click();
  void PushButton7_Click();
  void PushButton8_Click();
  void PushButton9_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static std::size_t Index(Control control) { return static_cast<std::size_t>(ControlIndex(control)); }
  void CreateControls();
  void LayOut();
  void FitLabels();
  void ApplyColours();
  void SetPointer(const QCursor& cursor);
  void OnPointerOver(QWidget* over);

  void ApplySkin();
  void LoadHandPointer();
  void MaybeOpenHomePage();
  void SplashShow();
  void FormResize();
  void FormQueryUnload();
  void FormUnload();
  void Text1_Change();
  void Text1_LostFocus();
  void RunFileCommand(void (*command)(FileCommandPorts&));
  bool TrayAvailable() const;
  void TakeFocusBack();
  void TryFocusBack();
  NumberFormat CurrentNumberFormat() const;
  void SyncViewSelection();
  void TakeViewSelection();

  // EntryControls
  std::string XCaption() const override;
  std::string YCaption() const override;
  std::string WaitText() const override;
  KindOption ChosenKind() const override;

  // PlayerWindow
  std::string Button5Caption() override { return PushButton5Caption(); }
  void SetButton5Caption(std::string_view caption) override;
  void MakeVisible() override;
  void SetFocus() override;
  void ClearHiddenInTray() override { hiddenInTray_ = false; }

  Form1Deps deps_;
  ActionList& list_;
  QtMessageBoxes ownBoxes_;
  std::unique_ptr<EditCommands> commands_;
  ActionListModel* model_ = nullptr;
  std::array<QWidget*, kControlCount> controls_{};
  cSysTray cSysTray1_;
  std::unique_ptr<Splash> splash_;
  // Connections of their own: raw key events must not wait behind replies.
  std::unique_ptr<X11Connection> pointerConnection_;
  std::unique_ptr<X11Connection> keyConnection_;
  std::unique_ptr<X11Mouse> ownMouse_;
  std::unique_ptr<X11StopKey> ownStopKey_;
  QSocketNotifier* keyNotifier_ = nullptr;
  QtWaiter ownWaiter_;
  // The window's own dealings with an X11 window manager; none on Wayland.
  std::unique_ptr<X11Connection> windowConnection_;
  std::unique_ptr<X11WindowManager> windowManager_;
  std::unique_ptr<QAbstractNativeEventFilter> closeRequests_;
  QTimer* focusTimer_ = nullptr;
  int focusTries_ = 0;
  QIcon appIcon_;
  QCursor pointer_;
  QCursor handPointer_;
  bool hasHandPointer_ = false;
  bool skinned_ = false;
  bool hiddenInTray_ = false;
  bool loaded_ = false;
  bool listRestored_ = false;
  // Stores the list on every change of rows, from once it is restored.
  std::unique_ptr<StoreTimer> storeTimer_;
  std::unique_ptr<ListKeeper> keeper_;
  bool waitFieldLive_ = false;
  // The stored "Wait" while Load puts it into the field.
  const std::string* loadingWait_ = nullptr;
  bool closing_ = false;
  bool syncingSelection_ = false;
  bool checkingWait_ = false;
  bool waitCheckPosted_ = false;
};

// The application icon in the sizes the program carries.
QIcon ApplicationIcon();

}  // namespace tarvelin
