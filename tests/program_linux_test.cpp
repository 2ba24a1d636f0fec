// The real `tarvelin` driven from outside, as a user does: xdotool types and
// clicks, a target window of our own logs the clicks it gets, and the
// settings file shows what the program stored. Runs on a display of its own
// with a tray host (tools/x11-exec).
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/form1_design.h"
#include "actions/settings_codec.h"

extern char** environ;

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

bool PollFor(const std::function<bool()>& condition, double seconds = 30.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return true;
}

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process to end; its exit code, or -1 after the deadline.
int Reap(pid_t pid, double seconds = 30.0) {
  int status = 0;
  if (!PollFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Geometry {
  int x = 0, y = 0, width = 0, height = 0;
};

Geometry GeometryOf(const std::string& window) {
  Geometry g;
  for (const std::string& line : Lines(Capture("xdotool getwindowgeometry --shell " + window))) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string name = line.substr(0, eq);
    const int value = std::atoi(line.c_str() + eq + 1);
    if (name == "X") g.x = value;
    if (name == "Y") g.y = value;
    if (name == "WIDTH") g.width = value;
    if (name == "HEIGHT") g.height = value;
  }
  return g;
}

int Px(int twips) { return (twips * 96 + 720) / 1440; }  // the display's 96 dots per inch

// One run of the program with a home of its own, so its settings land in a
// temporary folder.
class Program {
 public:
  explicit Program(const fs::path& home) : home_(home) {}
  ~Program() { Kill(); }

  void Start(const std::string& sessionType = "x11") {
    pid_ = Spawn({TARVELIN_PROGRAM}, {{"HOME", home_.string()},
                                      {"XDG_CONFIG_HOME", (home_ / "config").string()},
                                      {"XDG_SESSION_TYPE", sessionType},
                                      // A Wayland session seen from X11: the program on XWayland.
                                      {"WAYLAND_DISPLAY", sessionType == "wayland" ? "wayland-tarvelin-none" : ""},
                                      {"QT_QPA_PLATFORMTHEME", ""},
                                      {"LANG", "C.UTF-8"}});
  }
  // The program's visible windows titled `title`, other than the main one
  // and the tray icon's.
  std::vector<std::string> OtherWindows(const std::string& title) const {
    std::vector<std::string> found;
    const std::string main = MainWindow();
    for (const std::string& w :
         Lines(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " --name '^" + title + "$'"))) {
      if (w != main && GeometryOf(w).width > 64) found.push_back(w);
    }
    return found;
  }
  // The main window (the splash has the same title, but is smaller).
  std::string MainWindow(bool visible = true) const {
    const std::string search = std::string("xdotool search ") + (visible ? "--onlyvisible " : "") + "--pid " +
                               std::to_string(pid_) + " --name '^Tarvelin$'";
    for (const std::string& window : Lines(Capture(search))) {
      if (GeometryOf(window).width >= Px(kClientWidthTwips) - 2) return window;
    }
    return {};
  }
  std::string WaitForMainWindow(double seconds = 30.0) {
    std::string window;
    PollFor([&] { return !(window = MainWindow()).empty(); }, seconds);
    return window;
  }
  // Centre of a control, in screen pixels.
  std::pair<int, int> At(Control control) const {
    const Geometry window = GeometryOf(MainWindow());
    const ControlDesign& design = DesignOf(control);
    const TwipPoint origin = FrameOrigin(design.in);
    return {window.x + Px(origin.x + design.left + design.width / 2),
            window.y + Px(origin.y + design.top + design.height / 2)};
  }
  void Click(Control control) const {
    const auto [x, y] = At(control);
    Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " click 1");
  }
  void Focus() const { Shell("xdotool windowfocus --sync " + MainWindow()); }
  pid_t Pid() const { return pid_; }
  void Forget() { pid_ = -1; }
  // Ends the program the polite way first: its icon then leaves the tray
  // host properly, and the host lives on for the next test.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (Reap(pid_, 10) < 0) {
      ::kill(pid_, SIGKILL);
      Reap(pid_);
    }
    pid_ = -1;
  }
  // What is on the screen, for a failure's message.
  std::string Describe() const {
    std::string out = "windows of the program:";
    for (const std::string& w : Lines(Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " ''"))) {
      const Geometry g = GeometryOf(w);
      out += "\n  " + w + " '" + Lines(Capture("xdotool getwindowname " + w) + "\n").front() + "' " +
             std::to_string(g.width) + "x" + std::to_string(g.height) + "+" + std::to_string(g.x) + "+" +
             std::to_string(g.y);
    }
    out += "\ntray host: " +
           (Capture("xdotool search --classname trayer").empty() ? std::string("none") : std::string("running"));
    return out;
  }
  fs::path SettingsFile() const { return home_ / "config" / "Brennick" / "Tarvelin.conf"; }

 private:
  fs::path home_;
  pid_t pid_ = -1;
};

class ProgramLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    char pattern[] = "/tmp/tarvelin-program-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
    fs::create_directories(home / "config" / "Brennick");
  }
  void TearDown() override {
    if (target > 0) {
      ::kill(target, SIGTERM);
      Reap(target);
    }
    fs::remove_all(home);
  }
  void WriteSettings(const std::string& text) { std::ofstream(home / "config" / "Brennick" / "Tarvelin.conf") << text; }
  std::string StartTarget(int x, int y, int width, int height) {
    targetLog = home / "target.log";
    target = Spawn({TARVELIN_CLICK_TARGET, targetLog.string(), std::to_string(x), std::to_string(y),
                    std::to_string(width), std::to_string(height), "target"},
                   {});
    std::string window;
    PollFor([&] {
      for (const std::string& line : Lines(ReadAll(targetLog))) {
        if (line.rfind("ready ", 0) == 0) window = line.substr(6);
      }
      return !window.empty();
    });
    return window;
  }
  std::vector<std::string> TargetLines(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& line : Lines(ReadAll(targetLog))) {
      if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
  }
  // Closes the window as a window manager's close box does.
  static void CloseBox(const std::string& window) { Shell(std::string(TARVELIN_CLICK_TARGET) + " --close " + window); }
  std::string StoredActions(const Program& program) const {
    for (const std::string& line : Lines(ReadAll(program.SettingsFile()))) {
      if (line.rfind("Actions=", 0) == 0) return line.substr(8);
    }
    return "<none>";
  }

  fs::path home;
  fs::path targetLog;
  pid_t target = -1;
};

TEST_F(ProgramLinuxTest, CapturesAddsInsertsPlaysInRowOrderAndStopsOnCtrlSTypedElsewhere) {
  const std::string targetWindow = StartTarget(700, 100, 300, 300);
  ASSERT_FALSE(targetWindow.empty());
  WriteSettings("[General]\nShowAgain=1\nWait=1\n");
  Program program(home);
  program.Start();
  const std::string window = program.WaitForMainWindow();
  ASSERT_FALSE(window.empty());

  // Point, F6, choose the kind, add; the second row goes in above the last.
  const auto capture = [&](int x, int y, Control kind) {
    Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
    program.Focus();
    Shell("xdotool key F6");
    program.Click(kind);
  };
  capture(750, 150, Control::Option2);
  program.Click(Control::PushButton1);
  capture(850, 250, Control::Option3);
  program.Click(Control::PushButton1);
  capture(800, 200, Control::Option2);
  // The list's blank part takes the focus; Home and Down select row 2.
  const auto [listX, listY] = program.At(Control::ListView1);
  Shell("xdotool mousemove --sync " + std::to_string(listX) + " " + std::to_string(listY + Px(1000)) + " click 1");
  Shell("xdotool key Home Down");
  program.Click(Control::PushButton7);

  // Start: the window goes into the tray and the target gets the clicks.
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] { return program.MainWindow().empty(); })) << program.Describe();
  ASSERT_TRUE(PollFor([&] { return TargetLines("release").size() >= 8; }));
  const std::vector<std::string> cycle = {"750 150", "800 200", "850 250", "850 250"};
  const std::vector<std::string> presses = TargetLines("press");
  ASSERT_GE(presses.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(presses[i], "press 1 " + cycle[i % 4]) << i;

  // Ctrl+S typed into the target: it gets the key, and the run ends.
  Shell("xdotool windowfocus --sync " + targetWindow);
  Shell("xdotool key ctrl+s");
  ASSERT_TRUE(PollFor([&] { return !program.MainWindow().empty(); }));
  const std::vector<std::string> keys = TargetLines("key s");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back(), "key s 4");  // with Control
  const std::size_t clicksAtStop = TargetLines("press").size();

  // Close: the list is stored, in row order, and comes back at the next start.
  CloseBox(program.MainWindow());
  EXPECT_EQ(Reap(program.Pid()), 0);
  program.Forget();
  const std::string expected = EncodeActions(
      {{"750", "150", "1", "Single Click"}, {"800", "200", "1", "Single Click"}, {"850", "250", "1", "Double Click"}});
  EXPECT_EQ(StoredActions(program), expected);
  EXPECT_LE(TargetLines("press").size(), clicksAtStop + 2);  // nothing more after the stop's pass

  Program again(home);
  again.Start();
  ASSERT_FALSE(again.WaitForMainWindow().empty());
  fs::remove(again.SettingsFile());
  ::kill(again.Pid(), SIGTERM);  // as at logging off: the same close steps
  EXPECT_EQ(Reap(again.Pid()), 0);
  again.Forget();
  EXPECT_EQ(StoredActions(again), expected);
}

TEST_F(ProgramLinuxTest, TheTrayIconBringsTheWindowBackDuringARun) {
  ASSERT_FALSE(Capture("xdotool search --classname trayer").empty()) << "no tray host";
  // Rows that only move the pointer, far from the tray.
  WriteSettings("[General]\nShowAgain=1\nActions=" +
                EncodeActions({{"20", "20", "1", "No Action"}, {"30", "30", "1", "No Action"}}) + "\n");
  Program program(home);
  program.Start();
  ASSERT_FALSE(program.WaitForMainWindow().empty());
  program.Click(Control::PushButton5);
  ASSERT_TRUE(PollFor([&] { return program.MainWindow().empty(); })) << program.Describe();
  // The icon is the tray host's one child.
  std::string icon;
  ASSERT_TRUE(PollFor([&] {
    for (const std::string& w :
         Lines(Capture("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) + " ''"))) {
      const Geometry g = GeometryOf(w);
      if (g.width > 0 && g.width <= 64 && g.height <= 64) icon = w;
    }
    return !icon.empty();
  }));
  const Geometry at = GeometryOf(icon);
  for (const char* button : {"1", "3"}) {
    Shell("xdotool mousemove --sync " + std::to_string(at.x + at.width / 2) + " " +
          std::to_string(at.y + at.height / 2) + " click " + button);
    EXPECT_TRUE(PollFor([&] { return !program.MainWindow().empty(); })) << button;
    if (std::string(button) == "1") {
      // Shown while the run goes on; Start again hides it.
      program.Click(Control::PushButton5);  // Stop
      ASSERT_TRUE(PollFor([&] { return !program.MainWindow().empty(); }));
      program.Click(Control::PushButton5);  // Start
      ASSERT_TRUE(PollFor([&] { return program.MainWindow().empty(); }));
    }
  }
  CloseBox(program.MainWindow());
  EXPECT_EQ(Reap(program.Pid()), 0);
  program.Forget();
}

TEST_F(ProgramLinuxTest, FirstStartShowsTheSplashStoresTheWaitAndLoadsAWindowsEditionFile) {
  Program program(home);
  fs::remove_all(home / "config");
  program.Start();
  // The splash first (400 x 240 picture and its strip), then the main window.
  ASSERT_TRUE(PollFor([&] {
    for (const std::string& w : Lines(
             Capture("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) + " --name '^Tarvelin$'"))) {
      if (GeometryOf(w).width == 400) return true;
    }
    return false;
  }));
  const std::string window = program.WaitForMainWindow();
  ASSERT_FALSE(window.empty());
  EXPECT_NE(ReadAll(program.SettingsFile()).find("Wait=2"), std::string::npos);

  // A file the Windows edition saved: Windows-1252 and CR LF.
  const fs::path file = home / "windows list.txt";
  std::ofstream(file, std::ios::binary) << "10,20,0.5,Caf\xE9\r\n30,40,1,No Action\r\n";
  program.Click(Control::PushButton9);
  std::string dialog;
  ASSERT_TRUE(PollFor(
      [&] { return !(dialog = Capture("xdotool search --onlyvisible --name '^Select Action File$'")).empty(); }));
  Shell("xdotool type --delay 5 '" + file.string() + "'");
  Shell("xdotool key Return");
  ASSERT_TRUE(PollFor([&] { return Capture("xdotool search --onlyvisible --name '^Select Action File$'").empty(); }));
  CloseBox(program.MainWindow());
  EXPECT_EQ(Reap(program.Pid()), 0);
  program.Forget();
  const std::string stored = StoredActions(program);
  EXPECT_NE(stored.find("Caf\xC3\xA9"), std::string::npos) << stored;
  EXPECT_NE(stored.find("30||MySeparator12||40"), std::string::npos) << stored;
}

TEST_F(ProgramLinuxTest, UnderAWaylandSessionItSaysSoOnceAtStart) {
  WriteSettings("[General]\nShowAgain=1\n");
  for (const char* session : {"x11", "wayland"}) {
    SCOPED_TRACE(session);
    Program program(home);
    program.Start(session);
    ASSERT_FALSE(program.WaitForMainWindow().empty());
    const bool wayland = std::string(session) == "wayland";
    std::vector<std::string> boxes;
    PollFor([&] { return !(boxes = program.OtherWindows("Tarvelin")).empty(); }, wayland ? 30.0 : 2.0);
    EXPECT_EQ(boxes.size(), wayland ? 1u : 0u);
    if (!boxes.empty()) {
      Shell("xdotool windowfocus --sync " + boxes.front() + " key Return");
      EXPECT_TRUE(PollFor([&] { return program.OtherWindows("Tarvelin").empty(); }));
    }
    CloseBox(program.MainWindow());
    EXPECT_EQ(Reap(program.Pid()), 0);
    program.Forget();
  }
}

TEST_F(ProgramLinuxTest, ADamagedSettingsFileIsNoObstacle) {
  const char damaged[] = "\xFF\xFE[General\n=\"unclosed\n\0\0garbage]]\n";
  WriteSettings(std::string(damaged, sizeof damaged - 1));
  Program program(home);
  program.Start();
  ASSERT_FALSE(program.WaitForMainWindow(60).empty());
  CloseBox(program.MainWindow());
  EXPECT_EQ(Reap(program.Pid()), 0);
  program.Forget();
  // Stored again, readable: the empty list and the default wait.
  EXPECT_EQ(StoredActions(program), "");
  EXPECT_NE(ReadAll(program.SettingsFile()).find("Wait=2"), std::string::npos);
}

}  // namespace
}  // namespace tarvelin
