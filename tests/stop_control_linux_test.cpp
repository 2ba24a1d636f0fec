/*
 * Checks the stop channel on Linux: a StopControlServer owns a Unix socket at a given path and
 * runs its callback when a stop request arrives, and SendStopRequest returns an exit code for
 * stopped, no run going, or no instance answering. Each fixture test gets a fresh folder for the
 * socket, and the server is served from the test thread while the request runs on another.
 * StopSocketPath is checked on its own for how it names the socket from the environment.
 */
#include "linux/stop_control_linux.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>

#include "linux/command_line.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

class StopControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six trailing X characters in place, so the array must be writable and
    // the folder name is read back from it.
    char pattern[] = "/tmp/tarvelin-stop-test.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    path = (folder / "tarvelin-test.sock").string();
  }
  void TearDown() override { fs::remove_all(folder); }

  // Asks from another thread, as another process would, while this one
  // answers.
  int AskWhileServing(StopControlServer& server) {
    // The request blocks until answered and this server does its work in HandlePending, so the
    // request runs on its own thread while this loop keeps serving every 5 ms until the future is
    // ready.
    auto asked = std::async(std::launch::async, [this] { return SendStopRequest(path); });
    while (asked.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) server.HandlePending();
    return asked.get();
  }

  fs::path folder;
  std::string path;
};

TEST_F(StopControlTest, AnswersStoppedNoRunAndNoInstance) {
  EXPECT_EQ(SendStopRequest(path), kStopExitNoInstance);
  bool running = true;
  int stops = 0;
  {
    StopControlServer server(path, [&] {
      ++stops;
      // The callback reports whether a run was going: true on the first call and false after,
      // which the client sees as stopped and then as no run.
      const bool was = running;
      running = false;
      return was;
    });
    ASSERT_GE(server.Fd(), 0);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Masking with 077 keeps only the group and other permission bits, and all of them must be
    // clear.
    EXPECT_EQ(info.st_mode & 077, 0u) << "others may not reach the socket";
    EXPECT_EQ(AskWhileServing(server), kStopExitStopped);
    EXPECT_EQ(AskWhileServing(server), kStopExitNoRun);
    EXPECT_EQ(stops, 2);
  }
  EXPECT_FALSE(fs::exists(path)) << "the socket goes with the program";
  EXPECT_EQ(SendStopRequest(path), kStopExitNoInstance);
}

TEST_F(StopControlTest, ASocketLeftByAKilledProgramIsTakenOverAndALiveOneIsNot) {
  // What a killed program leaves: a bound socket nobody listens on.
  {
    // Binding and closing without listen leaves the socket file in place with nobody to accept, so
    // a client finds no instance although the file exists.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
  }
  EXPECT_EQ(SendStopRequest(path), kStopExitNoInstance);
  StopControlServer first(path, [] { return true; });
  ASSERT_GE(first.Fd(), 0);
  // The first server now listens, so the second must fail rather than replace its socket.
  StopControlServer second(path, [] { return false; });
  EXPECT_LT(second.Fd(), 0) << "a second instance leaves the first one's socket alone";
  EXPECT_EQ(AskWhileServing(first), kStopExitStopped);
}

TEST_F(StopControlTest, SomethingElseOnTheSocketIsNoRequest) {
  bool asked = false;
  StopControlServer server(path, [&] { return asked = true; });
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(send(fd, "halt\n", 5, 0), 5);
  server.HandlePending();
  char reply = 0;
  // recv returning 0 means the server closed the connection without writing a byte.
  EXPECT_EQ(recv(fd, &reply, 1, 0), 0) << "closed without an answer";
  close(fd);
  EXPECT_FALSE(asked);
}

TEST(StopSocketPathTest, NamedForTheDisplayInTheRuntimeFolder) {
  const auto restore = [](const char* name, const char* value) {
    if (value) setenv(name, value, 1); else unsetenv(name);
  };
  const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
  const std::string wayland = std::getenv("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : "";
  const std::string x11 = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  setenv("WAYLAND_DISPLAY", "/tmp/rig/wayland-1", 1);
  // Only the last part of the Wayland display path goes into the name.
  EXPECT_EQ(StopSocketPath(), "/run/user/1000/tarvelin-wayland-1.sock");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":12.0", 1);
  // The colon of the X display name becomes an underscore, so ":12.0" gives tarvelin-_12.0.sock.
  EXPECT_EQ(StopSocketPath(), "/run/user/1000/tarvelin-_12.0.sock");
  restore("XDG_RUNTIME_DIR", runtime.empty() ? nullptr : runtime.c_str());
  restore("WAYLAND_DISPLAY", wayland.empty() ? nullptr : wayland.c_str());
  restore("DISPLAY", x11.empty() ? nullptr : x11.c_str());
}

}  // namespace
}  // namespace tarvelin
