#include "playback/remote_desktop_portal_qt.h"
#include "playback/stop_key_portal_qt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fake_settings_store.h"
#include "qt_test_support.h"

extern char** environ;

namespace tarvelin {

void PrintTo(const StreamSpot& spot, std::ostream* out) { *out << spot.node << "@" << spot.x << "," << spot.y; }

namespace {

TEST(RemoteDesktopPortalTest, AGlobalSpotLandsInTheStreamOfItsMonitorOrAtTheNearestEdge) {
  // Two monitors side by side, the second lower and smaller.
  const std::vector<PortalStream> streams = {{40, {0, 0, 1280, 1024}}, {41, {1280, 200, 800, 600}}};
  struct Case {
    std::int32_t x, y;
    StreamSpot spot;
  } cases[] = {
      {0, 0, {40, 0, 0}},
      {1279, 1023, {40, 1279, 1023}},
      {1280, 200, {41, 0, 0}},
      {1500, 450, {41, 220, 250}},
      {2079, 799, {41, 799, 599}},
      {-35, 100, {40, 0, 100}},        // left of everything: the first monitor's edge
      {3000, 500, {41, 799, 300}},     // beyond the right one
      {1500, 100, {41, 220, 0}},       // above the second monitor, beside the first
      {1400, 1000, {40, 1279, 1000}},  // under the second, nearer the first's edge
      {1400, 850, {41, 120, 599}},     // nearer the second
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpotInStreams(streams, c.x, c.y), c.spot) << c.x << "," << c.y;
  }
  EXPECT_FALSE(SpotInStreams({}, 10, 10).has_value());
  // A stream of no known size reaches every spot from its corner.
  EXPECT_EQ(SpotInStreams({{7, {0, 0, 0, 0}}}, 3000, 2000), (StreamSpot{7, 3000, 2000}));
}

// The portal of a bus of the test's own (tests/fake_portal.py), which
// writes down what it is asked.
class RemoteDesktopPortalFakeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestApp();
    char pattern[] = "/tmp/tarvelin-portal-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    address_ = Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"}, busPid_, {});
    ASSERT_FALSE(address_.empty()) << "no dbus-daemon";
    const std::string ready = Start({"/usr/bin/python3", TARVELIN_FAKE_PORTAL, folder_ + "/calls"}, portalPid_,
                                    "DBUS_SESSION_BUS_ADDRESS=" + address_);
    ASSERT_EQ(ready, "ready");
  }
  static void TearDownTestSuite() {
    for (pid_t pid : {portalPid_, busPid_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  void SetUp() override {
    ASSERT_FALSE(address_.empty());
    std::ofstream(folder_ + "/calls", std::ios::trunc);
    bus_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(QString::fromStdString(address_), QStringLiteral("fake-portal")));
    ASSERT_TRUE(bus_->isConnected());
    Fake("SetAnswer", {QStringLiteral("grant")});
    Fake("SetVersion", {1u});
    Fake("RevokeTokens");
    Fake("SetShortcutsOffered", {false});
    Fake("SetShortcutsAnswer", {QStringLiteral("bind")});
  }
  void TearDown() override {
    // A round trip first: what the test's portal sent as it went (its
    // session's Close) is written down before the next test starts afresh.
    Fake("SetAnswer", {QStringLiteral("grant")});
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
  }

  // Starts `args` with its standard output on a pipe; its first line.
  static std::string Start(const std::vector<std::string>& args, pid_t& pid, const std::string& extraEnv) {
    int out[2];
    if (pipe(out) != 0) return {};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!extraEnv.empty()) env.push_back(extraEnv);
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string line;
    char c;
    while (spawned == 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    return line;
  }
  void Fake(const char* method, const QVariantList& arguments = {}) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.tarvelin.FakePortal"), QString::fromLatin1(method));
    call.setArguments(arguments);
    EXPECT_EQ(bus_->call(call).type(), QDBusMessage::ReplyMessage) << method;
  }
  std::vector<std::string> Calls() {
    std::vector<std::string> calls;
    std::ifstream in(folder_ + "/calls");
    for (std::string line; std::getline(in, line);) calls.push_back(line);
    return calls;
  }
  std::vector<std::string> CallsAfter(std::size_t first) {
    std::vector<std::string> calls = Calls();
    return {calls.begin() + static_cast<long>(std::min(first, calls.size())), calls.end()};
  }
  // What the portal was asked, leaving out the program's registration
  // (once for each connection, whichever asks first).
  std::vector<std::string> Asked(std::size_t first = 0) {
    std::vector<std::string> calls = CallsAfter(first);
    std::erase_if(calls, [](const std::string& call) { return call.rfind("Register ", 0) == 0; });
    return calls;
  }

  std::unique_ptr<QDBusConnection> bus_;
  static inline std::string folder_, address_;
  static inline pid_t busPid_ = -1, portalPid_ = -1;
};

using CallList = std::vector<std::string>;
const std::string kRegister = "Register app.tarvelin.tarvelin";
const CallList kAsking = {"CreateSession", "SelectDevices 3", "SelectSources 1 True", "Start"};
// A granted session's pointer is made at once, by a motion of nothing.
const std::string kNudge = "NotifyPointerMotion 0.0 0.0";

CallList Then(CallList first, const CallList& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

TEST_F(RemoteDesktopPortalFakeTest, AsksOnceForAPointerAndEveryMonitorThenClicksThroughTheirStreams) {
  RemoteDesktopPortal portal(*bus_);
  ASSERT_TRUE(portal.Offered());
  EXPECT_FALSE(portal.Granted());
  EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
  EXPECT_TRUE(portal.Asked());
  EXPECT_EQ(Calls(), Then(Then({kRegister}, kAsking), {kNudge}))
      << "the app id is registered before anything else is asked";
  RemoteDesktopPortal second(*bus_);
  EXPECT_EQ(Calls().size(), 6u) << "registered once for the connection";
  ASSERT_EQ(portal.Streams().size(), 2u);
  EXPECT_EQ(portal.Streams()[1].node, 41u);
  EXPECT_EQ(portal.Streams()[1].rect, (LayoutRect{1280, 200, 800, 600}));

  PortalMouse mouse(portal);
  mouse.MoveMouse(1500, 450);
  mouse.SingleClick();
  mouse.MoveMouse(-20, 30);
  mouse.DoubleClick();
  portal.NudgePointer();
  EXPECT_EQ(
      CallsAfter(6),
      (CallList{"NotifyPointerMotionAbsolute 41 220.0 250.0", "NotifyPointerButton 272 1", "NotifyPointerButton 272 0",
                "NotifyPointerMotionAbsolute 40 0.0 30.0", "NotifyPointerButton 272 1", "NotifyPointerButton 272 0",
                "NotifyPointerButton 272 1", "NotifyPointerButton 272 0", "NotifyPointerMotion 0.0 0.0"}));

  // Asked once for the program's life.
  const std::size_t before = Calls().size();
  EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
  EXPECT_FALSE(portal.Asked());
  EXPECT_EQ(Calls().size(), before);
}

TEST_F(RemoteDesktopPortalFakeTest, ARefusalSaysWhichAndLeavesNothingToClickThroughAndTheNextTimeAsksAgain) {
  struct Case {
    const char* answer;
    PortalConsent consent;
    bool closed;  // the session the portal made is let go
  } cases[] = {
      {"cancel", PortalConsent::kRefused, true},
      {"keyboard", PortalConsent::kNoPointer, true},
      {"error", PortalConsent::kFailed, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    std::ofstream(folder_ + "/calls", std::ios::trunc);
    auto owned = std::make_unique<RemoteDesktopPortal>(*bus_);
    RemoteDesktopPortal& portal = *owned;
    Fake("SetAnswer", {QString::fromLatin1(c.answer)});
    EXPECT_EQ(portal.Prepare(), c.consent);
    EXPECT_FALSE(portal.Granted());
    portal.MoveTo(10, 10);
    PortalMouse(portal).SingleClick();
    CallList expected = kAsking;
    if (c.closed) expected.push_back("Close");
    EXPECT_TRUE(PollFor([&] { return Asked() == expected; }, 5)) << ::testing::PrintToString(Calls());

    Fake("SetAnswer", {QStringLiteral("grant")});
    EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
    EXPECT_TRUE(portal.Asked());
    // The program's end lets the session go.
    owned.reset();
    EXPECT_TRUE(PollFor(
        [&] {
          const CallList calls = Calls();
          return !calls.empty() && calls.back() == "Close";
        },
        5));
  }
}

TEST_F(RemoteDesktopPortalFakeTest, ASessionTheUserEndsIsAskedForAgain) {
  RemoteDesktopPortal portal(*bus_);
  ASSERT_EQ(portal.Prepare(), PortalConsent::kGranted);
  Fake("CloseSession");
  ASSERT_TRUE(PollFor([&] { return !portal.Granted(); }, 5));
  const std::size_t before = Calls().size();
  portal.MoveTo(100, 100);
  EXPECT_EQ(Calls().size(), before) << "nothing goes to a session that ended";
  EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
  EXPECT_EQ(CallsAfter(before), Then(kAsking, {kNudge}));
}

TEST_F(RemoteDesktopPortalFakeTest, WhileTheDialogIsOpenTheProgramRespondsAndASecondRequestWaitsItsTurn) {
  RemoteDesktopPortal portal(*bus_);
  Fake("SetAnswer", {QStringLiteral("hold")});
  std::optional<PortalConsent> second;
  bool timerRan = false;
  // Events are handled while the user looks at the dialog: a second Start
  // arrives, then the user allows.
  QTimer::singleShot(200, [&] {
    timerRan = true;
    second = portal.Prepare();
    Fake("Answer", {QStringLiteral("grant")});
  });
  EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
  EXPECT_TRUE(timerRan);
  EXPECT_EQ(second, PortalConsent::kBusy);
  EXPECT_EQ(Asked(), Then(kAsking, {kNudge})) << "asked once";
}

// From version 2 the user's answer is remembered: its restore token is kept
// in the settings and spent at the next start of the program, which then
// gets its session with no dialog. Version 1 keeps nothing.
TEST_F(RemoteDesktopPortalFakeTest, FromVersionTwoTheNextStartOfTheProgramIsNotAskedAgain) {
  struct Case {
    unsigned version;
    CallList first, second;
    bool secondAsked;
    const char* kept;
  } cases[] = {
      {1, kAsking, kAsking, true, nullptr},
      {2,
       {"CreateSession", "SelectDevices 3 persist=2", "SelectSources 1 True", "Start"},
       {"CreateSession", "SelectDevices 3 persist=2 token=token1", "SelectSources 1 True", "Start restored"},
       false,
       "token2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::ofstream(folder_ + "/calls", std::ios::trunc);
    Fake("SetVersion", {c.version});
    FakeSettingsStore settings;
    for (const auto& [calls, asked] : {std::pair{c.first, true}, std::pair{c.second, c.secondAsked}}) {
      const std::size_t before = Calls().size();
      {
        RemoteDesktopPortal portal(*bus_, &settings);
        EXPECT_EQ(portal.Version(), c.version);
        EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
        EXPECT_EQ(portal.Asked(), asked);
        EXPECT_TRUE(portal.Granted());
      }
      EXPECT_TRUE(PollFor(
          [&] {
            return Asked(before) == Then(calls, {kNudge, "Close"});
          },
          5))
          << ::testing::PrintToString(CallsAfter(before));
    }
    if (c.kept) {
      EXPECT_EQ(settings.ReadSetting(kSettingPortalRestoreToken, "none"), c.kept)
          << "the new token replaces the spent one";
    } else {
      EXPECT_TRUE(settings.writes.empty()) << "version 1 stores nothing";
    }
  }
}

// Whatever stands in the way of a remembered answer leads back to the
// dialog, never to a failure: a token the portal no longer knows (the
// permission removed), one it refuses outright, a session the user ended
// from the desktop's indicator.
TEST_F(RemoteDesktopPortalFakeTest, ARememberedAnswerThatNoLongerHoldsBringsTheDialogBack) {
  Fake("SetVersion", {2u});
  const auto spent = [](const std::string& token) {
    return CallList{"CreateSession", "SelectDevices 3 persist=2 token=" + token, "SelectSources 1 True"};
  };
  const CallList asking = {"CreateSession", "SelectDevices 3 persist=2", "SelectSources 1 True", "Start"};
  {
    SCOPED_TRACE("permission removed: the token is unknown, the portal shows its dialog");
    FakeSettingsStore settings;
    settings.values[std::string(kSettingPortalRestoreToken)] = "forgotten";
    const std::size_t before = Calls().size();
    RemoteDesktopPortal portal(*bus_, &settings);
    // The user takes a moment over the dialog: the program learns it was
    // asked after all (F6 then asks to point again).
    Fake("SetAnswer", {QStringLiteral("hold")});
    QTimer::singleShot(1500, [&] { Fake("Answer", {QStringLiteral("grant")}); });
    EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
    Fake("SetAnswer", {QStringLiteral("grant")});
    EXPECT_TRUE(portal.Asked());
    EXPECT_EQ(Asked(before), Then(spent("forgotten"), {"Start", kNudge}));
    EXPECT_NE(settings.ReadSetting(kSettingPortalRestoreToken, ""), "forgotten");
    EXPECT_NE(settings.ReadSetting(kSettingPortalRestoreToken, ""), "");
  }
  {
    SCOPED_TRACE("a token refused with an error: asked again at once, without it");
    Fake("SetAnswer", {QStringLiteral("refuse-token")});
    FakeSettingsStore settings;
    settings.values[std::string(kSettingPortalRestoreToken)] = "stale";
    const std::size_t before = Calls().size();
    RemoteDesktopPortal portal(*bus_, &settings);
    EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
    EXPECT_TRUE(portal.Asked());
    EXPECT_EQ(Asked(before), Then(Then(spent("stale"), {"Start", "Close"}), Then(asking, {kNudge})));
    EXPECT_NE(settings.ReadSetting(kSettingPortalRestoreToken, "stale"), "stale");
    Fake("SetAnswer", {QStringLiteral("grant")});
  }
  {
    SCOPED_TRACE("the user ends the sharing: the next Start asks");
    FakeSettingsStore settings;
    RemoteDesktopPortal portal(*bus_, &settings);
    ASSERT_EQ(portal.Prepare(), PortalConsent::kGranted);
    ASSERT_NE(settings.ReadSetting(kSettingPortalRestoreToken, ""), "");
    Fake("CloseSession");
    ASSERT_TRUE(PollFor([&] { return !portal.Granted(); }, 5));
    EXPECT_EQ(settings.ReadSetting(kSettingPortalRestoreToken, "none"), "");
    const std::size_t before = Calls().size();
    EXPECT_EQ(portal.Prepare(), PortalConsent::kGranted);
    EXPECT_TRUE(portal.Asked());
    EXPECT_EQ(Asked(before), Then(asking, {kNudge}));
  }
}

// The stop key through the GlobalShortcuts portal: the keys are the
// program's for a run only, and a press reaches it as a signal.
using PortalStopKeyFakeTest = RemoteDesktopPortalFakeTest;

TEST_F(PortalStopKeyFakeTest, TheKeysAreBoundForARunOnlyAndTheDesktopAsksAboutThemOnce) {
  Fake("SetShortcutsOffered", {true});
  PlaybackState state;
  PortalStopKey key(state, *bus_);
  ASSERT_TRUE(key.Available());
  const CallList binding = {"Shortcuts.CreateSession", "BindShortcuts stop-run=CTRL+s stop-run-alt=CTRL+ALT+s dialog"};
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const std::size_t before = Calls().size();
    key.InstallKeyboardHook();
    EXPECT_TRUE(key.Installed());
    CallList expected = binding;
    if (run == 2) expected[1] = "BindShortcuts stop-run=CTRL+s stop-run-alt=CTRL+ALT+s";  // no dialog again
    EXPECT_EQ(Asked(before), expected);
    for (const char* shortcut : {"stop-run", "stop-run-alt"}) {
      state.stopRequested = false;
      Fake("Activate", {QString::fromLatin1(shortcut)});
      EXPECT_TRUE(PollFor([&] { return state.stopRequested; }, 5)) << shortcut;
    }
    key.RemoveKeyboardHook();
    EXPECT_FALSE(key.Installed());
    EXPECT_EQ(Asked(before).back(), "Close keys") << "outside a run the keys belong to other programs";
    state.stopRequested = false;
    Fake("Activate", {QStringLiteral("stop-run")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.stopRequested);
  }
}

TEST_F(PortalStopKeyFakeTest, WhatTheDesktopBoundCountsAndKeysItDidNotBindLeaveNothingBehind) {
  Fake("SetShortcutsOffered", {true});
  struct Case {
    const char* answer;
    bool bound;
  } cases[] = {{"cancel", false}, {"none", false}, {"bind-2", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    Fake("SetShortcutsAnswer", {QString::fromLatin1(c.answer)});
    PlaybackState state;
    PortalStopKey key(state, *bus_);
    const std::size_t before = Calls().size();
    key.InstallKeyboardHook();
    EXPECT_EQ(key.Installed(), c.bound);
    EXPECT_EQ(Asked(before).back() == "Close keys", !c.bound);
    key.RemoveKeyboardHook();
    EXPECT_EQ(Asked(before).back(), "Close keys");
  }
  PlaybackState state;
  Fake("SetShortcutsAnswer", {QStringLiteral("no-desktop")});
  EXPECT_FALSE(PortalStopKey(state, *bus_).Available()) << "global shortcuts with no desktop behind them";
  Fake("SetShortcutsOffered", {false});
  EXPECT_FALSE(PortalStopKey(state, *bus_).Available()) << "a portal without global shortcuts";
}

}  // namespace
}  // namespace tarvelin
