/*
 * Binds the stop keys over sway's IPC only while a run lasts, and turns sway's binding events into
 * a stop request. The constructor opens two connections to the same socket. Commands and their
 * replies use one of them; the other is subscribed to binding events. Request sends one message
 * and reads until a reply of the same type arrives or two seconds pass. InstallKeyboardHook saves
 * the configuration's own bindings for the stop combos before binding them. RemoveKeyboardHook
 * unbinds the combos and replays the saved lines, and HandlePendingEvents drains the event socket
 * without blocking.
 */
#include "playback/stop_key_sway_linux.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "base/unix_socket_linux.h"

namespace tarvelin {
namespace {

// Reads what is there (waiting at most `ms` for the first bytes); false when
// the connection has ended.
bool ReadInto(int fd, SwayIpcReader& reader, int ms) {
  // A timeout or poll failure counts as still connected; the caller's deadline decides when to
  // give up.
  pollfd entry{fd, POLLIN, 0};
  if (poll(&entry, 1, ms) <= 0) return true;
  char buffer[4096];
  const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
  if (n == 0) return false;
  // An interrupted or empty non-blocking read is not an end of the connection; any other error is.
  if (n < 0) return errno == EAGAIN || errno == EINTR;
  reader.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
  return true;
}

}  // namespace

// The pid makes the nop command unique to this process, e.g. "nop tarvelin-stop-4242". Only events
// that name exactly this command count.
SwayStopKey::SwayStopKey(const std::string& socketPath, PlaybackState& state)
    : state_(state), nopCommand_("nop tarvelin-stop-" + std::to_string(getpid())) {
  commandFd_ = ConnectUnixSocket(socketPath);
  eventFd_ = ConnectUnixSocket(socketPath);
  // If either connection fails, both descriptors are left at -1, which is how Available() reports
  // false.
  if (commandFd_ < 0 || eventFd_ < 0) {
    if (commandFd_ >= 0) close(commandFd_);
    if (eventFd_ >= 0) close(eventFd_);
    commandFd_ = eventFd_ = -1;
    return;
  }
  // If sway refuses the subscription, the object is also left unavailable.
  const auto reply = Request(eventFd_, events_, kSwaySubscribe, "[\"binding\"]");
  if (!reply || !AllSucceeded(reply->payload)) {
    close(commandFd_);
    close(eventFd_);
    commandFd_ = eventFd_ = -1;
  }
}

SwayStopKey::~SwayStopKey() {
  RemoveKeyboardHook();
  if (commandFd_ >= 0) close(commandFd_);
  if (eventFd_ >= 0) close(eventFd_);
}

std::optional<SwayIpcReply> SwayStopKey::Request(int fd, SwayIpcReader& reader, std::uint32_t type,
                                                 const std::string& payload) {
  if (!SendAll(fd, SwayIpcMessage(type, payload))) return std::nullopt;
  // The two seconds bound the whole exchange. The poll timeout shrinks on each pass instead of
  // restarting for every read.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  for (;;) {
    while (auto message = reader.Next()) {
      if (message->type == type) return message;
      // An event read while waiting for a reply on the event connection.
      if (fd == eventFd_ && message->type == kSwayBindingEvent && installed_ &&
          IsBindingRun(message->payload, nopCommand_)) {
        state_.stopRequested = true;
      }
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // A passed deadline, a stream that has lost its framing, or a closed connection all give no
    // reply.
    if (left <= 0 || reader.Broken() || !ReadInto(fd, reader, static_cast<int>(left))) return std::nullopt;
  }
}

bool SwayStopKey::RunCommand(const std::string& command) {
  const auto reply = Request(commandFd_, commandReplies_, kSwayRunCommand, command);
  return reply && AllSucceeded(reply->payload);
}

void SwayStopKey::InstallKeyboardHook() {
  if (!Available() || installed_) return;
  // What the user's configuration binds to the same keys comes back after
  // the run.
  userBindings_.clear();
  // If the configuration cannot be fetched, there is simply nothing to restore; the keys are still
  // bound.
  if (const auto config = Request(commandFd_, commandReplies_, kSwayGetConfig, "")) {
    const std::string text = JsonStringField(config->payload, "config").value_or("");
    for (const char* combo : kSwayStopCombos) {
      if (auto binding = ConfiguredBinding(text, combo)) userBindings_.push_back(std::move(*binding));
    }
  }
  bool bound = false;
  for (const char* combo : kSwayStopCombos) {
    // Counts as installed if at least one combo was accepted, so the run keeps whichever stop key
    // sway took.
    bound |= RunCommand(std::string("bindsym --no-repeat ") + combo + " " + nopCommand_);
  }
  installed_ = bound;
  // Handles whatever is already waiting on the event socket, now with installed_ set.
  HandlePendingEvents();
}

void SwayStopKey::RemoveKeyboardHook() {
  if (!installed_) return;
  // Unbinds first, then runs the saved bindsym lines as commands, which puts the configuration's
  // binding for the same keys back.
  for (const char* combo : kSwayStopCombos) RunCommand(std::string("unbindsym ") + combo);
  for (const std::string& binding : userBindings_) RunCommand(binding);
  userBindings_.clear();
  installed_ = false;
  HandlePendingEvents();  // drops what arrived before the remove
}

void SwayStopKey::HandlePendingEvents() {
  if (eventFd_ < 0) return;
  for (;;) {
    // A zero timeout reads only what has already arrived, so the caller's event loop never blocks
    // here.
    pollfd entry{eventFd_, POLLIN, 0};
    if (poll(&entry, 1, 0) <= 0) break;
    char buffer[4096];
    const ssize_t n = recv(eventFd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    if (n <= 0) {
      // sway went away: no more events, and no socket to watch.
      lost_ = true;
      break;
    }
    events_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  // Whole messages are handled after the drain. A partial message stays buffered until the next
  // call.
  while (auto message = events_.Next()) {
    if (message->type == kSwayBindingEvent && installed_ && IsBindingRun(message->payload, nopCommand_)) {
      state_.stopRequested = true;
    }
  }
  // A stream that has lost its framing can no longer be read, so it is treated like a closed
  // connection.
  if (events_.Broken()) lost_ = true;
}

}  // namespace tarvelin
