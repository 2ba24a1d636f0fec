/*
 * Builds the Linux Form1 window with a recorder in place of every outside service and checks its
 * behaviour. Covered are the layout and fonts from the design table, the stored wait and list
 * across Load and close, the tray, the edit, file and run commands, F6 pointer capture, wait
 * validation, and the skin and hand pointer. Rig::Make wires the form to the rig, so a test puts
 * its files, stored values and pointer in the rig before calling it. After that the test drives
 * the form through its buttons, keys and tray events and reads the results back from the rig's
 * log, settings, boxes and list. The edit, load and run tests replay shared case tables, so this
 * window is held to the same expectations as the player's own rig.
 */
#include "linux/form1.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <fstream>
#include <sstream>

#include "edit_commands_cases.h"
#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "file_commands_cases.h"
#include "player_cases.h"
#include "qt_test_support.h"
#include "base/command_runner.h"
#include "base/label_flow.h"
#include "actions/help_text.h"
#include "actions/settings_codec.h"
#include "test_support.h"

namespace tarvelin {
namespace {

// Hands the form a dialog that answers as the rig's does.
class DialogRef : public FileDialogPort {
 public:
  // Keeps a reference, so the rig's ScriptedDialog must outlive every dialog the form asks for;
  // each call is forwarded unchanged, so the scripted choice and the recorded title and filter all
  // stay in the rig.
  explicit DialogRef(ScriptedDialog& dialog) : dialog_(dialog) {}
  void SetFileName(std::string_view name) override { dialog_.SetFileName(name); }
  void SetDialogTitle(std::string_view title) override { dialog_.SetDialogTitle(title); }
  void SetFilter(std::string_view filter) override { dialog_.SetFilter(filter); }
  std::string ShowSave() override { return dialog_.ShowSave(); }
  std::string ShowOpen() override { return dialog_.ShowOpen(); }

 private:
  ScriptedDialog& dialog_;
};

// Form1 with every outside service replaced by a recorder: the pointer, the
// clicks, the stop key and the waits log one line each, as the player's own
// rig does.
struct Rig : Mouse, KeyboardHook, Waiter {
  // The action list the form edits and plays; tests fill and read it directly and compare the list
  // view against it.
  ActionList list;
  // Holds the stored values and records each write as a key/value pair, so tests can tell a write
  // from a value that was merely present.
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  ScriptedDialog dialog;
  // Handed to the form as its program folder; tests create the Splash pictures, skin file and hand
  // cursor file here before Make, so Load finds them.
  QTemporaryDir folder;
  // One line per mouse, hook, wait and yield call, in call order; tests compare the whole
  // sequence.
  std::vector<std::string> log;
  // Runs after each logged event, so a test can act at an exact point of a run, such as asking it
  // to stop or clicking Stop.
  std::function<void(const std::string&)> onEvent;
  std::vector<double> splashWaits;
  // Runs inside each splash wait, the point in Load where a close can arrive.
  std::function<void()> duringSplash;
  std::vector<std::string> opened;
  // What the form reads as the pointer position; F6 captures copy these numbers into the position
  // labels.
  std::optional<PointerPosition> pointer = PointerPosition{100, 200};
  bool tray = true;
  bool ended = false;
  // Returned to the form as its home page draw; the 0.5 default leaves `opened` empty in every
  // test that keeps it.
  double homePageDraw = 0.5;
  // Declared last, so it is destroyed first while the list, settings and dialog it refers to are
  // still alive.
  std::unique_ptr<Form1> form;

  // TestApp runs here, ahead of any Make, so whatever it prepares exists before a Form1 is built.
  Rig() { TestApp(); }
  ~Rig() override {
    if (form) form->hide();
  }

  // Builds a Form1 whose every dependency points back at this rig, then runs Load unless asked not
  // to. The form is owned by the rig, and a second call replaces the first form.
  Form1& Make(bool load = true) {
    Form1Deps deps(list, settings);
    deps.boxes = &boxes;
    // File lookups made relative to the program folder (Splash, skin, cursor) land inside the
    // temporary directory.
    deps.programFolder = folder.path().toStdString();
    deps.homePageDraw = [this] { return homePageDraw; };
    deps.openHomePage = [this](std::string_view address) { opened.emplace_back(address); };
    deps.numberFormat = [] { return NumberFormat{}; };
    // Records the requested seconds first, then lets a test intervene in the middle of the wait.
    deps.splashWait = [this](double seconds) {
      splashWaits.push_back(seconds);
      if (duringSplash) duringSplash();
    };
    deps.endProgram = [this] { ended = true; };
    deps.mouse = this;
    deps.hook = this;
    deps.waiter = this;
    deps.pointerPosition = [this] { return pointer; };
    // Each request gets a fresh DialogRef, but all of them share rig.dialog, so one scripted
    // choice serves both a save and the open that follows it.
    deps.fileDialog = [this](QWidget*) { return std::make_unique<DialogRef>(dialog); };
    deps.trayAvailable = [this] { return tray; };
    // deps is moved into the form, so its lambdas' captured `this` must stay valid for the form's
    // lifetime; the rig's ownership ensures that.
    form = std::make_unique<Form1>(std::move(deps));
    if (load) form->Load();
    return *form;
  }

  // Logs before calling onEvent, so the event is already in the log when the hook acts, and any
  // events the hook causes are appended after it.
  void Event(const std::string& event) {
    log.push_back(event);
    if (onEvent) onEvent(event);
  }
  void MoveMouse(std::int32_t x, std::int32_t y) override {
    Event("move " + std::to_string(x) + "," + std::to_string(y));
  }
  void SingleClick() override { Event("single"); }
  void DoubleClick() override { Event("double"); }
  void InstallKeyboardHook() override { Event("install"); }
  void RemoveKeyboardHook() override { Event("remove"); }
  // Default stream formatting gives "wait 10" for 10 and "wait 0.5" for 0.5; returning true means
  // no wait ever reports failure.
  bool WaitSeconds(double seconds) override {
    std::ostringstream text;
    text << "wait " << seconds;
    Event(text.str());
    return true;
  }
  // Yields are logged too, so the expected sequences show where a run handed control back.
  bool Yield() override {
    Event("yield");
    return true;
  }

  // Puts the selection where the user would: in the list view.
  void SelectInView(std::optional<std::size_t> row) {
    // Rows are 1-based as in the list; row 2 selects model index 1, and nullopt clears the
    // selection.
    QTreeView* view = form->ListView1();
    if (row) {
      // ClearAndSelect with Rows leaves exactly one whole row selected and current.
      view->selectionModel()->setCurrentIndex(view->model()->index(static_cast<int>(*row) - 1, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
      view->selectionModel()->clearSelection();
    }
  }
  // Converts back to the list's 1-based numbering from the first selected row, and returns nullopt
  // when nothing is selected, matching ActionList::Selected.
  std::optional<std::size_t> ViewSelection() const {
    const QModelIndexList rows = form->ListView1()->selectionModel()->selectedRows();
    if (rows.isEmpty()) return std::nullopt;
    return static_cast<std::size_t>(rows.front().row()) + 1;
  }
  // A press with no text or modifiers, delivered synchronously, so its effects are visible on
  // return.
  void Key(QWidget* to, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(to, &press);
  }
};

// Converts to std::string so gtest compares and prints plain text.
std::string Text(const QString& text) { return text.toStdString(); }

TEST(Form1Linux, LaysOutEveryControlFromTheDesignTable) {
  Rig rig;
  Form1& form = rig.Make();
  // Px turns twips into pixels at the logical DPI: 1440 twips make one inch, so at 96 dpi Px(1440)
  // is 96.
  EXPECT_EQ(form.size(), QSize(form.Px(kClientWidthTwips), form.Px(kClientHeightTwips)));
  EXPECT_EQ(form.Px(1440), form.logicalDpiX());
  EXPECT_EQ(Text(form.windowTitle()), "Tarvelin");
  for (const ControlDesign& design : kControls) {
    SCOPED_TRACE(std::string(design.caption));
    QWidget* widget = form.ControlWidget(design.id);
    const QRect at = widget->geometry();
    // The rows with labels flow (below); the rest sit where designed.
    const bool flows = design.in != ControlParent::kWindow && design.kind != ControlKind::kOption;
    if (flows) {
      EXPECT_GE(at.left(), form.Px(design.left));
    } else {
      EXPECT_EQ(at.left(), form.Px(design.left));
    }
    EXPECT_EQ(at.top(), form.Px(design.top));
    if (design.kind == ControlKind::kLabel) {
      EXPECT_GE(at.width(), form.Px(design.width));  // labels fit their text
      EXPECT_GE(at.height(), form.Px(design.height));
    } else {
      EXPECT_EQ(at.width(), form.Px(design.width));
      EXPECT_EQ(at.height(), form.Px(design.height));
    }
    const QWidget* parent = widget->parentWidget();
    // The design's parent field names the frame the widget must be a child of; anything else
    // belongs directly to the window.
    const QWidget* expected = design.in == ControlParent::kFrame1   ? form.ControlWidget(Control::Frame1)
                              : design.in == ControlParent::kFrame3 ? form.ControlWidget(Control::Frame3)
                                                                    : &form;
    EXPECT_EQ(parent, expected);
    QString caption;
    switch (design.kind) {
      case ControlKind::kFrame: caption = static_cast<QGroupBox*>(widget)->title(); break;
      case ControlKind::kLabel: caption = static_cast<QLabel*>(widget)->text(); break;
      case ControlKind::kOption: caption = static_cast<QRadioButton*>(widget)->text(); break;
      case ControlKind::kEdit: caption = QStringLiteral("0"); break;  // replaced by the stored wait
      case ControlKind::kButton: caption = static_cast<QPushButton*>(widget)->text(); break;
      case ControlKind::kList: break;
    }
    if (design.kind != ControlKind::kList) {
      EXPECT_EQ(Text(caption), design.caption);
    }
    const QFont font = widget->font();
    EXPECT_TRUE(font.bold());
    // Buttons use 11.25 points and every other control 9, both bold.
    EXPECT_DOUBLE_EQ(font.pointSizeF(), (design.kind == ControlKind::kButton ? 1125 : 900) / 100.0);
    const std::string family = Text(QFontInfo(font).family());
    // Either family passes, since the system may substitute one for the other.
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family;
  }
  // The header shows the four captions, each column 1800 twips wide.
  QHeaderView* header = form.ListView1()->header();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Text(form.ListView1()->model()->headerData(i, Qt::Horizontal).toString()), kColumnCaptions[i]);
    EXPECT_EQ(header->sectionSize(i), form.Px(kColumnWidthTwips));
  }
  // Unskinned, the window background is white; the skin test expects the opposite.
  EXPECT_EQ(form.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_TRUE(form.Option(Control::Option1)->isChecked());

  // Tab order runs by the table; frames and labels take no focus.
  std::vector<Control> order;
  // Focusable controls are collected in design-table order, which is the tab order the chain must
  // follow.
  for (const ControlDesign& design : kControls) {
    if (form.ControlWidget(design.id)->focusPolicy() != Qt::NoFocus) order.push_back(design.id);
  }
  ASSERT_EQ(order.front(), Control::Text1);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    QWidget* next = form.ControlWidget(order[i])->nextInFocusChain();
    while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, form.ControlWidget(order[i + 1])) << i;
  }
  EXPECT_EQ(order.size(), 14u);  // the wait field, three options, the list and nine buttons
}

// The labels on a row fit their text in the window's font and keep the
// designed gap to what follows, also when the captured number grows.
TEST(Form1Linux, LabelsOnARowKeepTheirDesignedGap) {
  Rig rig;
  Form1& form = rig.Make();
  // For each control in a row, a label must be at least as wide as its text, and each control must
  // start at or after the previous one's right edge plus the designed gap, that is its design left
  // minus the previous design left and width.
  const auto check = [&](std::span<const Control> row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      const ControlDesign& design = DesignOf(row[i]);
      SCOPED_TRACE(std::string(design.caption));
      const QWidget* widget = form.ControlWidget(row[i]);
      if (design.kind == ControlKind::kLabel) {
        const QLabel* label = form.Label(row[i]);
        EXPECT_GE(label->width(), QFontMetricsF(label->font()).horizontalAdvance(label->text()));
      }
      if (i == 0) continue;
      const ControlDesign& before = DesignOf(row[i - 1]);
      const QWidget* previous = form.ControlWidget(row[i - 1]);
      EXPECT_GE(widget->x(), previous->x() + previous->width() + form.Px(design.left - before.left - before.width));
    }
  };
  check(kPositionRow);
  check(kWaitRow);
  // A ten-character X value widens its label; the row is checked again after the capture to show
  // that later controls moved along with it.
  rig.pointer = PointerPosition{-2147483647, 1048575};
  form.CaptureF6();
  check(kPositionRow);
}

// The cases, in order: with nothing stored, the field shows "2" and writes it once; a stored "0"
// is shown with no write; and a stored " x " is shown verbatim and written back once, while the
// stored Actions become two list rows.
TEST(Form1Linux, LoadStoresTheWaitOnlyWhenItChangesAndRestoresTheList) {
  struct Case {
    std::map<std::string, std::string, std::less<>> stored;
    std::string wait;
    std::vector<std::pair<std::string, std::string>> writes;
    std::size_t rows;
  };
  // Encoded the way close stores the list, so Load restores it.
  const std::string twoRows = EncodeActions({{"1", "2", "3", "No Action"}, {"4", "5", "0.5", "Single Click"}});
  const Case cases[] = {
      {{}, "2", {{"Wait", "2"}}, 0},
      {{{"Wait", "0"}}, "0", {}, 0},
      {{{"Wait", " x "}, {"Actions", twoRows}}, " x ", {{"Wait", " x "}}, 2},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.settings.values = c.stored;
    Form1& form = rig.Make();
    EXPECT_EQ(Text(form.Text1()->text()), c.wait);
    EXPECT_EQ(rig.settings.writes, c.writes);
    EXPECT_EQ(rig.list.Count(), c.rows);
    EXPECT_EQ(form.ListView1()->model()->rowCount(), static_cast<int>(c.rows));
    if (c.rows) {
      // Model row 1, column 3 is the second action's kind.
      EXPECT_EQ(Text(form.ListView1()->model()->index(1, 3).data().toString()), "Single Click");
    }
    // After Load the icon is in the tray with the program name as its tip.
    EXPECT_TRUE(form.cSysTray1().InTray());
    EXPECT_EQ(form.cSysTray1().TrayTip(), "Tarvelin");
    EXPECT_TRUE(rig.splashWaits.empty());  // no Splash folder
    EXPECT_TRUE(rig.opened.empty());
  }
}

TEST(Form1Linux, TheWaitFieldHasNoLengthLimit) {
  Rig rig;
  // 40000 characters, so any length limit on the field would cut the value.
  const std::string longWait(40000, '7');
  rig.settings.values["Wait"] = longWait;
  Form1& form = rig.Make();
  EXPECT_EQ(Text(form.Text1()->text()), longWait);
  // Stored back unchanged, as it was read.
  EXPECT_EQ(rig.settings.writes, (std::vector<std::pair<std::string, std::string>>{{"Wait", longWait}}));
  // The cursor moves to the end and a "5" is typed; the change is stored at once with the digit
  // appended.
  form.Text1()->setFocus();
  form.Text1()->end(false);
  QKeyEvent key(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
  QCoreApplication::sendEvent(form.Text1(), &key);
  EXPECT_EQ(rig.settings.values["Wait"], longWait + "5");
}

TEST(Form1Linux, OneDrawInAHundredOpensTheHomePage) {
  Rig rig;
  rig.homePageDraw = 0.065;  // n = 7
  rig.Make();
  // The draw given leads Load to open exactly one page, and only once.
  EXPECT_EQ(rig.opened, std::vector<std::string>{"https://tarvelin.app/"});
}

// Runs once with an empty list and once with two rows. Load's writes are cleared, so only close's
// own writes are counted: exactly one Actions entry encoding the current rows.
TEST(Form1Linux, CloseStoresTheListTakesTheHookAndTheIconAwayAndEnds) {
  for (int rows : {0, 2}) {
    Rig rig;
    Form1& form = rig.Make();
    Fill(rig.list, rows, {});
    rig.settings.writes.clear();
    form.close();
    // The hook is removed on close even though no run installed it.
    EXPECT_EQ(rig.log, std::vector<std::string>{"remove"});
    ASSERT_EQ(rig.settings.writes.size(), 1u);
    EXPECT_EQ(rig.settings.writes[0].first, "Actions");
    EXPECT_EQ(rig.settings.writes[0].second, EncodeActions(rig.list.Rows()));
    EXPECT_FALSE(form.cSysTray1().InTray());
    EXPECT_TRUE(rig.ended);
  }
}

// A Splash folder holding one picture makes Load wait. A close during that wait still ends the
// program and removes the icon, but the list was never restored, and the stored Actions stay as
// they were rather than being overwritten by the empty list.
TEST(Form1Linux, ACloseWhileTheSplashShowsLeavesTheStoredListAlone) {
  Rig rig;
  const std::string stored = EncodeActions({{"1", "2", "3", "No Action"}});
  rig.settings.values["Actions"] = stored;
  QDir(rig.folder.path()).mkpath(QStringLiteral("Splash"));
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // The picture must be saved in a readable format for Load to find a splash to show.
  ASSERT_TRUE(picture.save(rig.folder.filePath(QStringLiteral("Splash/a.png"))));
  bool closedDuringSplash = false;
  // The splash's wait is where a close (logging off, a kill) can come in.
  rig.duringSplash = [&] {
    rig.form->close();
    closedDuringSplash = true;
  };
  rig.Make();
  EXPECT_TRUE(closedDuringSplash);
  EXPECT_TRUE(rig.ended);
  EXPECT_FALSE(rig.form->cSysTray1().InTray());
  EXPECT_EQ(rig.list.Count(), 0u);
  EXPECT_EQ(rig.settings.values["Actions"], stored);
}

TEST(Form1Linux, MinimisingHidesIntoTheTrayAndAReleaseOfEitherButtonRestores) {
  Rig rig;
  Form1& form = rig.Make();
  form.ShowForm();
  // Showing is asynchronous under a window manager, so the test polls until the window is visible.
  ASSERT_TRUE(PollFor([&] { return form.isVisible(); }));
  // A release of either the left or the right button brings the window back, each time in normal
  // state.
  for (std::int16_t button : {kLeftButton, kRightButton}) {
    form.Minimize();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.HiddenInTray());
    form.cSysTray1().RaiseMouseEvent({TrayMouseEvent::kMouseUp, button});
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.HiddenInTray());
    EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
  }
  // A press alone, or a release while shown, changes nothing.
  form.cSysTray1().RaiseMouseEvent({TrayMouseEvent::kMouseDown, kLeftButton});
  form.cSysTray1().RaiseMouseEvent({TrayMouseEvent::kMouseUp, kLeftButton});
  EXPECT_TRUE(form.isVisible());

  // Minimised by the window manager: hidden as well, and back in normal state.
  form.setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(PollFor([&] { return !form.isVisible(); }));
  EXPECT_TRUE(form.HiddenInTray());
  EXPECT_FALSE(form.windowState() & Qt::WindowMinimized);
  form.cSysTray1().RaiseMouseEvent({TrayMouseEvent::kMouseUp, kLeftButton});
  EXPECT_TRUE(form.isVisible());

  // Without a notification area the window only minimises, so it can come back.
  rig.tray = false;
  form.Minimize();
  EXPECT_FALSE(form.HiddenInTray());
  EXPECT_TRUE(form.windowState() & Qt::WindowMinimized);
}

// Replays the shared edit cases on a fresh rig each time, setting the selection through the view
// as a user would and clearing writes so that only the command's own writes count.
TEST(Form1Linux, EditCommandsGoThroughTheButtonsAndTheListViewAsTheHandlersSay) {
  for (const EditCase& c : EditCases()) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Form1& form = rig.Make();
    Fill(rig.list, c.state.rows, {});
    rig.SelectInView(c.state.selected);
    ASSERT_EQ(rig.list.Selected(), c.state.selected);
    form.SetXPositionCaption("N");
    rig.settings.writes.clear();
    // Add, Insert, Remove, Clear and Samples map to their push buttons; Delete and Insert are keys
    // sent to the list view.
    switch (c.command) {
      case EditCommand::kAdd: form.Button(Control::PushButton1)->click(); break;
      case EditCommand::kInsert: form.Button(Control::PushButton7)->click(); break;
      case EditCommand::kRemove: form.Button(Control::PushButton3)->click(); break;
      case EditCommand::kClear: form.Button(Control::PushButton4)->click(); break;
      case EditCommand::kDelete: rig.Key(form.ListView1(), Qt::Key_Delete); break;
      case EditCommand::kOtherKey: rig.Key(form.ListView1(), Qt::Key_Insert); break;
      case EditCommand::kSamples: form.Button(Control::PushButton6)->click(); break;
    }
    EXPECT_EQ(Describe(rig.list), c.rows);
    // After every command the view's selection and row count must mirror the list.
    EXPECT_EQ(rig.ViewSelection(), rig.list.Selected());
    EXPECT_EQ(form.ListView1()->model()->rowCount(), static_cast<int>(rig.list.Count()));
    if (c.report.empty()) {
      EXPECT_TRUE(rig.boxes.shown.empty());
    } else {
      ASSERT_EQ(rig.boxes.shown.size(), 1u);
      EXPECT_EQ(rig.boxes.shown[0].text, c.report);
    }
    // Edit commands store nothing; the list is written only when the form closes.
    EXPECT_TRUE(rig.settings.writes.empty());
  }
}

// The first Add comes before any capture, so it takes the labels' initial "0" and "0". Option3
// yields "Double Click" and Option2 "Single Click". The wait text "0,25" is copied as typed, comma
// included.
TEST(Form1Linux, AddTakesThePositionLabelsTheWaitFieldAndTheChosenKind) {
  Rig rig;
  Form1& form = rig.Make();
  form.Text1()->setText(QStringLiteral("0,25"));
  form.Option(Control::Option3)->setChecked(true);
  form.Button(Control::PushButton1)->click();
  rig.pointer = PointerPosition{-35, 1200};
  form.CaptureF6();
  form.Option(Control::Option2)->setChecked(true);
  form.Button(Control::PushButton1)->click();
  EXPECT_EQ(rig.list.Rows(),
            (std::vector<Action>{{"0", "0", "0,25", "Double Click"}, {"-35", "1200", "0,25", "Single Click"}}));
  EXPECT_EQ(Text(form.ListView1()->model()->index(1, 0).data().toString()), "-35");
  // The wait field stored every change.
  EXPECT_EQ(rig.settings.values["Wait"], "0,25");

  // PushButton2 shows the help text titled with the program name and without an icon.
  form.Button(Control::PushButton2)->click();
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text, HelpText());
  EXPECT_EQ(rig.boxes.shown[0].title, "Tarvelin");
  EXPECT_EQ(rig.boxes.shown[0].icon, MessageIcon::kNone);
}

// Each player row case is played as a one-row list. At the first wait or yield, the hook records
// whether the window is hidden in the tray with the Stop caption, then asks the run to stop. The
// expected log is install, the case's steps, then remove.
TEST(Form1Linux, TheStartButtonPlaysEachRowAsThePlayerSays) {
  const std::vector<std::string> start = {"install"};
  const std::vector<std::string> end = {"remove"};
  for (const RowCase& c : RowCases()) {
    SCOPED_TRACE(c.row.x + "|" + c.row.y + "|" + c.row.wait + "|" + c.row.kind);
    Rig rig;
    Form1& form = rig.Make();
    form.ShowForm();
    rig.list.Append(c.row);
    bool hiddenDuringRun = false;
    rig.onEvent = [&](const std::string& e) {
      if (e.starts_with("wait ") || e == "yield") {
        hiddenDuringRun = !form.isVisible() && form.HiddenInTray() &&
                          form.PushButton5Caption() == "Stop Running (Press Ctrl + Alt + S To Stop)";
        SharedPlaybackState().stopRequested = true;
      }
    };
    form.Button(Control::PushButton5)->click();
    std::vector<std::string> expected = start;
    expected.insert(expected.end(), c.pass.begin(), c.pass.end());
    expected.insert(expected.end(), end.begin(), end.end());
    EXPECT_EQ(rig.log, expected);
    EXPECT_TRUE(hiddenDuringRun);
    EXPECT_EQ(form.PushButton5Caption(), "Start Running (Press Ctrl + Alt + S To Stop)");
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.HiddenInTray());
    // One message box per failed step, each naming the error, the click handler and that step's
    // number.
    ASSERT_EQ(rig.boxes.shown.size(), c.failedSteps.size());
    for (std::size_t i = 0; i < c.failedSteps.size(); ++i) {
      EXPECT_EQ(rig.boxes.shown[i].text, ErrorReportText("Type mismatch", "PushButton5_Click", c.failedSteps[i]));
    }
  }
}

// The first row waits 10 seconds. During that wait a tray click shows the window and Stop is
// clicked, so the second row's move and click never appear: only yields and two hook removals
// follow the wait.
TEST(Form1Linux, AStopClickDuringAWaitEndsTheRunAfterThatWait) {
  Rig rig;
  Form1& form = rig.Make();
  form.ShowForm();
  rig.list.Append({{"1", "2", "10", "Single Click"}, {"3", "4", "1", "Single Click"}});
  rig.onEvent = [&](const std::string& e) {
    if (e == "wait 10") {
      form.cSysTray1().RaiseMouseEvent({TrayMouseEvent::kMouseUp, kLeftButton});
      EXPECT_TRUE(form.isVisible());  // shown while the run goes on
      form.Button(Control::PushButton5)->click();
    }
  };
  form.Button(Control::PushButton5)->click();
  EXPECT_EQ(rig.log, (std::vector<std::string>{"install", "move 1,2", "single", "wait 10", "yield", "yield", "remove",
                                               "remove"}));
  EXPECT_EQ(form.PushButton5Caption(), "Start Running (Press Ctrl + Alt + S To Stop)");

  // An empty list only says so.
  rig.list.Clear();
  rig.log.clear();
  form.Button(Control::PushButton5)->click();
  EXPECT_TRUE(rig.log.empty());
  ASSERT_EQ(rig.boxes.shown.size(), 1u);
  EXPECT_EQ(rig.boxes.shown[0].text, "No items in the list.");
}

// Binary mode keeps CR LF intact, so the saved bytes are compared exactly.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is flushed and closed at the end of the statement, before the form reads
// the file.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// For each shared load case, the bytes are written to disk, the dialog is scripted to return that
// path, and PushButton9 loads it; the rows must match and no box may appear.
TEST(Form1Linux, LoadingReadsFilesFromDiskAsTheyAreWritten) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.what);
    Rig rig;
    Form1& form = rig.Make();
    const std::string path = rig.folder.filePath(QStringLiteral("actions.txt")).toStdString();
    WriteAll(path, c.bytes);
    rig.dialog.choice = path;
    form.Button(Control::PushButton9)->click();
    EXPECT_EQ(rig.list.Rows(), c.rows);
    EXPECT_TRUE(rig.boxes.shown.empty());
  }
}

// The same path serves PushButton8's save and PushButton9's load.
TEST(Form1Linux, SavingWritesWindows1252WhereItFitsWithCrLfAndReadsBackBothEditions) {
  Rig rig;
  Form1& form = rig.Make();
  const std::string path = rig.folder.filePath(QStringLiteral("mine")).toStdString();
  rig.dialog.choice = path;
  const struct {
    std::vector<Action> rows;
    std::string bytes;
  } saves[] = {
      {{{"100", "200", "2", "Single Click"}, {"7", "8", "0.5", "Café"}},
       "100,200,2,Single Click\r\n7,8,0.5,Caf\xE9\r\n"},
      {{{"7", "8", "0.5", "Café"}, {"1", "2", "3", "→"}}, "7,8,0.5,Caf\xC3\xA9\r\n1,2,3,\xE2\x86\x92\r\n"},
  };
  // Each save is written, compared byte for byte, and then loaded back into an emptied list.
  for (const auto& save : saves) {
    rig.list.Clear();
    rig.list.Append(std::vector<Action>(save.rows));
    form.Button(Control::PushButton8)->click();
    EXPECT_EQ(ReadAll(path), save.bytes);
    rig.list.Clear();
    form.Button(Control::PushButton9)->click();
    EXPECT_EQ(rig.list.Rows(), save.rows);
  }
  // The Windows edition's file: Windows-1252 bytes.
  WriteAll(path, "1,2,3,Caf\xE9 \x80\r\n");
  rig.list.Clear();
  form.Button(Control::PushButton9)->click();
  EXPECT_EQ(rig.list.Rows(), (std::vector<Action>{{"1", "2", "3", "Café €"}}));
  EXPECT_TRUE(rig.boxes.shown.empty());

  // A path in a missing folder makes the load report the error with that handler name and the
  // number given.
  rig.dialog.choice = rig.folder.filePath(QStringLiteral("none/here.txt")).toStdString();
  form.Button(Control::PushButton9)->click();
  ASSERT_FALSE(rig.boxes.shown.empty());
  EXPECT_EQ(rig.boxes.shown[0].text, ErrorReportText("Path not found", "PushButton9_Click", 110));
}

// F6 captures from either the wait field or the list view, and Shift+F6 captures too. Once another
// window is active, F6 sent to that window or to the form's field leaves the labels unchanged.
TEST(Form1Linux, F6CapturesThePointerOnlyWhileTheWindowIsActive) {
  Rig rig;
  Form1& form = rig.Make();
  form.ShowForm();
  ASSERT_TRUE(PollFor([&] { return QApplication::activeWindow() == &form; }));
  for (QWidget* focus : {static_cast<QWidget*>(form.Text1()), static_cast<QWidget*>(form.ListView1())}) {
    focus->setFocus();
    rig.pointer = PointerPosition{-35, 1200};
    rig.Key(focus, Qt::Key_F6);
    EXPECT_EQ(Text(form.Label(Control::lblXPosition)->text()), "-35");
    EXPECT_EQ(Text(form.Label(Control::lblYPosition)->text()), "1200");
    rig.pointer = PointerPosition{100, 200};
    QKeyEvent shiftF6(QEvent::KeyPress, Qt::Key_F6, Qt::ShiftModifier);
    QCoreApplication::sendEvent(focus, &shiftF6);
    EXPECT_EQ(Text(form.Label(Control::lblXPosition)->text()), "100");
  }
  // A label grows with a longer number.
  rig.pointer = PointerPosition{-2147483647, 5};
  rig.Key(form.ListView1(), Qt::Key_F6);
  const QLabel* x = form.Label(Control::lblXPosition);
  EXPECT_GE(x->width(), x->fontMetrics().horizontalAdvance(x->text()));

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(PollFor([&] { return QApplication::activeWindow() == &other; }));
  rig.pointer = PointerPosition{1, 1};
  rig.Key(&other, Qt::Key_F6);
  rig.Key(form.Text1(), Qt::Key_F6);  // not active: nothing
  EXPECT_EQ(Text(form.Label(Control::lblXPosition)->text()), "-2147483647");
}

// Leaving the field with "" or "abc" shows a warning box and puts focus back with the text kept,
// while "-1.5" passes silently. Every text is stored as soon as it is set, valid or not.
TEST(Form1Linux, LeavingANonNumericWaitSaysSoAndPutsTheFocusBack) {
  Rig rig;
  Form1& form = rig.Make();
  form.ShowForm();
  ASSERT_TRUE(PollFor([&] { return QApplication::activeWindow() == &form; }));
  for (const char* text : {"", "abc", "-1.5"}) {
    SCOPED_TRACE(text);
    rig.boxes.shown.clear();
    form.Text1()->setFocus();
    form.Text1()->setText(QString::fromUtf8(text));
    EXPECT_EQ(rig.settings.values["Wait"], text);
    form.Button(Control::PushButton4)->setFocus(Qt::TabFocusReason);
    // Processed twice so that the focus change and anything it posts are handled before the
    // checks.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    if (std::string(text) == "-1.5") {
      EXPECT_TRUE(rig.boxes.shown.empty());
      continue;
    }
    ASSERT_EQ(rig.boxes.shown.size(), 1u);
    EXPECT_EQ(rig.boxes.shown[0].text, "Must be numeric entry.");
    EXPECT_EQ(rig.boxes.shown[0].icon, MessageIcon::kWarning);
    EXPECT_EQ(QApplication::focusWidget(), form.Text1());
    EXPECT_EQ(Text(form.Text1()->text()), text);
  }
}

// A move of the pointer over the middle of `widget`, delivered as Qt
// delivers the X server's: to the widget under the pointer, and on to its
// parents while they ignore it (a push button does).
Qt::CursorShape MoveOver(Form1& form, QWidget* widget, std::optional<QPoint> at = std::nullopt) {
  // Defaults to the widget's centre, and an explicit point is in widget coordinates. The result is
  // the form's pointer after the event, not the widget's own cursor.
  const QPoint local = at.value_or(widget->rect().center());
  QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &move);
  return form.Pointer().shape();
}

// A skin file at x/o.cjs in the program folder skins the window. The window loses its white
// background, options take the window's colour, buttons turn white, and with no hand file the
// buttons show the arrow.
TEST(Form1Linux, ASkinFileBesideTheProgramTurnsTheWindowButtonFace) {
  Rig rig;
  ASSERT_TRUE(QDir(rig.folder.path()).mkpath(QStringLiteral("x")));
  WriteAll(rig.folder.filePath(QStringLiteral("x/o.cjs")).toStdString(), "skin");
  Form1& form = rig.Make();
  EXPECT_TRUE(form.Skinned());
  EXPECT_NE(form.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(form.Option(Control::Option1)->palette().color(QPalette::Window), form.palette().color(QPalette::Window));
  EXPECT_EQ(form.Button(Control::PushButton1)->palette().color(QPalette::Button), QColor(Qt::white));
  // No hand pointer file: the arrow over the buttons too.
  EXPECT_FALSE(form.HasHandPointer());
  EXPECT_EQ(MoveOver(form, form.Button(Control::PushButton1)), Qt::ArrowCursor);
}

// A 16 x 16 cursor file with its hot spot at (3, 1): one 32-bit image.
std::string HandCursorFile() {
  // u16 and u32 append little-endian bytes, low byte first.
  std::string bytes;
  const auto u16 = [&](int v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>((v >> 8) & 0xFF); };
  const auto u32 = [&](int v) { u16(v & 0xFFFF), u16((v >> 16) & 0xFFFF); };
  // Image bytes: 40 for the bitmap header, 16 × 16 × 4 = 1024 for the pixels and 16 × 4 = 64 for
  // the mask, 1128 in all.
  const int image = 40 + 16 * 16 * 4 + 16 * 4;
  u16(0), u16(2), u16(1);                                          // a cursor file of one image
  bytes += '\x10', bytes += '\x10', bytes += '\0', bytes += '\0';  // 16 x 16
  // The offset 22 is the 6-byte file header plus the 16-byte entry written before it, so the image
  // follows directly.
  u16(3), u16(1), u32(image), u32(22);                             // hot spot, size, offset
  // The bitmap header gives a height of 32, twice the 16 rows, because a cursor image counts both
  // its colour rows and its mask rows.
  u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(16 * 16 * 4), u32(0), u32(0), u32(0), u32(0);
  for (int i = 0; i < 16 * 16; ++i) u32(static_cast<int>(0xFF0000FFu));  // opaque blue
  // Each mask row of 16 bits is padded to 4 bytes, giving 16 rows × 4 = 64 bytes.
  for (int i = 0; i < 16 * 4; ++i) bytes += '\0';                        // the AND mask: all shown
  return bytes;
}

// HAND-M.CUR beside the program gives the form a hand pointer. Buttons set it, the options and
// position labels reached from a button keep it, and other labels, the list view and the frames
// switch back to the arrow.
TEST(Form1Linux, ButtonsShowTheHandAndTheWindowTheArrowWhileOthersLeaveItAsItWas) {
  Rig rig;
  WriteAll(rig.folder.filePath(QStringLiteral("HAND-M.CUR")).toStdString(), HandCursorFile());
  Form1& form = rig.Make();
  ASSERT_TRUE(form.HasHandPointer());
  form.ShowForm();
  const auto enter = [&](QWidget* widget) { return MoveOver(form, widget); };
  // The pointer is the bitmap from the file, with the hot spot it declares.
  EXPECT_EQ(enter(form.Button(Control::PushButton5)), Qt::BitmapCursor);
  EXPECT_EQ(form.Pointer().hotSpot(), QPoint(3, 1));
  // Reached from a button, the options and the position labels keep the hand.
  EXPECT_EQ(enter(form.Option(Control::Option2)), Qt::BitmapCursor);
  EXPECT_EQ(enter(form.Label(Control::lblXPosition)), Qt::BitmapCursor);
  EXPECT_EQ(form.Text1()->cursor().shape(), Qt::BitmapCursor);  // one setting for every control
  // Each return to a button afterwards restores the hand, so every switch back to the arrow is
  // checked starting from the hand.
  EXPECT_EQ(enter(form.Label(Control::Label1)), Qt::ArrowCursor);
  EXPECT_EQ(enter(form.Button(Control::PushButton1)), Qt::BitmapCursor);
  EXPECT_EQ(enter(form.ListView1()->viewport()), Qt::ArrowCursor);
  EXPECT_EQ(enter(form.Button(Control::PushButton1)), Qt::BitmapCursor);
  EXPECT_EQ(enter(form.ControlWidget(Control::Frame3)), Qt::ArrowCursor);
  EXPECT_EQ(enter(form.Button(Control::PushButton1)), Qt::BitmapCursor);
  // Between the two columns of push buttons: the window's own background.
  EXPECT_EQ(MoveOver(form, &form, QPoint(form.Px(4020), form.Px(2360))), Qt::ArrowCursor);
}

}  // namespace
}  // namespace tarvelin
