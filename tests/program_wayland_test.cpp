// The real `tarvelin` driven from outside on Wayland, as a user does: a
// pointer and a keyboard of the test's own (tests/wayland_input_device)
// click its buttons and type into it, a native window of our own
// (tests/wayland_click_target) logs the clicks it gets, the compositor says
// where the windows are, and the settings file shows what the program
// stored. Runs under a private headless sway or KWin with a tray host
// (tools/wayland-exec sway|kwin).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "actions/settings_codec.h"
#include "base/form1_design.h"
#include "helper_process_linux.h"
#include "outside_support_linux.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

bool OnSway() { return Env("TARVELIN_WAYLAND_COMPOSITOR") == "sway"; }
bool OnKwin() { return Env("TARVELIN_WAYLAND_COMPOSITOR") == "kwin"; }
// labwc: no IPC and no way for a client to learn where windows are or which
// process owns one. Its rules (tools/wayland-env) place the windows, the
// toplevel list says which there are, and the sizes are the ones the windows
// ask for; a rule that failed to place one shows as clicks that miss.
bool OnLabwc() { return Env("TARVELIN_WAYLAND_COMPOSITOR") == "labwc"; }
constexpr const char* kProgramAppId = "app.tarvelin.tarvelin";

// The user's hands: one pointer and one keyboard for the test's life
// (tests/wayland_input_device), made before the program starts.
class Hands : public HelperProcess {
 public:
  Hands() : HelperProcess("the device") {}
  // Empty, or why there are no hands.
  std::string Start(const fs::path& log) { return HelperProcess::Start({TARVELIN_WAYLAND_DEVICE}, log, "ready "); }
  void MoveTo(int x, int y) { Do("move " + std::to_string(x) + " " + std::to_string(y)); }
  void ClickAt(int x, int y, int count = 1) {
    MoveTo(x, y);
    Do("click " + std::to_string(count));
  }
  void Key(const std::string& chord) { Do("key " + chord); }
};

struct Window {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
  bool focused = false;
  long pid = 0;
  std::string appId, title;
  std::string Text() const {
    return id + " " + appId + " '" + title + "' " + std::to_string(width) + "x" + std::to_string(height) + "+" +
           std::to_string(x) + "+" + std::to_string(y) + (focused ? " focused" : "") + " pid " + std::to_string(pid);
  }
};

// The compositor as a user sees it: which windows are where, which has the
// focus, and its own ways to focus and close one (sway's commands; on KWin
// the window list a taskbar uses).
class Desktop {
 public:
  explicit Desktop(Hands& hands) : hands_(hands) {}
  std::vector<Window> Windows() const {
    std::vector<Window> windows;
    if (OnSway()) {
      const std::string tree = Capture(
          "swaymsg -t get_tree -r | jq -r '.. | objects | select(.type == \"con\" or .type == \"floating_con\") | "
          "select(.app_id != null) | [.id, .rect.x, .rect.y, .rect.width, .rect.height, .focused, .pid, .app_id, "
          ".name] | @tsv'");
      for (const std::string& line : Lines(tree)) {
        std::istringstream in(line);
        Window w;
        std::string focused;
        in >> w.id >> w.x >> w.y >> w.width >> w.height >> focused >> w.pid >> w.appId;
        in.get();
        std::getline(in, w.title);
        w.focused = focused == "true";
        if (in || in.eof()) windows.push_back(w);
      }
    } else {
      for (const std::string& line : hands_.Do("windows")) {
        std::istringstream in(line);
        Window w;
        std::string word;
        unsigned state = 0;
        in >> word >> w.id >> w.x >> w.y >> w.width >> w.height >> state >> w.pid >> w.appId;
        in.get();
        std::getline(in, w.title);
        w.focused = (state & 1) != 0;
        if ((state & 2) == 0) windows.push_back(w);  // a minimised one is not on the screen
      }
      if (OnLabwc()) AssumeSizes(windows);
    }
    return windows;
  }
  void Focus(const Window& w) {
    if (OnSway()) {
      Shell("swaymsg '[con_id=" + w.id + "] focus'");
    } else {
      hands_.Do("activate " + w.id);
    }
  }
  void Close(const Window& w) {
    if (OnSway()) {
      Shell("swaymsg '[con_id=" + w.id + "] kill'");
    } else {
      hands_.Do("close " + w.id);
    }
  }
  bool IsFocused(const std::string& appId) const {
    for (const Window& w : Windows()) {
      if (w.appId == appId && w.focused) return true;
    }
    return false;
  }
  // labwc: the sizes of the placed windows as they ask for them, the
  // target's or the main window's client area. The program's first window is
  // its main window; one that came after it is a box, which no rule places.
  static void AssumeSizes(std::vector<Window>& windows);
  std::string Describe() const {
    std::string out = "windows:";
    for (const Window& w : Windows()) out += "\n  " + w.Text();
    out += "\ntray items: " + ReadAll(Env("TARVELIN_WAYLAND_TRAY_ITEMS"));
    return out;
  }

 private:
  Hands& hands_;
};

// sway's IPC, to see which binding a key ran: the user's own (the rig's
// sway configuration binds Alt+Ctrl+s to "nop tarvelin-test-user-binding")
// or another.
class SwayBindings {
 public:
  ~SwayBindings() {
    if (fd_ >= 0) close(fd_);
  }
  bool Subscribe() {
    const std::string path = Env("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return false;
    Send(kSubscribe, "[\"binding\"]");
    std::uint32_t type = 0;
    std::string payload;
    return Read(type, payload, 5) && type == kSubscribe && payload.find("true") != std::string::npos;
  }
  // Forgets the events so far.
  void Drain() {
    std::uint32_t type;
    std::string payload;
    while (Read(type, payload, 0)) {
    }
  }
  // The command of the next binding run within `seconds`; empty if none.
  std::string NextCommand(double seconds) {
    std::uint32_t type = 0;
    std::string payload;
    while (Read(type, payload, seconds)) {
      if (type != kBindingEvent) continue;
      const std::string key = "\"command\": \"";
      std::size_t at = payload.find(key);
      std::size_t skip = key.size();
      if (at == std::string::npos) {
        at = payload.find("\"command\":\"");
        skip = key.size() - 1;
      }
      if (at == std::string::npos) continue;
      const std::size_t start = at + skip;
      return payload.substr(start, payload.find('"', start) - start);
    }
    return {};
  }

 private:
  static constexpr std::uint32_t kSubscribe = 2, kBindingEvent = 0x80000005;
  void Send(std::uint32_t type, const std::string& payload) {
    std::string message = "i3-ipc";
    const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message += payload;
    [[maybe_unused]] const ssize_t sent = write(fd_, message.data(), message.size());
  }
  bool ReadExactly(char* out, std::size_t size, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::size_t got = 0;
    while (got < size) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) return false;
      const ssize_t n = read(fd_, out + got, size - got);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool Read(std::uint32_t& type, std::string& payload, double seconds) {
    char header[14];
    if (!ReadExactly(header, sizeof header, seconds)) return false;
    std::uint32_t fields[2];
    std::memcpy(fields, header + 6, sizeof fields);
    payload.assign(fields[0], '\0');
    type = fields[1];
    return ReadExactly(payload.data(), payload.size(), 5);
  }
  int fd_ = -1;
};

// A native window of our own at the place the compositor gives app id
// "tarvelin-target" (900,100 on both), 600 x 300: it reaches over the edge
// between the two outputs at x 1280.
class Target {
 public:
  static constexpr int kX = 900, kY = 100, kWidth = 600, kHeight = 300;
  ~Target() { EndProcess(pid_); }
  bool Start(const fs::path& folder, const Desktop& desktop) {
    log_ = folder / "target.log";
    pid_ = Spawn(
        {TARVELIN_WAYLAND_TARGET, log_.string(), "tarvelin-target", std::to_string(kWidth), std::to_string(kHeight)},
        {}, (folder / "target.err").string());
    return PollFor([&] {
      for (const Window& w : desktop.Windows()) {
        if (w.appId == "tarvelin-target" && w.x == kX && w.y == kY && w.width == kWidth) return true;
      }
      return false;
    });
  }
  std::vector<std::string> LinesFrom(std::size_t first, const std::string& prefix) const {
    std::vector<std::string> out;
    const std::vector<std::string> all = Lines(ReadAll(log_));
    for (std::size_t i = first; i < all.size(); ++i) {
      if (all[i].rfind(prefix, 0) == 0) out.push_back(all[i]);
    }
    return out;
  }
  std::vector<std::string> Presses() const { return LinesFrom(0, "press "); }
  std::size_t Size() const { return Lines(ReadAll(log_)).size(); }
  // Whether `line` came after log line `first`, followed later by `then`.
  bool Saw(std::size_t first, const std::string& line, const std::string& then = {}) const {
    const std::vector<std::string> all = Lines(ReadAll(log_));
    std::size_t i = first;
    while (i < all.size() && all[i] != line) ++i;
    if (i == all.size()) return false;
    if (then.empty()) return true;
    while (i < all.size() && all[i] != then) ++i;
    return i < all.size();
  }
  // Whether the presses stopped coming: none for `quiet` seconds (longer
  // than the waits of a run), before the deadline.
  bool Quiet(double quiet, double seconds = 30.0) const {
    std::size_t count = Presses().size();
    auto since = std::chrono::steady_clock::now();
    return PollFor(
        [&] {
          const std::size_t now = Presses().size();
          if (now != count) {
            count = now;
            since = std::chrono::steady_clock::now();
          }
          return std::chrono::steady_clock::now() - since >= std::chrono::duration<double>(quiet);
        },
        seconds);
  }
  bool HasFocus() const {
    const std::vector<std::string> focus = LinesFrom(0, "focus ");
    return !focus.empty() && focus.back() == "focus 1";
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

void Desktop::AssumeSizes(std::vector<Window>& windows) {
  bool mainSeen = false;
  for (Window& w : windows) {  // in the order the compositor listed them
    if (w.x < 0) continue;
    if (w.appId == "tarvelin-target") {
      w.width = Target::kWidth;
      w.height = Target::kHeight;
    } else if (w.appId == kProgramAppId && !mainSeen) {
      mainSeen = true;
      w.width = Px(kClientWidthTwips);
      w.height = Px(kClientHeightTwips);
    } else if (w.appId == kProgramAppId) {
      w.x = w.y = -1;
    }
  }
}

// One run of the program with a home of its own, so its settings land in a
// temporary folder.
class Program {
 public:
  Program(const fs::path& home, Desktop& desktop, Hands& hands) : home_(home), desktop_(desktop), hands_(hands) {}
  ~Program() { EndProcess(pid_); }

  void Start(const std::string& executable = ProgramUnderTest()) {
    log_ = home_ / ("program-" + std::to_string(++starts_) + ".log");
    pid_ = Spawn({executable},
                 {{"HOME", home_.string()},
                  {"XDG_CONFIG_HOME", (home_ / "config").string()},
                  {"QT_QPA_PLATFORMTHEME", ""},
                  {"LANG", "C.UTF-8"}},
                 log_.string());
  }
  std::vector<Window> Windows() const {
    std::vector<Window> mine;
    for (const Window& w : desktop_.Windows()) {
      if (OnLabwc() ? w.appId == kProgramAppId : w.pid == pid_) mine.push_back(w);
    }
    return mine;
  }
  // The main window (the splash and the boxes are smaller).
  std::optional<Window> MainWindow() const {
    for (const Window& w : Windows()) {
      if (w.width >= Px(kClientWidthTwips) - 2 && w.height >= Px(kClientHeightTwips) - 2) return w;
    }
    return std::nullopt;
  }
  bool Shown() const { return MainWindow().has_value(); }
  bool WaitForMainWindow(double seconds = 60.0) const {
    return PollFor([&] { return Shown(); }, seconds);
  }
  // Centre of a control, in the layout's coordinates.
  std::pair<int, int> At(Control control) const {
    const Window window = MainWindow().value_or(Window{});
    const ControlDesign& design = DesignOf(control);
    const TwipPoint origin = FrameOrigin(design.in);
    return {window.x + Px(origin.x + design.left + design.width / 2),
            window.y + Px(origin.y + design.top + design.height / 2)};
  }
  void Click(Control control) {
    const auto [x, y] = At(control);
    hands_.ClickAt(x, y);
  }
  // Gives the main window the focus as the user's own desktop would.
  bool Focus() {
    const std::optional<Window> main = MainWindow();
    if (!main) return false;
    if (!main->focused) desktop_.Focus(*main);
    return PollFor([&] {
      const std::optional<Window> now = MainWindow();
      return now && now->focused;
    });
  }
  void CloseBox() {
    if (const std::optional<Window> main = MainWindow()) desktop_.Close(*main);
  }
  // `tarvelin --stop` from a shell: its exit code.
  static int StopCommand() { return Shell(Quoted(ProgramUnderTest()) + " --stop"); }
  pid_t Pid() const { return pid_; }
  int Wait() {
    const int code = Reap(pid_);
    pid_ = -1;
    return code;
  }
  fs::path SettingsFile() const { return home_ / "config" / "Brennick" / "Tarvelin.conf"; }
  std::string StoredActions() const { return StoredActionsIn(SettingsFile()); }
  std::string Describe() const {
    return desktop_.Describe() + "\nthe program (pid " + std::to_string(pid_) + ") said:\n" + ReadAll(log_);
  }

 private:
  fs::path home_, log_;
  Desktop& desktop_;
  Hands& hands_;
  pid_t pid_ = -1;
  int starts_ = 0;
};

class ProgramWaylandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Env("WAYLAND_DISPLAY").empty()) << "run under tools/wayland-exec sway|kwin|labwc";
    ASSERT_TRUE(OnSway() || OnKwin() || OnLabwc());
    char pattern[] = "/tmp/tarvelin-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    fs::create_directories(home / "config" / "Brennick");
    const std::string why = hands.Start(home / "device.log");
    ASSERT_EQ(why, "") << ReadAll(home / "device.log");
  }
  void TearDown() override {
    if (HasFailure()) std::printf("%s\n", desktop.Describe().c_str());
    fs::remove_all(home);
  }
  void WriteSettings(const std::string& text) { std::ofstream(home / "config" / "Brennick" / "Tarvelin.conf") << text; }

  // The tray item the program registered with the tray host, as "SERVICE PATH".
  std::string TrayItemOf(pid_t pid) const {
    for (const std::string& item : Lines(ReadAll(Env("TARVELIN_WAYLAND_TRAY_ITEMS")))) {
      const std::string service = item.substr(0, item.find(' '));
      const std::string owner = Capture(
          "dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
          "org.freedesktop.DBus.GetConnectionUnixProcessID string:" +
          Quoted(service));
      if (owner.find("uint32 " + std::to_string(pid)) != std::string::npos) return item;
    }
    return {};
  }
  // What the tray host does when the user clicks the icon (Activate) or
  // right-clicks it (ContextMenu).
  static int ClickTrayItem(const std::string& item, const std::string& method) {
    const std::string service = item.substr(0, item.find(' ')), path = item.substr(item.find(' ') + 1);
    return Shell("dbus-send --session --print-reply --dest=" + Quoted(service) + " " + Quoted(path) +
                 " org.kde.StatusNotifierItem." + method + " int32:0 int32:0");
  }

  fs::path home;
  Hands hands;
  Desktop desktop{hands};
};

TEST_F(ProgramWaylandTest, TheTestsOwnDevicesReachANativeWindow) {
  // Checks the rig, so that a failure below is the program's: our pointer
  // clicks our window at the spot meant, on either output, and our keyboard
  // types into it.
  Target target;
  ASSERT_TRUE(target.Start(home, desktop)) << desktop.Describe();
  hands.ClickAt(Target::kX + 50, Target::kY + 50);
  hands.ClickAt(1400, 250, 2);  // right of the outputs' edge at 1280
  ASSERT_TRUE(PollFor([&] { return target.Presses().size() >= 3; })) << ReadAll(home / "target.log");
  EXPECT_EQ(target.Presses(), (std::vector<std::string>{"press 50 50", "press 500 150", "press 500 150"}));
  ASSERT_TRUE(PollFor([&] { return target.HasFocus(); })) << desktop.Describe();
  const std::size_t before = target.Size();
  hands.Key("F6");
  hands.Key("ctrl+x");
  EXPECT_TRUE(PollFor([&] { return target.Saw(before, "key F6 -", "key X ctrl"); })) << ReadAll(home / "target.log");
}

TEST_F(ProgramWaylandTest, CapturesAddsInsertsPlaysInRowOrderAndStopsOnCtrlSAndOnTarvelinStop) {
  Target target;
  ASSERT_TRUE(target.Start(home, desktop)) << desktop.Describe();
  WriteSettings("[General]\nShowAgain=1\nWait=1\n");
  Program program(home, desktop, hands);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  if (OnLabwc()) {
    // labwc lets no program watch for a key: one box at start says so, and
    // goes with Return.
    ASSERT_TRUE(PollFor([&] { return program.Windows().size() == 2; })) << program.Describe();
    ASSERT_TRUE(PollFor([&] {
      for (const Window& w : program.Windows()) {
        if (w.focused && w.x < 0) return true;
      }
      return false;
    })) << program.Describe();
    // The box may take the keyboard a moment after labwc shows it active.
    for (int i = 0; i < 5 && program.Windows().size() > 1; ++i) {
      hands.Key("Return");
      PollFor([&] { return program.Windows().size() == 1; }, 2.0);
    }
  }
  // Where the program has what it needs, it says nothing at start.
  PollFor([&] { return program.Windows().size() != 1; }, 3.0);
  EXPECT_EQ(program.Windows().size(), 1u) << program.Describe();
  EXPECT_EQ(Program::StopCommand(), 1);  // no run yet

  // Choose the kind (the click makes the window active), point outside the
  // window, F6, add. For F6 the program maps a surface over the outputs for
  // an instant: the target loses the pointer and gets it back.
  const auto capture = [&](int x, int y, Control kind) {
    program.Click(kind);
    ASSERT_TRUE(program.Focus()) << program.Describe();
    hands.MoveTo(x, y);
    const std::size_t before = target.Size();
    hands.Key("F6");
    PollFor([&] { return target.Saw(before, "leave", "enter"); }, 5.0);
    // The program handles its events in turn, and reads the pointer when it
    // comes to F6: the pointer stays until it has, as a person's does. It has
    // once it answers another program (no run: 1). The target's lines alone
    // do not say so: the ones of the move may still be on their way.
    EXPECT_EQ(Program::StopCommand(), 1);
  };
  capture(950, 150, Control::Option2);
  program.Click(Control::PushButton1);
  capture(1400, 250, Control::Option3);  // on the second output
  program.Click(Control::PushButton1);
  capture(1000, 200, Control::Option2);
  // The list's blank part takes the focus; Home and Down select row 2.
  const auto [listX, listY] = program.At(Control::ListView1);
  hands.ClickAt(listX, listY + Px(1000));
  hands.Key("Home");
  hands.Key("Down");
  program.Click(Control::PushButton7);

  // Start: the window goes into the tray and the target gets the clicks, in
  // row order, at the spots captured (in the target's own coordinates).
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] { return !program.Shown(); })) << program.Describe();
  ASSERT_TRUE(PollFor([&] { return target.Presses().size() >= 8; }, 60)) << ReadAll(home / "target.log");
  const std::vector<std::string> cycle = {"press 50 50", "press 100 100", "press 500 150", "press 500 150"};
  const std::vector<std::string> presses = target.Presses();
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(presses[i], cycle[i % 4]) << i;

  if (OnLabwc()) {
    // No key stops it there: the stop command does (README: a key binding
    // of labwc's own runs it).
    EXPECT_EQ(Program::StopCommand(), 0);
    ASSERT_TRUE(PollFor([&] { return program.Shown(); })) << program.Describe();
  } else {
    // Ctrl+S typed into the target ends the run.
    const Window targetWindow = [&] {
      for (const Window& w : desktop.Windows()) {
        if (w.appId == "tarvelin-target") return w;
      }
      return Window{};
    }();
    desktop.Focus(targetWindow);
    ASSERT_TRUE(PollFor([&] { return desktop.IsFocused("tarvelin-target") && target.HasFocus(); }))
        << desktop.Describe();
    const std::size_t beforeKeys = target.Size();
    hands.Key("ctrl+s");
    ASSERT_TRUE(PollFor([&] { return program.Shown(); })) << program.Describe();
    EXPECT_TRUE(target.Saw(beforeKeys, "key Control ctrl")) << "the keys went elsewhere";
  }
  const std::size_t clicksAtStop = target.Presses().size();
  EXPECT_TRUE(PollFor([] { return Program::StopCommand() == 1; }, 10));  // stopped already

  // A second run, stopped from a shell.
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] { return !program.Shown(); })) << program.Describe();
  ASSERT_TRUE(PollFor([&] { return target.Presses().size() >= clicksAtStop + 4; }, 60));
  EXPECT_EQ(Program::StopCommand(), 0);
  ASSERT_TRUE(PollFor([&] { return program.Shown(); })) << program.Describe();
  const std::size_t clicksAtSecondStop = target.Presses().size();
  EXPECT_TRUE(PollFor([] { return Program::StopCommand() == 1; }, 10));

  // Close: the list is stored, in row order, and comes back at the next start.
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0) << program.Describe();
  EXPECT_EQ(Program::StopCommand(), 2);  // no instance
  const std::string expected = EncodeActions({{"950", "150", "1", "Single Click"},
                                              {"1000", "200", "1", "Single Click"},
                                              {"1400", "250", "1", "Double Click"}});
  EXPECT_EQ(program.StoredActions(), expected);
  EXPECT_LE(target.Presses().size(), clicksAtSecondStop + 2);  // nothing more after the stop's pass

  Program again(home, desktop, hands);
  again.Start();
  ASSERT_TRUE(again.WaitForMainWindow()) << again.Describe();
  fs::remove(again.SettingsFile());
  ::kill(again.Pid(), SIGTERM);  // as at logging off: the same close steps
  EXPECT_EQ(again.Wait(), 0);
  EXPECT_EQ(again.StoredActions(), expected);
}

TEST_F(ProgramWaylandTest, TheTrayIconBringsTheWindowBackDuringARunAndCtrlAltSStopsIt) {
  if (OnLabwc()) GTEST_SKIP() << "no stop key on labwc";
  Target target;
  ASSERT_TRUE(target.Start(home, desktop)) << desktop.Describe();
  WriteSettings("[General]\nShowAgain=1\nActions=" +
                EncodeActions({{"950", "150", "1", "Single Click"}, {"1000", "200", "1", "Single Click"}}) + "\n");
  Program program(home, desktop, hands);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  std::string item;
  ASSERT_TRUE(PollFor([&] { return !(item = TrayItemOf(program.Pid())).empty(); })) << program.Describe();
  // A click on the icon (Activate), then a right click (ContextMenu); each
  // run ended another way.
  for (const auto& [method, stop] :
       {std::pair{"Activate", "tarvelin --stop"}, std::pair{"ContextMenu", "ctrl+alt+s"}}) {
    SCOPED_TRACE(method);
    program.Click(Control::PushButton5);  // Start
    ASSERT_TRUE(PollFor([&] { return !program.Shown(); })) << program.Describe();
    ASSERT_EQ(ClickTrayItem(item, method), 0);
    ASSERT_TRUE(PollFor([&] { return program.Shown(); })) << program.Describe();
    // Shown while the run goes on.
    const std::size_t presses = target.Presses().size();
    EXPECT_TRUE(PollFor([&] { return target.Presses().size() > presses; })) << "the run ended with the tray click";
    if (std::string(stop) == "tarvelin --stop") {
      EXPECT_EQ(Program::StopCommand(), 0);
    } else {
      hands.Key(stop);
    }
    // Over: no more clicks, and nothing left for `tarvelin --stop` to stop.
    EXPECT_TRUE(target.Quiet(2.5)) << stop;
    ASSERT_EQ(Program::StopCommand(), 1) << stop;
  }
  const pid_t pid = program.Pid();
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0) << program.Describe();
  EXPECT_TRUE(PollFor([&] { return TrayItemOf(pid).empty(); }));
}

TEST_F(ProgramWaylandTest, OnSwayTheUsersOwnBindingOfAStopKeyIsBackAfterARun) {
  if (!OnSway()) GTEST_SKIP() << "sway's key bindings";
  Target target;
  ASSERT_TRUE(target.Start(home, desktop)) << desktop.Describe();
  WriteSettings("[General]\nShowAgain=1\nActions=" + EncodeActions({{"950", "150", "1", "Single Click"}}) + "\n");
  Program program(home, desktop, hands);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  SwayBindings bindings;
  ASSERT_TRUE(bindings.Subscribe());
  hands.Key("ctrl+alt+s");
  EXPECT_EQ(bindings.NextCommand(10), "nop tarvelin-test-user-binding");

  // During a run the keys are the program's.
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] { return !program.Shown(); })) << program.Describe();
  ASSERT_TRUE(PollFor([&] { return !target.Presses().empty(); }));
  bindings.Drain();
  hands.Key("ctrl+alt+s");
  EXPECT_NE(bindings.NextCommand(10), "nop tarvelin-test-user-binding");
  ASSERT_TRUE(PollFor([&] { return program.Shown(); })) << program.Describe();
  ASSERT_TRUE(PollFor([] { return Program::StopCommand() == 1; }, 10));

  // After it, the user's binding again, and Ctrl+S is the focused window's.
  bindings.Drain();
  hands.Key("ctrl+alt+s");
  EXPECT_EQ(bindings.NextCommand(10), "nop tarvelin-test-user-binding");
  for (const Window& w : desktop.Windows()) {
    if (w.appId == "tarvelin-target") desktop.Focus(w);
  }
  ASSERT_TRUE(PollFor([&] { return desktop.IsFocused("tarvelin-target") && target.HasFocus(); })) << desktop.Describe();
  const std::size_t before = target.Size();
  hands.Key("ctrl+s");
  EXPECT_TRUE(PollFor([&] { return target.Saw(before, "key S ctrl"); })) << ReadAll(home / "target.log");
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0) << program.Describe();
}

TEST_F(ProgramWaylandTest, OnKwinWithoutItsDesktopEntryItSaysSoOnceAtStart) {
  if (!OnKwin()) GTEST_SKIP() << "KWin's desktop entries";
  // The same program from a folder no desktop entry names: KWin lends it no
  // fake input.
  const fs::path copy = home / "elsewhere" / "tarvelin";
  fs::create_directories(copy.parent_path());
  fs::copy_file(ProgramUnderTest(), copy);
  WriteSettings("[General]\nShowAgain=1\n");
  Program program(home, desktop, hands);
  program.Start(copy.string());
  ASSERT_TRUE(program.WaitForMainWindow()) << program.Describe();
  std::vector<Window> boxes;
  ASSERT_TRUE(PollFor([&] {
    boxes.clear();
    for (const Window& w : program.Windows()) {
      if (w.title == "Tarvelin" && w.width < Px(kClientWidthTwips) - 2) boxes.push_back(w);
    }
    return !boxes.empty();
  })) << program.Describe();
  EXPECT_EQ(boxes.size(), 1u) << program.Describe();
  desktop.Focus(boxes.front());
  ASSERT_TRUE(PollFor([&] {
    for (const Window& w : program.Windows()) {
      if (w.id == boxes.front().id) return w.focused;
    }
    return false;
  })) << program.Describe();
  hands.Key("Return");
  EXPECT_TRUE(PollFor([&] { return program.Windows().size() == 1; })) << program.Describe();
  program.CloseBox();
  EXPECT_EQ(program.Wait(), 0) << program.Describe();
}

}  // namespace
}  // namespace tarvelin
