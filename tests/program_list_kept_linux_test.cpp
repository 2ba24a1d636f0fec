// The list outlives the program's end, whatever ends it: the real
// `tarvelin`, rows added through its window, then the program killed, its X
// server ended or its Wayland compositor ended; the next start shows the
// rows. The X11 cases start displays of their own (Xvfb); the Wayland case
// runs under tools/wayland-exec sway|kwin and ends that compositor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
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

constexpr uid_t kNobody = 65534;

// A home of its own with the splash turned off, as a user who has seen it.
class Home {
 public:
  Home() {
    char pattern[] = "/tmp/tarvelin-kept.XXXXXX";
    path_ = mkdtemp(pattern);
    fs::create_directories(Folder());
    std::ofstream(SettingsFile()) << "[General]\nShowAgain=1\n";
  }
  ~Home() {
    std::error_code ignored;
    fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }
  fs::path Folder() const { return path_ / "config" / "Brennick"; }
  fs::path SettingsFile() const { return Folder() / "Tarvelin.conf"; }
  std::vector<Action> StoredRows() const {
    const std::string value = StoredActionsIn(SettingsFile());
    return value == "<none>" ? std::vector<Action>{} : DecodeActions(value);
  }
  bool Stored() const { return StoredActionsIn(SettingsFile()) != "<none>"; }
  // Everything in it becomes `uid`'s, so that the program can run as that
  // user.
  void GiveTo(uid_t uid) const {
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
      [[maybe_unused]] const int rc = lchown(entry.path().c_str(), uid, uid);
    }
    [[maybe_unused]] const int rc = chown(path_.c_str(), uid, uid);
  }

 private:
  fs::path path_;
};

// A virtual X display of its own, ended when the test says.
class Xvfb {
 public:
  ~Xvfb() { End(); }
  bool Start() {
    for (int n = 140 + static_cast<int>(getpid() % 400), tries = 0; tries < 40; ++n, ++tries) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (fs::exists(lock) || fs::exists(socket)) continue;
      pid_ = Spawn({"/usr/bin/Xvfb", ":" + std::to_string(n), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                    // Not reset when the check below lets go: a client would find it closed.
                    "-noreset"},
                   {}, "/dev/null");
      display_ = ":" + std::to_string(n);
      if (pid_ > 0 && PollFor([&] { return fs::exists(socket) && kill(pid_, 0) == 0; }, 20)) {
        up_ = true;
        if (PollFor([&] { return Shell("DISPLAY=" + display_ + " xdotool getdisplaygeometry") == 0; }, 20)) {
          return true;
        }
      }
      End();
      display_.clear();
    }
    return false;
  }
  // The display dies, as a server that crashes or quits at log-out.
  void End() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Reap(pid_);
      // Killed, it leaves its lock and socket behind: only this display's.
      if (up_) {
        std::error_code ignored;
        fs::remove("/tmp/.X" + display_.substr(1) + "-lock", ignored);
        fs::remove("/tmp/.X11-unix/X" + display_.substr(1), ignored);
      }
    }
    pid_ = -1;
    up_ = false;
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  bool up_ = false;  // its socket was there: the lock is its own
  std::string display_;
};

std::map<std::string, std::string> ProgramEnv(const Home& home) {
  return {{"HOME", home.Path().string()},
          {"XDG_CONFIG_HOME", (home.Path() / "config").string()},
          {"QT_QPA_PLATFORMTHEME", ""},
          {"LANG", "C.UTF-8"}};
}

// The program on an X display, driven with xdotool.
class X11Program {
 public:
  X11Program(const Home& home, const Xvfb& display) : home_(home), display_(display.Display()) {}
  ~X11Program() { EndProcess(pid_); }

  // `asUser`: run as that user rather than this one.
  void Start(std::optional<uid_t> asUser = std::nullopt) {
    std::map<std::string, std::string> env = ProgramEnv(home_);
    env.insert({{"DISPLAY", display_}, {"WAYLAND_DISPLAY", ""}, {"XDG_SESSION_TYPE", "x11"}});
    std::vector<std::string> args = {TARVELIN_PROGRAM};
    if (asUser) {
      const fs::path runtime = home_.Path() / "run";
      fs::create_directories(runtime);
      fs::permissions(runtime, fs::perms::owner_all);
      home_.GiveTo(*asUser);
      env["XDG_RUNTIME_DIR"] = runtime.string();
      const std::string id = std::to_string(*asUser);
      args.insert(args.begin(), {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
    }
    pid_ = Spawn(args, env, (home_.Path() / "program.log").string());
  }
  std::string Xdotool(const std::string& arguments) const {
    return Capture("DISPLAY=" + display_ + " xdotool " + arguments);
  }
  std::string MainWindow() const {
    for (const std::string& w :
         Lines(Xdotool("search --onlyvisible --pid " + std::to_string(pid_) + " --name '^Tarvelin$'"))) {
      if (Geometry(w).second.first >= Px(kClientWidthTwips) - 2) return w;
    }
    return {};
  }
  bool WaitForMainWindow() const {
    return PollFor([&] { return !MainWindow().empty(); }, 60);
  }
  void Click(Control control) const {
    const auto [origin, size] = Geometry(MainWindow());
    const ControlDesign& design = DesignOf(control);
    const TwipPoint frame = FrameOrigin(design.in);
    const int x = origin.first + Px(frame.x + design.left + design.width / 2);
    const int y = origin.second + Px(frame.y + design.top + design.height / 2);
    Shell("DISPLAY=" + display_ + " xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) +
          " click 1");
  }
  bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }
  void Kill() {
    kill(pid_, SIGKILL);
    Reap(pid_);
    pid_ = -1;
  }
  // Its exit code once it has ended of itself; -1 when it did not.
  int WaitForEnd(double seconds = 30) {
    const int code = Reap(pid_, seconds);
    if (code >= 0) pid_ = -1;
    return code;
  }
  // The close steps, as at log-off.
  void Close() {
    kill(pid_, SIGTERM);
    WaitForEnd();
  }

 private:
  // Position and size of a window.
  std::pair<std::pair<int, int>, std::pair<int, int>> Geometry(const std::string& window) const {
    std::map<std::string, int> values;
    for (const std::string& line : Lines(Xdotool("getwindowgeometry --shell " + window))) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) values[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
    }
    return {{values["X"], values["Y"]}, {values["WIDTH"], values["HEIGHT"]}};
  }

  const Home& home_;
  std::string display_;
  pid_t pid_ = -1;
};

// The rows after the samples and one added row: the samples first, the
// added row ("0", "0" before any F6) last.
void ExpectSamplesAndAdded(const std::vector<Action>& rows, const std::vector<Action>& samples, std::size_t added) {
  ASSERT_EQ(rows.size(), samples.size() + added);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), rows.begin()));
  for (std::size_t i = samples.size(); i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].x, "0");
    EXPECT_EQ(rows[i].y, "0");
  }
}

// The next start, on a display of its own, shows `rows`: its close stores
// what it restored.
void ExpectNextStartShows(const Home& home, const std::vector<Action>& rows) {
  Xvfb display;
  ASSERT_TRUE(display.Start());
  X11Program program(home, display);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow())
      << "on " << display.Display() << ": " << ReadAll(home.Path() / "program.log");
  program.Close();
  EXPECT_EQ(home.StoredRows(), rows);
}

bool OnWayland() { return !Env("TARVELIN_WAYLAND_COMPOSITOR").empty(); }

// Samples, stored while the program runs (it answers); then one row added.
// The test ends the program's world a second after that last edit.
std::vector<Action> SamplesThenAdd(X11Program& program, const Home& home) {
  program.Click(Control::PushButton6);
  EXPECT_TRUE(PollFor([&] { return !home.StoredRows().empty(); })) << "the samples were never stored";
  const std::vector<Action> samples = home.StoredRows();
  program.Click(Control::PushButton1);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  return samples;
}

TEST(ListKept, KilledASecondAfterTheLastEdit) {
  if (OnWayland()) GTEST_SKIP() << "an X11 case";
  Home home;
  Xvfb display;
  ASSERT_TRUE(display.Start());
  X11Program program(home, display);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());
  const std::vector<Action> samples = SamplesThenAdd(program, home);
  program.Kill();
  const std::vector<Action> rows = home.StoredRows();
  ExpectSamplesAndAdded(rows, samples, 1);
  ExpectNextStartShows(home, rows);
}

TEST(ListKept, TheXServerEnds) {
  if (OnWayland()) GTEST_SKIP() << "an X11 case";
  Home home;
  Xvfb display;
  ASSERT_TRUE(display.Start());
  X11Program program(home, display);
  program.Start();
  ASSERT_TRUE(program.WaitForMainWindow());
  const std::vector<Action> samples = SamplesThenAdd(program, home);
  display.End();
  EXPECT_GE(program.WaitForEnd(), 0) << "the program outlived its display";
  const std::vector<Action> rows = home.StoredRows();
  ExpectSamplesAndAdded(rows, samples, 1);
  ExpectNextStartShows(home, rows);
}

TEST(ListKept, AReadOnlySettingsFolderLosesNothingAndTheProgramGoesOn) {
  if (OnWayland()) GTEST_SKIP() << "an X11 case";
  Home home;
  Xvfb display;
  ASSERT_TRUE(display.Start());
  X11Program program(home, display);
  // Root writes into a read-only folder all the same.
  program.Start(geteuid() == 0 ? std::optional<uid_t>(kNobody) : std::nullopt);
  ASSERT_TRUE(program.WaitForMainWindow());
  program.Click(Control::PushButton6);
  ASSERT_TRUE(PollFor([&] { return !home.StoredRows().empty(); }));
  const std::vector<Action> samples = home.StoredRows();
  const std::string before = ReadAll(home.SettingsFile());

  fs::permissions(home.Folder(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  program.Click(Control::PushButton1);
  // Well past the store the edit is due: it failed, and the file is whole.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  EXPECT_EQ(ReadAll(home.SettingsFile()), before);
  ASSERT_TRUE(program.Alive());
  EXPECT_FALSE(program.MainWindow().empty());

  // Writable again: the next change stores it all, the failed edit too.
  fs::permissions(home.Folder(), fs::perms::owner_all, fs::perm_options::add);
  program.Click(Control::PushButton1);
  EXPECT_TRUE(PollFor([&] { return home.StoredRows().size() == samples.size() + 2; }));
  ExpectSamplesAndAdded(home.StoredRows(), samples, 2);
  program.Close();
  ExpectSamplesAndAdded(home.StoredRows(), samples, 2);
}

// ---- Wayland ----

// The user's pointer (tests/wayland_input_device).
class Hands : public HelperProcess {
 public:
  Hands() : HelperProcess("the device") {}
  std::string Start(const fs::path& log) { return HelperProcess::Start({TARVELIN_WAYLAND_DEVICE}, log, "ready "); }
  void ClickAt(int x, int y) {
    Do("move " + std::to_string(x) + " " + std::to_string(y));
    Do("click 1");
  }
};

// Where the rig's compositors put the main window (tools/wayland-env).
constexpr int kWindowX = 100, kWindowY = 100;

TEST(ListKept, TheWaylandCompositorEnds) {
  if (!OnWayland()) GTEST_SKIP() << "runs under tools/wayland-exec";
  const bool sway = Env("TARVELIN_WAYLAND_COMPOSITOR") == "sway";
  Home home;
  Hands hands;
  ASSERT_EQ(hands.Start(home.Path() / "device.log"), "");
  const pid_t pid = Spawn({TARVELIN_PROGRAM}, ProgramEnv(home), (home.Path() / "program.log").string());
  // Shown where the rig puts it, and sized as designed.
  const auto shown = [&] {
    if (sway) {
      for (const std::string& width : Lines(Capture("swaymsg -t get_tree -r | jq -r '.. | objects | select(.pid == " +
                                                    std::to_string(pid) + " and .visible == true) | .rect.width'"))) {
        if (std::atoi(width.c_str()) >= Px(kClientWidthTwips) - 2) return true;
      }
      return false;
    }
    for (const std::string& line : hands.Do("windows")) {
      std::istringstream in(line);
      std::string word, id;
      int x = 0, y = 0, width = 0, height = 0;
      unsigned state = 0;
      long owner = 0;
      in >> word >> id >> x >> y >> width >> height >> state >> owner;
      if (owner == pid && width >= Px(kClientWidthTwips) - 2 && x == kWindowX) return true;
    }
    return false;
  };
  ASSERT_TRUE(PollFor(shown, 60)) << ReadAll(home.Path() / "program.log");
  const auto click = [&](Control control) {
    const ControlDesign& design = DesignOf(control);
    const TwipPoint frame = FrameOrigin(design.in);
    hands.ClickAt(kWindowX + Px(frame.x + design.left + design.width / 2),
                  kWindowY + Px(frame.y + design.top + design.height / 2));
  };
  // The window may take a moment to take input: samples until stored.
  ASSERT_TRUE(PollFor(
      [&] {
        click(Control::PushButton6);
        return PollFor([&] { return !home.StoredRows().empty(); }, 3);
      },
      60));
  const std::vector<Action> samples = home.StoredRows();
  click(Control::PushButton1);
  std::this_thread::sleep_for(std::chrono::seconds(1));

  if (sway) {
    Shell("swaymsg exit");
  } else {
    kill(static_cast<pid_t>(std::stol(Env("TARVELIN_WAYLAND_COMPOSITOR_PID"))), SIGKILL);
  }
  const int code = Reap(pid, 30);
  EXPECT_GE(code, 0) << "the program outlived its compositor";
  if (code < 0) {
    kill(pid, SIGKILL);
    Reap(pid);
  }
  const std::vector<Action> rows = home.StoredRows();
  ExpectSamplesAndAdded(rows, samples, 1);
  ExpectNextStartShows(home, rows);
}

}  // namespace
}  // namespace tarvelin
