/*
 * Helpers for local stream sockets: they build an address, connect, wait until a descriptor is
 * readable and send a whole buffer. Descriptors are plain ints, and ConnectUnixSocket reports
 * failure as -1.
 */
#include "base/unix_socket_linux.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarvelin {

bool FillUnixAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // sun_path must also hold the terminating NUL, so a path as long as the array is rejected.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int ConnectUnixSocket(const std::string& path) {
  sockaddr_un address;
  if (!FillUnixAddress(path, address)) return -1;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool WaitReadable(int fd, int ms) {
  pollfd entry{fd, POLLIN, 0};
  int ready;
  // An interrupted poll is retried, each time with the full timeout again; a timeout or any other
  // error gives false.
  while ((ready = poll(&entry, 1, ms)) < 0 && errno == EINTR) {
  }
  return ready > 0;
}

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL makes a closed peer an error return instead of SIGPIPE. A partial send
    // continues from where it stopped, and zero bytes sent ends with false.
    const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace tarvelin
