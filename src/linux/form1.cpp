#include "linux/form1.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "actions/form_settings.h"
#include "actions/store_timer_qt.h"
#include "base/label_flow.h"
#include "base/quietly.h"
#include "files/file_dialog_qt.h"
#include "files/file_io_linux.h"
#include "linux/action_list_model.h"
#include "linux/number_format.h"
#include "playback/hot_keys.h"
#include "splash/splash_qt.h"

namespace tarvelin {
namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont ArialBold(int hundredthsOfPoint) {
  QFont font(QStringLiteral("Arial"));
  // Liberation Sans has Arial's metrics, so the captions fit as designed.
  font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  font.setPointSizeF(hundredthsOfPoint / 100.0);
  font.setBold(true);
  return font;
}

bool IsOrdinaryFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The hot spot of the first image in a .cur file; the centre when the file
// does not say.
QPoint CursorHotSpot(const QString& path, QSize size) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray head = file.read(14);
    if (head.size() == 14 && head[2] == 2 && head[3] == 0) {
      const auto word = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(head[at]) | (static_cast<unsigned char>(head[at + 1]) << 8));
      };
      return {word(10), word(12)};
    }
  }
  return {size.width() / 2, size.height() / 2};
}

// A WM_DELETE_WINDOW for the window while a modal box or dialog blocks it.
class CloseRequestFilter : public QAbstractNativeEventFilter {
 public:
  CloseRequestFilter(X11WindowManager& manager, QWidget* window, std::function<void()> close)
      : manager_(manager), window_(window), close_(std::move(close)) {}

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
    if (eventType != "xcb_generic_event_t" || !QApplication::activeModalWidget()) return false;
    if (!window_->testAttribute(Qt::WA_WState_Created)) return false;
    if (!manager_.IsCloseRequest(message, static_cast<unsigned long>(window_->winId()))) return false;
    close_();
    return true;
  }

 private:
  X11WindowManager& manager_;
  QWidget* window_;
  std::function<void()> close_;
};

}  // namespace

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) {
    const QString path = QStringLiteral(":/tarvelin/icons/tarvelin-%1.png").arg(size);
    if (QFile::exists(path)) icon.addFile(path, QSize(size, size));
  }
  return icon;
}

Form1::Form1(Form1Deps deps)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      deps_(std::move(deps)),
      list_(deps_.list),
      ownBoxes_(this),
      pointer_(Qt::ArrowCursor),
      handPointer_(Qt::ArrowCursor) {
  if (deps_.programFolder.empty()) deps_.programFolder = QCoreApplication::applicationDirPath().toStdString();
  commands_ = std::make_unique<EditCommands>(list_, static_cast<const EntryControls&>(*this), Boxes(), deps_.settings);
  if (!deps_.mouse || !deps_.pointerPosition) pointerConnection_ = std::make_unique<X11Connection>();
  if (!deps_.mouse) ownMouse_ = std::make_unique<X11Mouse>(pointerConnection_->Get());
  if (!deps_.hook) keyConnection_ = std::make_unique<X11Connection>();
  if (keyConnection_ && *keyConnection_) {
    ownStopKey_ = std::make_unique<X11StopKey>(keyConnection_->Get(), SharedPlaybackState());
    keyNotifier_ = new QSocketNotifier(static_cast<qintptr>(keyConnection_->Fd()), QSocketNotifier::Read, this);
    QObject::connect(keyNotifier_, &QSocketNotifier::activated, [this] { ownStopKey_->HandlePendingEvents(); });
  }
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    windowConnection_ = std::make_unique<X11Connection>();
    if (*windowConnection_) windowManager_ = std::make_unique<X11WindowManager>(windowConnection_->Get());
  }
  if (windowManager_) {
    // Qt drops a window manager's close request while a modal box is open;
    // it is a close request all the same.
    closeRequests_ = std::make_unique<CloseRequestFilter>(*windowManager_, this, [this] {
      QTimer::singleShot(0, this, [this] { Close(); });
    });
    qApp->installNativeEventFilter(closeRequests_.get());
  }
  focusTimer_ = new QTimer(this);
  focusTimer_->setInterval(10);
  QObject::connect(focusTimer_, &QTimer::timeout, [this] { TryFocusBack(); });
  appIcon_ = ApplicationIcon();
  CreateControls();
  LayOut();
  cSysTray1_.Events().MouseUp = [this](std::int16_t, std::int32_t) { RestoreFromTray(); };
  // Sees every event of the program first: the key preview for F6, the
  // list's Delete key, the wait field's loss of focus, the pointer's moves.
  qApp->installEventFilter(this);
}

Form1::~Form1() {
  qApp->removeEventFilter(this);
  if (closeRequests_) qApp->removeNativeEventFilter(closeRequests_.get());
  delete keyNotifier_;  // before its connection closes
  keyNotifier_ = nullptr;
  // The list outlives the window; the model stops watching it here.
  delete model_;
  model_ = nullptr;
}

QPushButton* Form1::Button(Control control) const { return static_cast<QPushButton*>(ControlWidget(control)); }
QLabel* Form1::Label(Control control) const { return static_cast<QLabel*>(ControlWidget(control)); }
QRadioButton* Form1::Option(Control control) const { return static_cast<QRadioButton*>(ControlWidget(control)); }
QLineEdit* Form1::Text1() const { return static_cast<QLineEdit*>(ControlWidget(Control::Text1)); }
QTreeView* Form1::ListView1() const { return static_cast<QTreeView*>(ControlWidget(Control::ListView1)); }

void Form1::CreateControls() {
  setFont(ArialBold(kControlFontHundredths));
  // The frames first: their controls are made inside them.
  for (const ControlDesign& design : kControls) {
    if (design.kind == ControlKind::kFrame) controls_[Index(design.id)] = new QGroupBox(Q(design.caption), this);
  }
  const auto parentOf = [&](ControlParent in) -> QWidget* {
    switch (in) {
      case ControlParent::kFrame1: return ControlWidget(Control::Frame1);
      case ControlParent::kFrame3: return ControlWidget(Control::Frame3);
      case ControlParent::kWindow: break;
    }
    return this;
  };
  for (const ControlDesign& design : kControls) {
    QWidget* parent = parentOf(design.in);
    QWidget* widget = nullptr;
    switch (design.kind) {
      case ControlKind::kFrame: continue;
      case ControlKind::kLabel: {
        auto* label = new QLabel(Q(design.caption), parent);
        label->setTextFormat(Qt::PlainText);
        widget = label;
        break;
      }
      case ControlKind::kOption: widget = new QRadioButton(Q(design.caption), parent); break;
      case ControlKind::kEdit: {
        auto* edit = new QLineEdit(Q(design.caption), parent);
        // The wait field sets no length limit (QLineEdit's own is 32767).
        edit->setMaxLength(std::numeric_limits<int>::max());
        QObject::connect(edit, &QLineEdit::textChanged, [this] { Text1_Change(); });
        widget = edit;
        break;
      }
      case ControlKind::kButton: {
        auto* button = new QPushButton(Q(design.caption), parent);
        button->setFont(ArialBold(kButtonFontHundredths));
        button->setAutoDefault(false);
        const Control id = design.id;
        QObject::connect(button, &QPushButton::clicked, [this, id] {
          switch (id) {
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
        });
        widget = button;
        break;
      }
      case ControlKind::kList: {
        auto* view = new QTreeView(parent);
        model_ = new ActionListModel(list_, this);
        view->setModel(model_);
        view->setRootIsDecorated(false);
        view->setItemsExpandable(false);
        view->setUniformRowHeights(true);
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->header()->setStretchLastSection(false);
        view->header()->setSectionsMovable(false);
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged,
                         [this] { TakeViewSelection(); });
        model_->selectionChanged = [this] {
          if (!syncingSelection_) SyncViewSelection();
        };
        // While rows come and go the view moves its selection on its own;
        // the list's selection is the one that counts, and is put back after.
        model_->rowsChanging = [this] { syncingSelection_ = true; };
        model_->rowsChanged = [this] {
          syncingSelection_ = false;
          SyncViewSelection();
        };
        widget = view;
        break;
      }
    }
    controls_[Index(design.id)] = widget;
  }
  for (const ControlDesign& design : kControls) {
    QWidget* widget = ControlWidget(design.id);
    const bool takesFocus = design.kind == ControlKind::kEdit || design.kind == ControlKind::kButton ||
                            design.kind == ControlKind::kList || design.kind == ControlKind::kOption;
    widget->setFocusPolicy(takesFocus ? Qt::StrongFocus : Qt::NoFocus);
    widget->setMouseTracking(true);
  }
  // Tab order runs by the design table, which is in tab order.
  QWidget* previous = nullptr;
  for (const ControlDesign& design : kControls) {
    QWidget* widget = ControlWidget(design.id);
    if (widget->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, widget);
    previous = widget;
  }
  Option(Control::Option1)->setChecked(true);
  setMouseTracking(true);
  ApplyColours();
}

int Form1::Px(int twips) const {
  const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
  return (twips * dpi + 720) / 1440;
}

void Form1::LayOut() {
  setFixedSize(Px(kClientWidthTwips), Px(kClientHeightTwips));
  for (const ControlDesign& design : kControls) {
    // A frame's controls are placed from its corner, and the frame is their
    // parent, so their own coordinates already are relative to it.
    ControlWidget(design.id)->setGeometry(Px(design.left), Px(design.top), Px(design.width), Px(design.height));
  }
  FitLabels();
  if (model_ && model_->ColumnsCreated()) {
    for (int i = 0; i < 4; ++i) ListView1()->header()->resizeSection(i, Px(kColumnWidthTwips));
  }
}

void Form1::FitLabels() {
  // As the Windows edition: a label grows to its text, measured in its own
  // font at the window's DPI, and pushes the controls after it along.
  const auto textSize = [this](Control control) {
    const QLabel* label = Label(control);
    const QFontMetricsF metrics(label->font());
    return PixelSize{static_cast<int>(std::ceil(metrics.horizontalAdvance(label->text()))),
                     static_cast<int>(std::ceil(metrics.height()))};
  };
  const auto px = [this](int twips) { return Px(twips); };
  for (std::span<const Control> row : {std::span<const Control>(kPositionRow), std::span<const Control>(kWaitRow)}) {
    for (const FlowedControl& placed : FlowRow(row, FlowOrigin::kFrame, px, textSize)) {
      ControlWidget(placed.id)->setGeometry(placed.left, placed.top, placed.width, placed.height);
    }
  }
}

void Form1::ApplyColours() {
  const QColor background = skinned_ ? palette().color(QPalette::Button) : QColor(Qt::white);
  QPalette window = palette();
  window.setColor(QPalette::Window, background);
  setPalette(window);
  setAutoFillBackground(true);
  for (const ControlDesign& design : kControls) {
    QWidget* widget = ControlWidget(design.id);
    QPalette own = widget->palette();
    switch (design.kind) {
      case ControlKind::kFrame:
        // A plain frame in the window's colour, its caption on the line, as
        // the design draws it; the style's own frame is shaded.
        widget->setStyleSheet(QStringLiteral("QGroupBox { background-color: %1; border: 1px solid palette(mid);"
                                             " border-radius: 2px; margin-top: 0.55em; }"
                                             " QGroupBox::title { subcontrol-origin: margin; left: 6px;"
                                             " padding: 0 2px; } QLabel, QRadioButton { background-color: %1; }")
                                  .arg(background.name()));
        [[fallthrough]];
      case ControlKind::kLabel:
      case ControlKind::kOption:
        own.setColor(QPalette::Window, background);
        widget->setAutoFillBackground(true);
        break;
      case ControlKind::kButton:
        own.setColor(QPalette::Button, Qt::white);
        own.setColor(QPalette::Window, Qt::white);
        break;
      case ControlKind::kEdit:
      case ControlKind::kList: break;
    }
    widget->setPalette(own);
  }
}

void Form1::SetXPositionCaption(std::string_view text) {
  Label(Control::lblXPosition)->setText(Q(text));
  FitLabels();
}

void Form1::SetYPositionCaption(std::string_view text) {
  Label(Control::lblYPosition)->setText(Q(text));
  FitLabels();
}

std::string Form1::PushButton5Caption() const { return Button(Control::PushButton5)->text().toStdString(); }
void Form1::SetButton5Caption(std::string_view caption) { Button(Control::PushButton5)->setText(Q(caption)); }

// ---- Form_Load ----

void Form1::Load() {
  Quietly([&] { ApplySkin(); });
  Quietly([&] {
    // CenterOnScreen
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->geometry();
      const QSize size = frameGeometry().size().expandedTo(this->size());
      move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
  });
  Quietly([&] { LoadHandPointer(); });
  Quietly([&] { MaybeOpenHomePage(); });
  Quietly([&] { SplashShow(); });
  // Closed while the splash showed: the program is ending, load no further.
  if (closing_) return;
  Quietly([&] { cSysTray1_.SetTrayTip(kAppTitle); });
  Quietly([&] {
    setWindowIcon(appIcon_);
    cSysTray1_.SetTrayIcon(appIcon_);
  });
  Quietly([&] { cSysTray1_.SetInTray(true); });
  Quietly([&] { setWindowTitle(Q(kAppTitle)); });
  waitFieldLive_ = true;
  Quietly([&] {
    // Only a text that differs from the field's own "0" is a change, and
    // only a change stores "Wait" back.
    const std::string wait = StoredWait(deps_.settings);
    if (wait == kInitialWaitText) return;
    // The change stores this text back, whatever the field made of it.
    loadingWait_ = &wait;
    Text1()->setText(Q(wait));
    loadingWait_ = nullptr;
  });
  Quietly([&] {
    model_->CreateColumns();
    for (int i = 0; i < 4; ++i) ListView1()->header()->resizeSection(i, Px(kColumnWidthTwips));
  });
  // One that fails (out of memory) leaves the stored list to be restored by
  // a later start rather than overwritten at close.
  Quietly([&] {
    RestoreActions(list_, deps_.settings);
    listRestored_ = true;
    storeTimer_ = std::make_unique<QtStoreTimer>();
    keeper_ = std::make_unique<ListKeeper>(list_, deps_.settings, *storeTimer_);
  });
  loaded_ = true;
}

void Form1::ApplySkin() {
  if (!IsOrdinaryFile(deps_.programFolder + "/x/o.cjs")) return;
  // There is no skinning component to load the file into: the window,
  // frames, labels and option buttons take the button face.
  skinned_ = true;
  ApplyColours();
}

void Form1::LoadHandPointer() {
  const std::string path = deps_.programFolder + "/HAND-M.CUR";
  if (!IsOrdinaryFile(path)) return;
  const QString name = QString::fromStdString(path);
  QPixmap picture(name);
  if (picture.isNull()) return;  // a file Qt cannot read shows the arrow, as a missing one does
  const QPoint hotSpot = CursorHotSpot(name, picture.size());
  handPointer_ = QCursor(picture, hotSpot.x(), hotSpot.y());
  hasHandPointer_ = true;
}

void Form1::MaybeOpenHomePage() {
  double draw = 0.0;
  if (deps_.homePageDraw) {
    draw = deps_.homePageDraw();
  } else {
    const QTime now = QTime::currentTime();
    draw = DrawSeededBy(static_cast<std::uint32_t>(now.msecsSinceStartOfDay()));
  }
  if (!HomePageOpens(draw)) return;
  if (deps_.openHomePage) {
    deps_.openHomePage(kHomePageAddress);
  } else {
    // One argument, no shell: the address needs no quotes here.
    QProcess::startDetached(QStringLiteral("xdg-open"), {Q(kHomePageAddress)});
  }
}

void Form1::SplashShow() {
  if (!splash_) {
    SplashWait wait = deps_.splashWait;
    if (!wait) wait = [](double seconds) { WaitSeconds(seconds); };
    splash_ = std::make_unique<Splash>(deps_.settings, std::move(wait), CurrentNumberFormat());
  }
  splash_->ShowFrom({deps_.programFolder, deps_.dataFolder});
}

void Form1::ShowForm() {
  setWindowState(Qt::WindowNoState);
  show();
  raise();
  activateWindow();
  Text1()->setFocus(Qt::OtherFocusReason);
}

// ---- close ----

void Form1::closeEvent(QCloseEvent* event) {
  // Every close request proceeds.
  event->accept();
  Close();
}

void Form1::Close() {
  if (closing_) return;
  closing_ = true;
  FormQueryUnload();
  FormUnload();
}

void Form1::FormQueryUnload() {
  Quietly([&] {
    if (deps_.hook) {
      deps_.hook->RemoveKeyboardHook();
    } else if (ownStopKey_) {
      ownStopKey_->RemoveKeyboardHook();
    }
  });
  // Before the stored list is restored (a close while the splash shows)
  // the list holds none of it: storing it would lose the user's rows.
  Quietly([&] {
    if (keeper_) {
      keeper_->StoreNow();
    } else if (listRestored_) {
      StoreActions(list_, deps_.settings);
    }
  });
  Quietly([&] { cSysTray1_.SetInTray(false); });
  for (int i = 0; i < 3; ++i) {
    if (!YieldToEventLoop()) break;
  }
}

void Form1::FormUnload() {
  hide();
  if (deps_.endProgram) {
    deps_.endProgram();
    return;
  }
  // Every event loop returns, a run's waits included; main then ends.
  EndEventLoops(0);
  // Closed from inside a box, a dialog or a run's wait: the handler under it
  // would go on with its next step once that loop returns. As on Windows,
  // nothing more runs; the settings are on disk already.
  if (QThread::currentThread()->loopLevel() > 1) {
    std::fflush(nullptr);
    _exit(0);
  }
}

// ---- minimise to the tray ----

bool Form1::TrayAvailable() const { return deps_.trayAvailable ? deps_.trayAvailable() : cSysTray::Available(); }

void Form1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) FormResize();
}

void Form1::FormResize() {
  if (!loaded_ || !(windowState() & Qt::WindowMinimized) || hiddenInTray_) return;
  // Without a notification area the window stays minimised, where the
  // desktop's own task list can bring it back.
  if (!TrayAvailable()) return;
  hiddenInTray_ = true;
  // Hidden in normal state, so it comes back at its place and size.
  QTimer::singleShot(0, this, [this] {
    if (!hiddenInTray_) return;
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
  });
}

void Form1::Minimize() {
  if (!loaded_ || hiddenInTray_) return;
  if (!TrayAvailable()) {
    showMinimized();
    return;
  }
  // Straight into the tray, never minimised while hidden.
  hide();
  hiddenInTray_ = true;
}

void Form1::MakeVisible() {
  if (QGuiApplication::platformName() == QLatin1String("wayland") && isVisible() && !isActiveWindow()) {
    // A Wayland client is not told that its window was minimised and can
    // neither take it out of that state nor raise it; a window mapped
    // afresh comes back in front.
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
  } else if (windowState() & Qt::WindowMinimized) {
    showNormal();
  } else {
    show();
  }
}

void Form1::SetFocus() {
  raise();
  activateWindow();
  TakeFocusBack();
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == this) return;
  Text1()->setFocus(Qt::OtherFocusReason);
}

void Form1::TakeFocusBack() {
  // Qt asks for the focus with the time of the last event it saw; the
  // server ignores a request older than the last focus change, and a window
  // manager may refuse one older than the user's last input (a run ended by
  // Ctrl+S typed elsewhere). Asked again here, once the window is back on
  // the screen, in the way each case allows.
  if (!windowManager_) return;
  focusTries_ = 0;
  focusTimer_->start();
  TryFocusBack();
}

void Form1::TryFocusBack() {
  // About two seconds for the window to be mapped again.
  constexpr int kTries = 200;
  if (!windowManager_ || !isVisible() || ++focusTries_ > kTries) {
    focusTimer_->stop();
    return;
  }
  const auto window = static_cast<unsigned long>(winId());
  if (windowManager_->HasFocus(window)) {
    focusTimer_->stop();
    return;
  }
  if (!windowManager_->Viewable(window)) return;
  if (windowManager_->TakeFocus(window)) focusTimer_->stop();
}

void Form1::RestoreFromTray() {
  MakeVisible();
  SetFocus();
  hiddenInTray_ = false;
}

// ---- F6 ----

void Form1::CaptureF6() {
  std::optional<PointerPosition> position;
  if (deps_.pointerPosition) {
    position = deps_.pointerPosition();
  } else if (pointerConnection_) {
    position = QueryPointerPosition(pointerConnection_->Get());
  }
  if (!position) return;
  SetXPositionCaption(PositionText(position->x));
  SetYPositionCaption(PositionText(position->y));
}

// ---- command handlers ----

void Form1::PushButton1_Click() { commands_->PushButton1_Click(); }
void Form1::PushButton2_Click() { commands_->PushButton2_Click(); }
void Form1::PushButton3_Click() { commands_->PushButton3_Click(); }
void Form1::PushButton4_Click() { commands_->PushButton4_Click(); }
void Form1::PushButton6_Click() { commands_->PushButton6_Click(); }
void Form1::PushButton7_Click() { commands_->PushButton7_Click(); }

void Form1::PushButton5_Click() {
  if (deps_.prepareInput && !SharedPlaybackState().running && !list_.Empty() &&
      PushButton5Caption() == kStartRunningCaption && !deps_.prepareInput()) {
    return;
  }
  Mouse& mouse = deps_.mouse ? *deps_.mouse : static_cast<Mouse&>(*ownMouse_);
  KeyboardHook* hook = deps_.hook ? deps_.hook : ownStopKey_.get();
  struct NoHook : KeyboardHook {
    void InstallKeyboardHook() override {}
    void RemoveKeyboardHook() override {}
  } noHook;
  Waiter& waiter = deps_.waiter ? *deps_.waiter : static_cast<Waiter&>(ownWaiter_);
  // The regional settings are read at each click, as the wait field does.
  Player player(list_, PlayerPorts{*this, mouse, hook ? *hook : noHook, waiter, Boxes()}, CurrentNumberFormat(),
                SharedPlaybackState());
  player.PushButton5_Click();
}

void Form1::RunFileCommand(void (*command)(FileCommandPorts&)) {
  std::unique_ptr<FileDialogPort> dialog =
      deps_.fileDialog ? deps_.fileDialog(this) : std::make_unique<FileDialogQt>(this);
  FileSystemLinux files;
  FileCommandPorts ports{list_, *dialog, files, Utf8ToActionFileBytes, ActionFileBytesToUtf8, Boxes()};
  command(ports);
}

void Form1::PushButton8_Click() { RunFileCommand(&tarvelin::PushButton8_Click); }
void Form1::PushButton9_Click() { RunFileCommand(&tarvelin::PushButton9_Click); }

void Form1::Text1_Change() {
  if (!waitFieldLive_) return;
  commands_->Text1_Change(loadingWait_ ? *loadingWait_ : WaitText());
}

void Form1::Text1_LostFocus() {
  waitCheckPosted_ = false;
  // The box takes the focus itself; one loss gives one box.
  if (checkingWait_ || closing_) return;
  // Focus that went to another program, or came back already, is no loss
  // within the window.
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus == Text1() || focus->window() != this) return;
  checkingWait_ = true;
  Quietly([&] {
    if (commands_->Text1_LostFocus(WaitText(), CurrentNumberFormat())) Text1()->setFocus(Qt::OtherFocusReason);
  });
  checkingWait_ = false;
}

NumberFormat Form1::CurrentNumberFormat() const {
  return deps_.numberFormat ? deps_.numberFormat() : UserNumberFormat();
}

std::string Form1::XCaption() const { return Label(Control::lblXPosition)->text().toStdString(); }
std::string Form1::YCaption() const { return Label(Control::lblYPosition)->text().toStdString(); }
std::string Form1::WaitText() const { return Text1()->text().toStdString(); }

KindOption Form1::ChosenKind() const {
  if (Option(Control::Option1)->isChecked()) return KindOption::kNoAction;
  if (Option(Control::Option2)->isChecked()) return KindOption::kSingleClick;
  if (Option(Control::Option3)->isChecked()) return KindOption::kDoubleClick;
  return KindOption::kNone;
}

// ---- events ----

void Form1::SetPointer(const QCursor& cursor) {
  // One pointer setting for the window and every control on it.
  pointer_ = cursor;
  setCursor(cursor);
  for (QWidget* widget : controls_) widget->setCursor(cursor);
  ListView1()->viewport()->setCursor(cursor);
}

void Form1::OnPointerOver(QWidget* over) {
  // The control the pointer is over: a list's viewport or header is the list.
  QWidget* control = over;
  const ControlDesign* design = nullptr;
  while (control && control != this && !design) {
    for (const ControlDesign& d : kControls) {
      if (ControlWidget(d.id) == control) design = &d;
    }
    if (!design) control = control->parentWidget();
  }
  if (!design) {
    SetPointer(Qt::ArrowCursor);  // the window's own background
    return;
  }
  // Push buttons set the hand; the frames, Label1, Label2, the list and the
  // wait field the arrow; the option buttons and the other labels leave the
  // pointer as it was.
  if (design->kind == ControlKind::kButton) {
    SetPointer(hasHandPointer_ ? handPointer_ : QCursor(Qt::ArrowCursor));
  } else if (design->kind == ControlKind::kFrame || design->kind == ControlKind::kList ||
             design->kind == ControlKind::kEdit || design->id == Control::Label1 || design->id == Control::Label2) {
    SetPointer(Qt::ArrowCursor);
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // KeyPreview: F6 is seen whichever control has the focus, and goes on
      // to it; also in the message boxes over this window.
      const auto* key = static_cast<QKeyEvent*>(event);
      if (key->key() == Qt::Key_F6 && watched->isWidgetType()) {
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const bool ours = window == this || (qobject_cast<QMessageBox*>(window) && window->parentWidget() == this);
        // A key that a control passes on to its parent comes by again.
        if (ours && QApplication::activeWindow() == window &&
            (watched == QApplication::focusWidget() || (!QApplication::focusWidget() && watched == window))) {
          CaptureF6();
        }
      }
      if (watched == ListView1() && key->key() == Qt::Key_Delete) commands_->ListView1_KeyDown(kDeleteKey);
      break;
    }
    case QEvent::FocusOut:
      if (watched == Text1() && loaded_ && !waitCheckPosted_) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
          // Checked after the focus change has finished, not inside it.
          waitCheckPosted_ = true;
          QTimer::singleShot(0, this, [this] { Text1_LostFocus(); });
        }
      }
      break;
    case QEvent::MouseMove: {
      if (!watched->isWidgetType()) break;
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->window() != this) break;
      // A move that a control ignores (a push button does, with no button
      // held) goes on to its parent: only the widget under the pointer
      // counts, as only the control under it sees the move on Windows.
      const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      QWidget* under = childAt(at);
      if (widget == (under ? under : this)) OnPointerOver(widget);
      break;
    }
    default: break;
  }
  return false;
}

// ---- the list view as a view of ActionList ----

void Form1::SyncViewSelection() {
  QTreeView* view = ListView1();
  if (!view || !model_) return;
  const auto selected = list_.Selected();
  QItemSelectionModel* selection = view->selectionModel();
  syncingSelection_ = true;
  if (selected && *selected <= static_cast<std::size_t>(model_->rowCount())) {
    const QModelIndex index = model_->index(static_cast<int>(*selected) - 1, 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selection->clearSelection();
  }
  syncingSelection_ = false;
}

void Form1::TakeViewSelection() {
  if (syncingSelection_) return;
  const QModelIndexList rows = ListView1()->selectionModel()->selectedRows();
  std::optional<std::size_t> selected;
  if (!rows.isEmpty() && static_cast<std::size_t>(rows.front().row()) < list_.Count()) {
    selected = static_cast<std::size_t>(rows.front().row()) + 1;
  }
  syncingSelection_ = true;
  Quietly([&] { list_.Select(selected); });
  syncingSelection_ = false;
}

}  // namespace tarvelin
