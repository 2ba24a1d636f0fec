#include "linux/stop_control_linux.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/unix_socket_linux.h"
#include "linux/command_line.h"

namespace tarvelin {
namespace {

constexpr char kStopRequest[] = "stop\n";
constexpr char kReplyStopped = '0';
constexpr char kReplyNoRun = '1';

// A folder of the user's own: made 0700 when missing, refused when it is
// somebody else's or open to others.
bool PrivateFolder(const std::string& folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string SessionKey() {
  std::string key;
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
    key = wayland;
    if (const auto slash = key.rfind('/'); slash != std::string::npos) key = key.substr(slash + 1);
  } else if (const char* x11 = std::getenv("DISPLAY"); x11 && *x11) {
    key = x11;
  } else {
    key = "default";
  }
  for (char& c : key) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
    if (!plain) c = '_';
  }
  return key;
}

}  // namespace

std::string StopSocketPath() {
  std::string folder;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && runtime[0] == '/') {
    folder = runtime;
  } else {
    folder = "/tmp/tarvelin-" + std::to_string(getuid());
    if (!PrivateFolder(folder)) return {};
  }
  return folder + "/tarvelin-" + SessionKey() + ".sock";
}

StopControlServer::StopControlServer(std::string path, std::function<bool()> stopRun)
    : path_(std::move(path)), stopRun_(std::move(stopRun)) {
  sockaddr_un address;
  if (path_.empty() || !FillUnixAddress(path_, address)) return;
  // A socket that answers belongs to a running instance: leave it to that
  // one. One that does not was left by a program that was killed.
  if (const int other = ConnectUnixSocket(path_); other >= 0) {
    close(other);
    path_.clear();
    return;
  }
  unlink(path_.c_str());
  fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd_ < 0) return;
  const mode_t mask = umask(077);
  const bool bound = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  if (!bound || listen(fd_, 8) != 0) {
    close(fd_);
    fd_ = -1;
    if (bound) unlink(path_.c_str());
    path_.clear();
  }
}

StopControlServer::~StopControlServer() {
  if (fd_ < 0) return;
  close(fd_);
  unlink(path_.c_str());
}

void StopControlServer::HandlePending() {
  if (fd_ < 0) return;
  for (;;) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) return;  // none left (EAGAIN), or a client that gave up
    ucred peer{};
    socklen_t length = sizeof peer;
    const bool ours = getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == getuid();
    char request[sizeof kStopRequest] = {};
    // The request follows the connect at once; a client that sends nothing
    // holds the program up for a moment at most.
    const bool asked = ours && WaitReadable(client, 500) &&
                       recv(client, request, sizeof request - 1, 0) == static_cast<ssize_t>(sizeof request - 1) &&
                       std::strcmp(request, kStopRequest) == 0;
    if (asked) {
      const char reply = stopRun_() ? kReplyStopped : kReplyNoRun;
      [[maybe_unused]] const ssize_t sent = send(client, &reply, 1, MSG_NOSIGNAL);
    }
    close(client);
  }
}

int SendStopRequest(const std::string& path) {
  if (path.empty()) return kStopExitNoInstance;
  const int fd = ConnectUnixSocket(path);
  if (fd < 0) return kStopExitNoInstance;
  int result = kStopExitNoInstance;
  char reply = 0;
  if (send(fd, kStopRequest, sizeof kStopRequest - 1, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kStopRequest - 1) &&
      WaitReadable(fd, 10000) && recv(fd, &reply, 1, 0) == 1) {
    if (reply == kReplyStopped) result = kStopExitStopped;
    if (reply == kReplyNoRun) result = kStopExitNoRun;
  }
  close(fd);
  return result;
}

}  // namespace tarvelin
