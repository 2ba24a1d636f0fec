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

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "action_file_encoding_cases.h"
#include "base/form1_design.h"
#include "actions/settings_codec.h"
#include "outside_support_linux.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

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
  // From now on a copy of the program in `folder` runs, where the files
  // looked for beside it can be put.
  void RunFrom(const fs::path& folder) {
    fs::create_directories(folder);
    exe_ = folder / "tarvelin";
    fs::copy_file(TARVELIN_PROGRAM, exe_, fs::copy_options::overwrite_existing);
  }
  // Starts it in an X11 session with `env` added.
  void StartWith(std::map<std::string, std::string> env = {}) {
    env.insert({{"HOME", home_.string()},
                {"XDG_CONFIG_HOME", (home_ / "config").string()},
                {"XDG_SESSION_TYPE", "x11"},
                {"WAYLAND_DISPLAY", ""},
                {"QT_QPA_PLATFORMTHEME", ""},
                {"LANG", "C.UTF-8"}});
    pid_ = Spawn({exe_.string()}, env);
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
  void MoveTo(int x, int y) const {
    Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y));
  }
  void MoveTo(Control control) const {
    const auto [x, y] = At(control);
    MoveTo(x, y);
  }
  void Focus() const { Shell("xdotool windowfocus --sync " + MainWindow()); }
  pid_t Pid() const { return pid_; }
  void Forget() { pid_ = -1; }
  // The exit code once the program has ended; -1 after the deadline, and
  // then it is still ours to end.
  int WaitForEnd(double seconds = 30.0) {
    const int code = Reap(pid_, seconds);
    if (code >= 0) pid_ = -1;
    return code;
  }
  // Ends the program the polite way first: its icon then leaves the tray
  // host properly, and the host lives on for the next test.
  void Kill() { EndProcess(pid_); }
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
  fs::path exe_ = TARVELIN_PROGRAM;
  pid_t pid_ = -1;
};

// A window's pixels as the X server has them (ImageMagick's import).
struct Screenshot {
  int width = 0, height = 0;
  std::string rgb;
  bool Dark(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return static_cast<unsigned char>(rgb[at]) + static_cast<unsigned char>(rgb[at + 1]) +
               static_cast<unsigned char>(rgb[at + 2]) <
           3 * 128;
  }
};

Screenshot Shoot(const std::string& window) {
  Screenshot shot;
  const std::string ppm = Capture("import -window " + window + " -depth 8 ppm:-");
  std::istringstream in(ppm);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255) return {};
  shot.rgb = ppm.substr(static_cast<std::size_t>(in.tellg()));
  if (shot.rgb.size() < static_cast<std::size_t>(shot.width) * shot.height * 3) return {};
  return shot;
}

// Runs of columns in [x0, x1) with ink between rows y0 and y1: the glyphs
// (or glyph clusters) of a line of text, left to right.
std::vector<std::pair<int, int>> InkRuns(const Screenshot& shot, int x0, int x1, int y0, int y1) {
  std::vector<std::pair<int, int>> runs;
  for (int x = x0; x < x1 && x < shot.width; ++x) {
    bool ink = false;
    for (int y = y0; y < y1 && y < shot.height && !ink; ++y) ink = shot.Dark(x, y);
    if (!ink) continue;
    if (!runs.empty() && runs.back().second == x - 1) {
      runs.back().second = x;
    } else {
      runs.push_back({x, x});
    }
  }
  return runs;
}

// The pointer image the X server shows, and its changes as they happen.
class PointerWatch {
 public:
  PointerWatch() : display_(XOpenDisplay(nullptr)) {
    int error = 0;
    if (!display_ || !XFixesQueryExtension(display_, &eventBase_, &error)) return;
    XFixesSelectCursorInput(display_, DefaultRootWindow(display_), XFixesDisplayCursorNotifyMask);
    XSync(display_, False);
    ok_ = true;
  }
  ~PointerWatch() {
    if (display_) XCloseDisplay(display_);
  }
  PointerWatch(const PointerWatch&) = delete;
  PointerWatch& operator=(const PointerWatch&) = delete;
  bool Ok() const { return ok_; }

  struct Image {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::string name;
    std::vector<unsigned long> pixels;
  };
  Image Now() const {
    Image image;
    if (XFixesCursorImage* shown = XFixesGetCursorImage(display_)) {
      image = {shown->width, shown->height, shown->xhot, shown->yhot, shown->name ? shown->name : "", {}};
      image.pixels.assign(shown->pixels, shown->pixels + shown->width * shown->height);
      XFree(shown);
    }
    return image;
  }
  // The names of the images shown since the last call, in order ("" for an
  // image with no name, as a bitmap of the program's own).
  std::vector<std::string> Changes() {
    std::vector<std::string> names;
    XSync(display_, False);
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != eventBase_ + XFixesCursorNotify) continue;
      const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
      std::string name;
      if (notify.cursor_name) {
        if (char* text = XGetAtomName(display_, notify.cursor_name)) {
          name = text;
          XFree(text);
        }
      }
      names.push_back(name);
    }
    return names;
  }

 private:
  Display* display_;
  int eventBase_ = 0;
  bool ok_ = false;
};

// A 16 x 16 cursor file of one opaque blue 32-bit image, hot spot (3, 1).
std::string HandCursorFile() {
  std::string bytes;
  const auto u16 = [&](int v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>((v >> 8) & 0xFF); };
  const auto u32 = [&](int v) { u16(v & 0xFFFF), u16((v >> 16) & 0xFFFF); };
  const int image = 40 + 16 * 16 * 4 + 16 * 4;
  u16(0), u16(2), u16(1);
  bytes += '\x10', bytes += '\x10', bytes += '\0', bytes += '\0';
  u16(3), u16(1), u32(image), u32(22);
  u32(40), u32(16), u32(32), u16(1), u16(32), u32(0), u32(16 * 16 * 4), u32(0), u32(0), u32(0), u32(0);
  for (int i = 0; i < 16 * 16; ++i) u32(static_cast<int>(0xFF0000FFu));
  for (int i = 0; i < 16 * 4; ++i) bytes += '\0';
  return bytes;
}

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
  std::string StoredActions(const Program& program) const { return StoredActionsIn(program.SettingsFile()); }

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

// ---- what both editions do alike ----

std::string KindOf(const std::string& pointerName) {
  if (pointerName.empty()) return "hand";  // the program's own bitmap
  if (pointerName == "left_ptr") return "arrow";
  return pointerName;
}

std::vector<std::string> Collapsed(const std::vector<std::string>& kinds) {
  std::vector<std::string> out;
  for (const std::string& kind : kinds) {
    if (out.empty() || out.back() != kind) out.push_back(kind);
  }
  return out;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

TEST_F(ProgramLinuxTest, RealMovesShowTheHandOverEveryPushButtonAndKeepItOverWhatHasNoHandler) {
  PointerWatch pointer;
  ASSERT_TRUE(pointer.Ok()) << "no XFixes on the display";
  WriteSettings("[General]\nShowAgain=1\n");
  Program program(home);
  program.RunFrom(home / "program");
  std::ofstream(home / "program" / "HAND-M.CUR", std::ios::binary) << HandCursorFile();
  program.StartWith();
  const std::string window = program.WaitForMainWindow();
  ASSERT_FALSE(window.empty());
  const Geometry g = GeometryOf(window);

  // The position labels sit where their text puts them: found by their ink.
  const int rowTop = Px(120 + 300), rowBottom = Px(120 + 300 + 225);
  std::vector<std::pair<int, int>> xInk, yInk;
  ASSERT_TRUE(PollFor([&] {
    const Screenshot shot = Shoot(window);
    xInk = InkRuns(shot, Px(120 + 360), Px(120 + 3195), rowTop, rowBottom);
    yInk = InkRuns(shot, Px(120 + 3195), Px(120 + 6000), rowTop, rowBottom);
    return xInk.size() >= 2 && yInk.size() >= 2;
  }));
  const int rowY = g.y + (rowTop + rowBottom) / 2;
  const auto inkAt = [&](std::pair<int, int> run) { return std::pair<int, int>{g.x + (run.first + run.second) / 2, rowY}; };
  const auto spot = [&](int xTwips, int yTwips) { return std::pair<int, int>{g.x + Px(xTwips), g.y + Px(yTwips)}; };
  const auto at = [&](Control control) { return program.At(control); };
  const std::pair<int, int> background = spot(4020, 2360);

  // Start over the window's own background: the arrow.
  program.MoveTo(background.first, background.second);
  ASSERT_TRUE(PollFor([&] { return pointer.Now().name == "left_ptr"; }, 10)) << pointer.Now().name;
  pointer.Changes();

  struct Step {
    const char* over;
    std::pair<int, int> at;
    const char* shows;
  };
  const Step steps[] = {
      {"PushButton1", at(Control::PushButton1), "hand"},
      {"Option2", at(Control::Option2), "hand"},
      {"Label4", at(Control::Label4), "hand"},
      {"lblXPosition", inkAt(xInk.back()), "hand"},
      {"Label6", inkAt(yInk.front()), "hand"},
      {"lblYPosition", inkAt(yInk.back()), "hand"},
      {"Option1", at(Control::Option1), "hand"},
      {"Option3", at(Control::Option3), "hand"},
      {"Label1", at(Control::Label1), "arrow"},
      {"PushButton7", at(Control::PushButton7), "hand"},
      {"Label2", at(Control::Label2), "arrow"},
      {"PushButton3", at(Control::PushButton3), "hand"},
      {"Text1", at(Control::Text1), "arrow"},
      {"PushButton4", at(Control::PushButton4), "hand"},
      {"ListView1", at(Control::ListView1), "arrow"},
      {"PushButton8", at(Control::PushButton8), "hand"},
      {"the list's header", spot(120 + 900, 4200 + 100), "arrow"},
      {"PushButton9", at(Control::PushButton9), "hand"},
      {"Frame1", spot(120 + 7000, 120 + 550), "arrow"},
      {"PushButton6", at(Control::PushButton6), "hand"},
      {"Frame3", spot(120 + 7000, 900 + 800), "arrow"},
      {"PushButton2", at(Control::PushButton2), "hand"},
      {"the window", background, "arrow"},
      {"PushButton5", at(Control::PushButton5), "hand"},
      {"ListView1", at(Control::ListView1), "arrow"},
      // Reached from the arrow, what has no handler keeps the arrow.
      {"Option2", at(Control::Option2), "arrow"},
      {"lblXPosition", inkAt(xInk.back()), "arrow"},
      {"Label4", at(Control::Label4), "arrow"},
      {"PushButton1", at(Control::PushButton1), "hand"},
  };
  std::vector<std::string> expected{"arrow"};
  std::string path;
  bool handChecked = false;
  for (const Step& step : steps) {
    program.MoveTo(step.at.first, step.at.second);
    expected.push_back(step.shows);
    path += std::string(path.empty() ? "" : ", ") + step.over;
    if (!handChecked && std::string(step.shows) == "hand") {
      // The hand is the picture beside the program, with its hot spot.
      ASSERT_TRUE(PollFor([&] { return pointer.Now().name.empty(); }, 10)) << "over " << step.over << ": " << pointer.Now().name;
      const PointerWatch::Image hand = pointer.Now();
      EXPECT_EQ(hand.width, 16);
      EXPECT_EQ(hand.height, 16);
      EXPECT_EQ(std::make_pair(hand.xhot, hand.yhot), std::make_pair(3, 1));
      EXPECT_EQ(hand.pixels.front() & 0xFFFFFFFFu, 0xFF0000FFu);  // opaque blue
      handChecked = true;
    }
  }
  // Every change the server showed, in order: the last move changes the
  // picture, so once it is seen every move before it has been handled.
  expected = Collapsed(expected);
  std::vector<std::string> seen{"arrow"};
  PollFor([&] {
    for (const std::string& name : pointer.Changes()) seen.push_back(KindOf(name));
    return Collapsed(seen) == expected;
  }, 15);
  EXPECT_EQ(Joined(Collapsed(seen)), Joined(expected)) << "moving over " << path;

  // Without the picture the push buttons show the arrow too.
  CloseBox(window);
  EXPECT_EQ(program.WaitForEnd(), 0);
  fs::remove(home / "program" / "HAND-M.CUR");
  program.StartWith();
  ASSERT_FALSE(program.WaitForMainWindow().empty());
  program.MoveTo(background.first, background.second);
  ASSERT_TRUE(PollFor([&] { return pointer.Now().name == "left_ptr"; }, 10));
  pointer.Changes();
  for (Control button : {Control::PushButton1, Control::PushButton5}) program.MoveTo(button);
  // Nothing to wait for: a change would come within this time.
  PollFor([] { return false; }, 1.0);
  EXPECT_EQ(Joined(pointer.Changes()), "");
  EXPECT_EQ(pointer.Now().name, "left_ptr");
}

TEST_F(ProgramLinuxTest, TheNumbersKeepTheirGapToTheLabelsAtEveryDpi) {
  WriteSettings("[General]\nShowAgain=1\n");
  for (int dpi : {96, 120, 144, 192}) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    Program program(home);
    program.StartWith({{"QT_FONT_DPI", std::to_string(dpi)}});
    std::string window;
    ASSERT_TRUE(PollFor([&] {
      for (const std::string& w : Lines(Capture("xdotool search --onlyvisible --pid " + std::to_string(program.Pid()) +
                                                " --name '^Tarvelin$'"))) {
        if (GeometryOf(w).width == Px(kClientWidthTwips, dpi)) window = w;
      }
      return !window.empty();
    })) << program.Describe();
    // The ink of "X Position:" ends with the colon's, then the number's.
    const int top = Px(120 + 300, dpi), bottom = Px(120 + 300 + 225, dpi);
    std::vector<std::pair<int, int>> xInk, yInk;
    ASSERT_TRUE(PollFor([&] {
      const Screenshot shot = Shoot(window);
      xInk = InkRuns(shot, Px(120 + 360, dpi), Px(120 + 3195, dpi), top, bottom);
      yInk = InkRuns(shot, Px(120 + 3195, dpi), Px(120 + 6000, dpi), top, bottom);
      return xInk.size() >= 2 && yInk.size() >= 2;
    }));
    const int xGap = xInk.back().first - xInk[xInk.size() - 2].second - 1;
    const int yGap = yInk.back().first - yInk[yInk.size() - 2].second - 1;
    // The designed 60 twips between "X Position:" and its number; "Y Position: "
    // ends with a space, then the designed 15 twips.
    EXPECT_GE(xGap, Px(60, dpi)) << "gap " << xGap;
    EXPECT_GT(yGap, Px(15, dpi) + 1) << "gap " << yGap;
    std::printf("%d DPI: %d pixels between the colon and the X number, %d before the Y number\n", dpi, xGap, yGap);
    ::kill(program.Pid(), SIGTERM);
    EXPECT_EQ(program.WaitForEnd(), 0);
  }
}

TEST_F(ProgramLinuxTest, AFortyThousandCharacterWaitComesBackWholeTakesTypingAndIsStoredUnchanged) {
  const std::string wait(40000, '7');
  WriteSettings("[General]\nShowAgain=1\nWait=" + wait + "\n");
  const auto storedWait = [&](const Program& program) {
    for (const std::string& line : Lines(ReadAll(program.SettingsFile()))) {
      if (line.rfind("Wait=", 0) == 0) return line.substr(5);
    }
    return std::string("<none>");
  };
  Program program(home);
  program.Start();
  ASSERT_FALSE(program.WaitForMainWindow().empty());
  EXPECT_EQ(storedWait(program).size(), wait.size()) << "start stored a changed wait";
  program.Click(Control::Text1);
  Shell("xdotool key End 5");
  EXPECT_TRUE(PollFor([&] { return storedWait(program) == wait + "5"; }))
      << "stored " << storedWait(program).size() << " characters";
  CloseBox(program.MainWindow());
  EXPECT_EQ(program.WaitForEnd(), 0);
  EXPECT_TRUE(storedWait(program) == wait + "5") << "stored " << storedWait(program).size() << " characters";
}

TEST_F(ProgramLinuxTest, ACloseRequestWhileAMessageBoxIsOpenStoresTheListAndEndsWithNoStepAfterTheBox) {
  // The box of an empty list's Start, over the shown window.
  {
    WriteSettings("[General]\nShowAgain=1\n");
    Program program(home);
    program.Start();
    const std::string window = program.WaitForMainWindow();
    ASSERT_FALSE(window.empty());
    program.Click(Control::PushButton5);
    ASSERT_TRUE(PollFor([&] { return !program.OtherWindows("Tarvelin").empty(); })) << program.Describe();
    CloseBox(window);
    EXPECT_EQ(program.WaitForEnd(15), 0) << "the close request was lost";
    EXPECT_EQ(StoredActions(program), "");
  }
  // A run's error report: after it the run would click where the pointer is.
  {
    const std::string targetWindow = StartTarget(700, 100, 300, 300);
    ASSERT_FALSE(targetWindow.empty());
    const std::string rows = EncodeActions({{"abc", "20", "1", "Single Click"}});
    WriteSettings("[General]\nShowAgain=1\nActions=" + rows + "\n");
    Program program(home);
    program.Start();
    ASSERT_FALSE(program.WaitForMainWindow().empty());
    // Off the button first: a move to where the pointer already is never
    // completes for xdotool's --sync.
    Shell("xdotool mousemove --sync 850 250");
    program.Click(Control::PushButton5);
    ASSERT_TRUE(PollFor([&] { return !program.OtherWindows("Application Error").empty(); })) << program.Describe();
    Shell("xdotool mousemove --sync 850 250");
    const std::string hidden = program.MainWindow(false);
    ASSERT_FALSE(hidden.empty());
    CloseBox(hidden);
    EXPECT_EQ(program.WaitForEnd(15), 0) << "the close request was lost";
    EXPECT_EQ(StoredActions(program), rows);
    EXPECT_TRUE(TargetLines("press").empty()) << "a step ran after the box";
  }
}

TEST_F(ProgramLinuxTest, AfterRunsEndedByCtrlSElsewhereTheFocusIsBackAndF6Captures) {
  const std::string targetWindow = StartTarget(700, 100, 300, 300);
  ASSERT_FALSE(targetWindow.empty());
  const Action first{"720", "120", "0.3", "No Action"};
  WriteSettings("[General]\nShowAgain=1\nWait=0.3\nActions=" + EncodeActions({first}) + "\n");
  Program program(home);
  program.Start();
  const std::string window = program.WaitForMainWindow();
  ASSERT_FALSE(window.empty());
  std::vector<Action> expected{first};
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    program.Click(Control::PushButton5);
    ASSERT_TRUE(PollFor([&] { return program.MainWindow().empty(); })) << program.Describe();
    Shell("xdotool windowfocus --sync " + targetWindow);
    Shell("xdotool key ctrl+s");
    ASSERT_TRUE(PollFor([&] { return !program.MainWindow().empty(); })) << "the run did not end";
    std::string focus;
    EXPECT_TRUE(PollFor([&] { return (focus = Lines(Capture("xdotool getwindowfocus") + "\n").front()) == window; }, 10))
        << "the focus is in " << focus << ", the window is " << window;
    // F6 typed next reaches the program: Add takes what it captured.
    const int x = 100 + run, y = 50 + 2 * run;
    Shell("xdotool mousemove --sync " + std::to_string(x) + " " + std::to_string(y) + " key F6");
    program.Click(Control::PushButton1);
    expected.push_back({std::to_string(x), std::to_string(y), "0.3", "No Action"});
  }
  CloseBox(program.MainWindow());
  EXPECT_EQ(program.WaitForEnd(), 0);
  EXPECT_EQ(StoredActions(program), EncodeActions(expected));
}

TEST_F(ProgramLinuxTest, SavesInWindows1252ForTheWindowsEdition) {
  WriteSettings("[General]\nShowAgain=1\nActions=" +
                EncodeActions({{kLinuxSavedRow[0], kLinuxSavedRow[1], kLinuxSavedRow[2], kLinuxSavedRow[3]}}) + "\n");
  Program program(home);
  program.Start();
  ASSERT_FALSE(program.WaitForMainWindow().empty());
  const fs::path file = home / "for windows.txt";
  program.Click(Control::PushButton8);
  ASSERT_TRUE(PollFor([&] { return !Capture("xdotool search --onlyvisible --name '^Save Action As$'").empty(); }));
  Shell("xdotool type --delay 5 '" + file.string() + "'");
  Shell("xdotool key Return");
  EXPECT_TRUE(PollFor([&] { return ReadAll(file) == kLinuxSavedBytes; })) << ReadAll(file);
  CloseBox(program.MainWindow());
  EXPECT_EQ(program.WaitForEnd(), 0);
}

}  // namespace
}  // namespace tarvelin
