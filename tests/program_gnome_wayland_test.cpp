// The real `tarvelin` driven from outside on GNOME, as a user does: the
// hands (tests/gnome_hands.py) move the pointer, click and type through
// Mutter's own remote desktop, answer GNOME's "Remote desktop" dialog, and
// read the windows as a screen reader does; a native window of our own
// (tests/gnome_click_target) writes down the clicks it gets; GNOME's
// settings and the program's settings file show what was stored. Runs
// under a private headless GNOME Shell (tools/gnome-exec, with
// TARVELIN_GNOME_UNSAFE=1 for the Shell's window list).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actions/settings_codec.h"
#include "base/form1_design.h"
#include "base/texts.h"
#include "helper_process_linux.h"
#include "linux/backend_choice.h"
#include "outside_support_linux.h"
#include "playback/player.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, by)) parts.push_back(part);
  return parts;
}

struct Window {
  long long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool focused = false;
  bool settled = false;  // drawn in its place: the Shell grows a new window into it
  long pid = 0;
  std::string app, title;
  std::string Text() const {
    return std::to_string(id) + " " + app + " '" + title + "' " + std::to_string(width) + "x" + std::to_string(height) +
           "+" + std::to_string(x) + "+" + std::to_string(y) + (focused ? " focused" : "") +
           (settled ? "" : " growing") + " pid " + std::to_string(pid);
  }
};

// The user: one pointer and one keyboard for the suite's life, and the eyes
// of a screen reader and of the Shell's window list (tests/gnome_hands.py).
class Hands : public HelperProcess {
 public:
  Hands() : HelperProcess("the hands") {}
  // Empty, or why there are no hands.
  std::string Start(const fs::path& log) {
    return HelperProcess::Start({"/usr/bin/python3", TARVELIN_GNOME_HANDS}, log, "ready");
  }
  void MoveTo(int x, int y) { Do("move " + std::to_string(x) + " " + std::to_string(y)); }
  void ClickAt(int x, int y) {
    MoveTo(x, y);
    Do("click");
  }
  void Key(const std::string& chord) { Do("key " + chord); }
  // Keys one after another at a person's pace: GTK's dialogs drop keys
  // that come faster than they handle focus moves.
  void Keys(const std::vector<std::string>& chords) {
    for (const std::string& chord : chords) {
      Key(chord);
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
  }

  std::vector<Window> Windows() {
    std::vector<Window> windows;
    for (const std::string& line : Do("windows")) {
      std::istringstream in(line);
      Window w;
      int focused = 0, settled = 0;
      in >> w.id >> w.x >> w.y >> w.width >> w.height >> focused >> settled >> w.pid >> w.app;
      in.get();
      std::getline(in, w.title);
      w.focused = focused != 0;
      w.settled = settled != 0;
      if (!in.fail() || in.eof()) windows.push_back(w);
    }
    return windows;
  }
  std::optional<Window> Titled(const std::string& title) {
    for (const Window& w : Windows()) {
      if (w.title == title) return w;
    }
    return std::nullopt;
  }
  std::string Describe() {
    std::string out = "windows:";
    for (const Window& w : Windows()) out += "\n  " + w.Text();
    return out;
  }
};

// GNOME's consent dialog, answered as a user would: "Remote desktop" up to
// GNOME 47, "Remote Desktop" with the switch at the top from GNOME 48.
constexpr char kConsentTitle[] = "Remote desktop";
constexpr char kConsentTitle48[] = "Remote Desktop";
// GNOME 43, with the keyboard: the focus starts on the monitor list; two
// Tabs reach the "Allow remote interaction" switch, two more the Share
// button.
const std::vector<std::string> kAllowByKeys = {"Tab", "Tab", "space", "Tab", "Tab", "Return"};
const std::vector<std::string> kShareWithoutInteractionByKeys = {"Tab", "Tab", "Tab", "Tab", "Return"};
// With the pointer: Cancel at the dialog's top left (Adwaita's header bar),
// on GNOME 48 Share at its top right.
constexpr int kCancelX = 48, kCancelY = 23;
constexpr int kShareFromRight = 45, kShareY = 23, kSwitchFromRight = 60, kSwitchY = 157;
// GNOME 48's question about new global shortcuts, "Add" at its top right.
constexpr char kShortcutsTitle[] = "Add Keyboard Shortcuts";
constexpr int kAddFromRight = 38;

// A window of our own, frameless, placed where the test says.
class Target {
 public:
  static constexpr int kWidth = 460, kHeight = 380;
  ~Target() { EndProcess(pid_); }
  bool Start(const fs::path& folder, Hands& hands, int x, int y) {
    log_ = folder / "target.log";
    pid_ = Spawn(
        {TARVELIN_GNOME_TARGET, log_.string(), std::to_string(kWidth), std::to_string(kHeight), "Tarvelin target"}, {},
        (folder / "target.err").string());
    std::optional<Window> window;
    if (!PollFor([&] { return (window = hands.Titled("Tarvelin target")).has_value(); })) return false;
    // Placed again until it stays: the Shell may still be placing it.
    return PollFor([&] {
      window = hands.Titled("Tarvelin target");
      if (window && window->x == x && window->y == y && window->settled) {
        window_ = *window;
        return true;
      }
      if (window) hands.Do("place " + std::to_string(window->id) + " " + std::to_string(x) + " " + std::to_string(y));
      return false;
    });
  }
  const Window& Place() const { return window_; }
  // The spots where the left button went down, in the window's own
  // coordinates, in order.
  std::vector<std::pair<int, int>> Downs() const {
    std::vector<std::pair<int, int>> downs;
    for (const std::string& line : Lines(ReadAll(log_))) {
      std::istringstream in(line);
      std::string word;
      int x = 0, y = 0;
      if (in >> word >> x >> y && word == "down") downs.emplace_back(x, y);
    }
    return downs;
  }
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const std::string& line : Lines(ReadAll(log_))) {
      if (line.rfind("key ", 0) == 0) keys.push_back(line.substr(4));
    }
    return keys;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  Window window_;
};

// One start of the program in the session's home, whose settings folders
// GNOME's own settings share.
class Program {
 public:
  Program(const fs::path& folder, Hands& hands) : folder_(folder), hands_(hands) {}
  ~Program() { EndProcess(pid_); }

  void Start() {
    log_ = folder_ / ("program-" + std::to_string(++starts_) + ".log");
    pid_ = Spawn({ProgramUnderTest()}, {{"LANG", "C.UTF-8"}}, log_.string());
  }
  pid_t Pid() const { return pid_; }
  std::vector<Window> Windows() {
    std::vector<Window> mine;
    for (const Window& w : hands_.Windows()) {
      if (w.pid == pid_) mine.push_back(w);
    }
    return mine;
  }
  // The main window: the boxes and the splash are smaller.
  std::optional<Window> MainWindow() {
    for (const Window& w : Windows()) {
      if (w.width >= Px(kClientWidthTwips) && w.height >= Px(kClientHeightTwips)) return w;
    }
    return std::nullopt;
  }
  std::optional<Window> Box() {
    for (const Window& w : Windows()) {
      if (w.width < Px(kClientWidthTwips) || w.height < Px(kClientHeightTwips)) return w;
    }
    return std::nullopt;
  }
  // Focused and in its place, as a user sees it before clicking into it.
  bool MainFocused() {
    const std::optional<Window> main = MainWindow();
    return main && main->focused && main->settled;
  }
  bool WaitForMainWindow() {
    return PollFor([&] { return MainFocused(); }, 60);
  }
  // Centre of a control in the layout: Qt draws the window's frame itself,
  // an even border with a title bar above.
  std::pair<int, int> At(Control control) {
    const Window window = MainWindow().value_or(Window{});
    const int border = (window.width - Px(kClientWidthTwips)) / 2;
    const int title = window.height - Px(kClientHeightTwips) - border;
    const ControlDesign& design = DesignOf(control);
    const TwipPoint origin = FrameOrigin(design.in);
    return {window.x + border + Px(origin.x + design.left + design.width / 2),
            window.y + title + Px(origin.y + design.top + design.height / 2)};
  }
  void Click(Control control) {
    const auto [x, y] = At(control);
    hands_.ClickAt(x, y);
  }
  // What a screen reader reads of the windows on the screen, ROLE<TAB>NAME<TAB>TEXT.
  std::vector<std::string> Texts() { return hands_.Do("texts " + std::to_string(pid_)); }
  bool Reads(const std::string& role, const std::string& name) {
    for (const std::string& line : Texts()) {
      const std::vector<std::string> parts = Split(line, '\t');
      // Newer AT-SPI (GNOME 48) calls a push button "button".
      const bool sameRole = parts.size() >= 2 && (parts[0] == role || (role == "push button" && parts[0] == "button"));
      if (sameRole && parts[1] == name) return true;
    }
    return false;
  }
  // Some item reads `words` in its name or text.
  bool Says(const std::string& words) {
    for (const std::string& line : Texts()) {
      if (line.find(words) != std::string::npos) return true;
    }
    return false;
  }
  // The position labels: the two number labels of the first frame.
  std::pair<std::string, std::string> PositionLabels() {
    std::vector<std::string> numbers;
    for (const std::string& line : Texts()) {
      const std::vector<std::string> parts = Split(line, '\t');
      if (parts.size() < 2 || parts[0] != "label" || parts[1].empty()) continue;
      if (parts[1].find_first_not_of("-0123456789") == std::string::npos) numbers.push_back(parts[1]);
    }
    if (numbers.size() < 2) return {};
    return {numbers[0], numbers[1]};
  }
  bool Running() { return Reads("push button", std::string(kStopRunningCaption)) || !MainWindow(); }
  // Dismisses the box on the screen with Return, as a user does.
  bool DismissBox() {
    if (!PollFor([&] {
          const std::optional<Window> box = Box();
          return box && box->focused && box->settled;
        })) {
      return false;
    }
    hands_.Key("Return");
    return PollFor([&] { return !Box().has_value(); });
  }
  void CloseBox() {
    if (const std::optional<Window> main = MainWindow()) hands_.Do("close " + std::to_string(main->id));
  }
  int Wait() {
    const int code = Reap(pid_);
    pid_ = -1;
    return code;
  }
  void Kill() {
    ::kill(pid_, SIGKILL);
    Reap(pid_);
    pid_ = -1;
  }
  // `tarvelin --stop` from a shell: its exit code.
  static int StopCommand() { return Shell(Quoted(ProgramUnderTest()) + " --stop"); }
  std::string Log() const { return ReadAll(log_); }

 private:
  fs::path folder_;
  Hands& hands_;
  fs::path log_;
  pid_t pid_ = -1;
  int starts_ = 0;
};

fs::path SettingsFile() { return fs::path(Env("XDG_CONFIG_HOME")) / "Brennick" / "Tarvelin.conf"; }

void WriteSettings(const std::string& text) {
  fs::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile()) << text;
}

std::string StoredActions() { return StoredActionsIn(SettingsFile()); }

const std::string kMediaKeys = "org.gnome.settings-daemon.plugins.media-keys";
const std::string kUserBinding = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";

std::string GSettings(const std::string& arguments) {
  std::string out = Capture("gsettings " + arguments);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}
std::string CustomShortcuts() { return GSettings("get " + kMediaKeys + " custom-keybindings"); }
std::string UserBinding(const std::string& key) {
  return GSettings("get " + kMediaKeys + ".custom-keybinding:" + kUserBinding + " " + key);
}
bool HasOurShortcuts() { return CustomShortcuts().find("tarvelin-stop") != std::string::npos; }

class ProgramGnomeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hands_ = new Hands;
    char pattern[] = "/tmp/tarvelin-gnome-test-XXXXXX";
    if (!mkdtemp(pattern)) return;
    suiteFolder_ = pattern;
    handsError_ = hands_->Start(suiteFolder_ / "hands.log");
    if (!handsError_.empty()) return;
    hands_->Do("overview");
    // The user's own shortcut, which the program must leave alone.
    Shell("gsettings set " + kMediaKeys + ".custom-keybinding:" + kUserBinding + " name 'Terminal'");
    Shell("gsettings set " + kMediaKeys + ".custom-keybinding:" + kUserBinding + " command 'true'");
    Shell("gsettings set " + kMediaKeys + ".custom-keybinding:" + kUserBinding + " binding '<Control><Alt>t'");
    Shell("gsettings set " + kMediaKeys + " custom-keybindings \"['" + kUserBinding + "']\"");
  }
  static void TearDownTestSuite() {
    delete hands_;
    hands_ = nullptr;
    if (!suiteFolder_.empty()) fs::remove_all(suiteFolder_);
  }
  void SetUp() override {
    ASSERT_TRUE(handsError_.empty()) << handsError_;
    ASSERT_EQ(Env("XDG_CURRENT_DESKTOP"), "GNOME") << "run under tools/gnome-exec";
    char pattern[] = "/tmp/tarvelin-gnome-case-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    fs::remove(SettingsFile());
  }
  void TearDown() override {
    if (HasFailure()) {
      std::printf("%s\n", hands_->Describe().c_str());
      hands_->Do("screenshot " + (suiteFolder_ / "failure.png").string());
    }
    // The user's shortcut is as it was, and none of the program's is left.
    EXPECT_EQ(CustomShortcuts(), "['" + kUserBinding + "']");
    EXPECT_EQ(UserBinding("binding"), "'<Control><Alt>t'");
    EXPECT_EQ(UserBinding("command"), "'true'");
    fs::remove_all(folder);
  }
  Hands& hands() { return *hands_; }
  bool Asking() { return hands().Titled(kConsentTitle) || hands().Titled(kConsentTitle48); }
  // Allows control of the pointer, or shares with it left off.
  void Answer(const Window& dialog, bool allow) {
    if (dialog.title != kConsentTitle48) {
      hands().Keys(allow ? kAllowByKeys : kShareWithoutInteractionByKeys);
    } else if (allow) {
      // The switch sits in the row under "Remember This Selection", which
      // the program's request to be remembered brings.
      hands().ClickAt(dialog.x + dialog.width - kSwitchFromRight, dialog.y + kSwitchY);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      hands().ClickAt(dialog.x + dialog.width - kShareFromRight, dialog.y + kShareY);
    } else {
      hands().ClickAt(dialog.x + dialog.width - kShareFromRight, dialog.y + kShareY);
    }
  }
  // GNOME 48's question about the stop key's shortcuts, answered with Add
  // when it comes (at the first run); whether it came. GNOME 43 has no
  // such question.
  bool AllowShortcuts() {
    // GNOME keeps the shortcuts it was told of under this schema; before 48
    // it has neither.
    if (Capture("gsettings list-schemas").find("org.gnome.settings-daemon.global-shortcuts") == std::string::npos) {
      return false;
    }
    std::optional<Window> dialog;
    if (!PollFor(
            [&] {
              dialog = hands().Titled(kShortcutsTitle);
              return dialog && dialog->focused && dialog->settled;
            },
            10)) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    hands().ClickAt(dialog->x + dialog->width - kAddFromRight, dialog->y + kShareY);
    return PollFor([&] { return !hands().Titled(kShortcutsTitle).has_value(); });
  }
  // Waits until the consent dialog has the focus, and a moment more, as a
  // person reads it before answering: keys typed into a GTK window that has
  // only just been given the focus can go nowhere.
  std::optional<Window> ConsentDialog() {
    std::optional<Window> dialog;
    if (PollFor([&] {
          dialog = hands().Titled(kConsentTitle);
          if (!dialog) dialog = hands().Titled(kConsentTitle48);
          return dialog && dialog->focused && dialog->settled;
        })) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return dialog;
  }

  fs::path folder;
  static inline Hands* hands_ = nullptr;
  static inline std::string handsError_;
  static inline fs::path suiteFolder_;
};

TEST_F(ProgramGnomeTest, AsksOnceCapturesAddsPlaysInRowOrderStopsOnCtrlSAndTheStopCommandAndStoresTheList) {
  Target target;
  ASSERT_TRUE(target.Start(folder, hands(), 700, 200)) << hands().Describe();
  WriteSettings("[General]\nShowAgain=1\nWait=1\n");
  Program program(folder, hands());
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << hands().Describe() << program.Log();
  // GNOME offers everything: no box at start.
  EXPECT_FALSE(program.Box().has_value());

  // F6 with the pointer over the target: GNOME asks first.
  const int ax = 700 + 60, ay = 200 + 50, bx = 700 + 400, by = 200 + 310;
  hands().MoveTo(ax, ay);
  hands().Key("F6");
  std::optional<Window> dialog = ConsentDialog();
  ASSERT_TRUE(dialog) << hands().Describe() << program.Log() << ::testing::PrintToString(program.Texts());
  EXPECT_EQ(dialog->app, "xdg-desktop-portal-gnome");
  Answer(*dialog, true);
  ASSERT_TRUE(PollFor([&] { return !Asking(); })) << hands().Describe();
  // The pointer may have gone to the dialog meanwhile: the program asks for
  // F6 again rather than guess.
  ASSERT_TRUE(PollFor([&] { return program.Box().has_value(); })) << hands().Describe();
  EXPECT_TRUE(program.Says(std::string(kPointAgain))) << ::testing::PrintToString(program.Texts());
  ASSERT_TRUE(program.DismissBox());
  ASSERT_TRUE(PollFor([&] { return program.MainFocused(); }));
  EXPECT_EQ(program.PositionLabels(), (std::pair<std::string, std::string>("0", "0")));

  // F6 for each spot, with the pointer outside the window; add each.
  hands().MoveTo(ax, ay);
  hands().Key("F6");
  ASSERT_TRUE(PollFor([&] {
    return program.PositionLabels() == std::pair<std::string, std::string>(std::to_string(ax), std::to_string(ay));
  })) << ::testing::PrintToString(program.PositionLabels());
  EXPECT_FALSE(Asking()) << "asked twice";
  EXPECT_TRUE(program.MainFocused()) << hands().Describe();
  program.Click(Control::Option2);
  program.Click(Control::Text1);
  hands().Key("ctrl+a");
  hands().Do("type 0.4");
  program.Click(Control::PushButton1);
  hands().MoveTo(bx, by);
  ASSERT_TRUE(PollFor([&] { return program.MainFocused(); }));
  hands().Key("F6");
  ASSERT_TRUE(PollFor([&] {
    return program.PositionLabels() == std::pair<std::string, std::string>(std::to_string(bx), std::to_string(by));
  })) << ::testing::PrintToString(program.PositionLabels());
  program.Click(Control::PushButton1);
  ASSERT_TRUE(PollFor([&] { return program.Reads("table cell", std::to_string(bx)); }));
  EXPECT_TRUE(target.Downs().empty()) << "nothing clicks before a run";

  // A run: no second question; the window goes; the target is clicked at
  // the captured spots in row order.
  program.Click(Control::PushButton5);
  // GNOME 48 asks once about the stop key's shortcuts, at the first run.
  const bool viaPortal = AllowShortcuts();
  bool askedAgain = false;
  ASSERT_TRUE(PollFor([&] {
    if (Asking()) askedAgain = true;
    return target.Downs().size() >= 4;
  })) << hands().Describe()
      << ::testing::PrintToString(target.Downs()) << program.Log();
  EXPECT_FALSE(askedAgain);
  // The stop key: the portal's shortcuts where GNOME has them (48), else
  // GNOME's custom shortcuts for the run's duration.
  EXPECT_EQ(HasOurShortcuts(), !viaPortal) << CustomShortcuts() << program.Log();
  // The Shell takes the window away in its own time.
  EXPECT_TRUE(PollFor([&] { return !program.MainWindow().has_value(); }, 5))
      << "the window is minimised during the run\n"
      << hands().Describe() << "\ndowns " << target.Downs().size();
  const std::vector<std::pair<int, int>> expected = {{60, 50}, {400, 310}, {60, 50}, {400, 310}};
  std::vector<std::pair<int, int>> first4 = target.Downs();
  first4.resize(4);
  EXPECT_EQ(first4, expected);

  // Ctrl+S typed into the target ends it: the window comes back with the
  // focus, nothing more is clicked, and the shortcuts go.
  hands().Key("ctrl+s");
  ASSERT_TRUE(PollFor([&] { return program.MainFocused(); })) << hands().Describe();
  EXPECT_TRUE(program.Reads("push button", std::string(kStartRunningCaption)));
  const std::size_t afterStop = target.Downs().size();
  EXPECT_FALSE(HasOurShortcuts()) << CustomShortcuts();
  // GNOME keeps the bound key from the focused program, which sees Ctrl
  // alone.
  for (const std::string& key : target.Keys()) EXPECT_TRUE(key != "s" && key != "\x13") << "the target got Ctrl+S";

  // A second run, stopped from a shell; still no second question, about
  // the pointer or the shortcuts.
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] {
    if (Asking() || hands().Titled(kShortcutsTitle)) askedAgain = true;
    return target.Downs().size() >= afterStop + 2;
  })) << hands().Describe();
  EXPECT_FALSE(askedAgain);
  EXPECT_EQ(Program::StopCommand(), 0);
  ASSERT_TRUE(PollFor([&] { return program.MainFocused(); })) << hands().Describe();
  const std::size_t afterSecondStop = target.Downs().size();
  EXPECT_EQ(Program::StopCommand(), 1) << "no run to stop";
  // Nothing is clicked once the run has ended (its rows wait 0.4 s).
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_EQ(target.Downs().size(), afterSecondStop);
  // Each run begins at row 1.
  const std::vector<std::pair<int, int>> all = target.Downs();
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i], expected[(i < afterStop ? i : i - afterStop) % 2]) << "click " << i;
  }

  // Outside a run Ctrl+S is the focused program's again.
  hands().ClickAt(700 + 230, 200 + 20);
  ASSERT_TRUE(PollFor([&] { return !program.MainFocused(); }));
  hands().Key("ctrl+s");
  EXPECT_TRUE(PollFor([&] {
    for (const std::string& key : target.Keys()) {
      if (key == "\x13" || key == "s") return true;
    }
    return false;
  })) << ::testing::PrintToString(target.Keys());

  // Closing stores the list.
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_EQ(StoredActions(), EncodeActions({{std::to_string(ax), std::to_string(ay), "0.4", "Single Click"},
                                            {std::to_string(bx), std::to_string(by), "0.4", "Single Click"}}));
}

TEST_F(ProgramGnomeTest, RefusedConsentOrInteractionLeftOffStartsNoRunAndClicksNothing) {
  Target target;
  ASSERT_TRUE(target.Start(folder, hands(), 700, 200)) << hands().Describe();
  const std::string actions = EncodeActions({{"800", "300", "0.2", "Single Click"}});
  WriteSettings("[General]\nShowAgain=1\nWait=1\nActions=" + actions + "\n");
  Program program(folder, hands());
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << hands().Describe() << program.Log();

  struct Case {
    const char* how;
    std::function<void(const Window& dialog)> answer;
    const char* says;
  } cases[] = {
      {"Cancel clicked", [&](const Window& dialog) { hands().ClickAt(dialog.x + kCancelX, dialog.y + kCancelY); },
       "was cancelled"},
      {"the dialog closed with Escape", [&](const Window&) { hands().Key("Escape"); }, "was cancelled"},
      {"Share with \"Allow remote interaction\" left off", [&](const Window& dialog) { Answer(dialog, false); },
       "was left off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(PollFor([&] { return program.MainFocused(); })) << hands().Describe();
    program.Click(Control::PushButton5);
    const std::optional<Window> dialog = ConsentDialog();
    ASSERT_TRUE(dialog) << hands().Describe() << program.Log() << ::testing::PrintToString(program.Texts());
    c.answer(*dialog);
    ASSERT_TRUE(PollFor([&] { return program.Box().has_value(); })) << hands().Describe();
    EXPECT_TRUE(program.Says(c.says)) << ::testing::PrintToString(program.Texts());
    EXPECT_TRUE(program.Says("Allow remote interaction") || program.Says("Allow Remote Interaction"));
    // No run: the window stays, the caption is Start's, no shortcut.
    EXPECT_TRUE(program.MainWindow().has_value());
    EXPECT_TRUE(program.Reads("push button", std::string(kStartRunningCaption)));
    EXPECT_FALSE(HasOurShortcuts());
    ASSERT_TRUE(program.DismissBox());
  }
  EXPECT_TRUE(target.Downs().empty()) << "clicked without consent";
  EXPECT_EQ(Program::StopCommand(), 1);
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0);
  EXPECT_EQ(StoredActions(), actions);
}

TEST_F(ProgramGnomeTest, ShortcutsOfAProgramKilledDuringARunGoAtTheNextStart) {
  WriteSettings("[General]\nShowAgain=1\nWait=1\nActions=" + EncodeActions({{"900", "700", "5", "No Action"}}) + "\n");
  Program program(folder, hands());
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << hands().Describe() << program.Log();
  program.Click(Control::PushButton5);
  const std::optional<Window> dialog = ConsentDialog();
  ASSERT_TRUE(dialog) << hands().Describe() << program.Log() << ::testing::PrintToString(program.Texts());
  Answer(*dialog, true);
  // GNOME 48 binds the portal's shortcuts instead, whose session ends with
  // the program: nothing can be left behind there.
  if (AllowShortcuts() || !PollFor([&] { return HasOurShortcuts(); }, 5)) {
    GTEST_SKIP() << "the stop key is the GlobalShortcuts portal's here";
  }
  program.Kill();
  EXPECT_TRUE(HasOurShortcuts()) << "nothing took them away";

  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << hands().Describe() << program.Log();
  EXPECT_TRUE(PollFor([&] { return !HasOurShortcuts(); })) << CustomShortcuts();
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0);
}

}  // namespace
}  // namespace tarvelin
