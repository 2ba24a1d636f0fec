// The user's hands in the outside-in tests on Wayland: one pointer and one
// keyboard that live as long as this process, made before the program under
// test starts (a seat without devices has no pointer for it to see).
// Commands on standard input, one a line; each is answered on standard
// output once the compositor has it:
//   move X Y          the pointer to a position of the global layout
//   click [N]         N left clicks where the pointer is (default 1)
//   press | release   the left button alone
//   key CHORD         a key or chord typed: F6, Home, Return, ctrl+s, ctrl+alt+s
//   keydown KEY | keyup KEY
//   outputs           "output NAME X Y WIDTH HEIGHT" per output
//   windows           KWin, labwc: "window ID X Y WIDTH HEIGHT STATE PID APP_ID TITLE" per window
//                     (labwc tells no place, size or pid: see WaylandUserInput)
//   activate ID | close ID   KWin, labwc: as a taskbar entry and its close item do
//   sync
// Answers: "ok", or "error WHY". The first line is "ready KIND" (KIND
// virtual-pointer or fake-input), or "error WHY" and exit status 1.
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "wayland_user_input.h"

namespace {

using tarvelin::WaylandUserInput;

std::string Handle(WaylandUserInput& input, const std::string& line) {
  std::istringstream in(line);
  std::string command;
  in >> command;
  if (command.empty() || command == "sync") return input.Roundtrip() ? "ok" : "error lost the compositor";
  if (command == "move") {
    int x, y;
    if (!(in >> x >> y)) return "error usage: move X Y";
    input.MoveTo(x, y);
  } else if (command == "click") {
    int count = 1;
    in >> count;
    for (int i = 0; i < count; ++i) {
      input.LeftButton(true);
      input.LeftButton(false);
      // Each click on its own, so that a double click is two clicks.
      if (!input.Roundtrip()) return "error lost the compositor";
    }
  } else if (command == "press" || command == "release") {
    input.LeftButton(command == "press");
  } else if (command == "key" || command == "keydown" || command == "keyup") {
    std::string keys;
    in >> keys;
    const bool known = command == "key" ? input.Chord(keys) : input.Key(keys, command == "keydown");
    if (!known) return "error unknown key " + keys;
  } else if (command == "outputs") {
    if (!input.Roundtrip()) return "error lost the compositor";
    for (const auto& o : input.Outputs()) {
      std::printf("output %s %d %d %d %d\n", o.name.c_str(), o.x, o.y, o.width, o.height);
    }
  } else if (command == "windows") {
    if (!input.HasWindowList()) return "error no window list here";
    if (!input.Roundtrip()) return "error lost the compositor";
    for (const auto& w : input.Windows()) {
      std::printf("window %u %d %d %d %d %u %u %s %s\n", w.id, w.x, w.y, w.width, w.height, w.state, w.pid,
                  w.appId.empty() ? "-" : w.appId.c_str(), w.title.c_str());
    }
  } else if (command == "activate" || command == "close") {
    unsigned id = 0;
    if (!(in >> id)) return "error usage: " + command + " ID";
    const bool done = command == "activate" ? input.Activate(id) : input.Close(id);
    if (!done) return "error no window " + std::to_string(id);
  } else {
    return "error unknown command " + command;
  }
  return input.Roundtrip() ? "ok" : "error lost the compositor";
}

}  // namespace

int main() {
  WaylandUserInput input;
  if (!input.Error().empty()) {
    std::printf("error %s\n", input.Error().c_str());
    return 1;
  }
  std::printf("ready %s\n", input.Kind().c_str());
  std::fflush(stdout);
  std::string pending;
  for (;;) {
    // The compositor's events are read as they come, between commands too.
    if (!input.Pump()) {
      std::printf("error lost the compositor\n");
      return 1;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wl_display_get_fd(input.Display()), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return 1;
    if (!(fds[0].revents & (POLLIN | POLLHUP))) continue;
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;  // the test ended
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      std::printf("%s\n", Handle(input, line).c_str());
      std::fflush(stdout);
    }
  }
}
