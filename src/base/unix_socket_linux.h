#pragma once

#include <string>

struct sockaddr_un;

namespace tarvelin {

// A local stream socket's address; false when the path does not fit.
bool FillUnixAddress(const std::string& path, sockaddr_un& address);

// A connected local stream socket (close-on-exec), or -1.
int ConnectUnixSocket(const std::string& path);

// Waits at most `ms` for `fd` to be readable, through signals.
bool WaitReadable(int fd, int ms);

// Sends all of `bytes`; false when the peer went away.
bool SendAll(int fd, const std::string& bytes);

}  // namespace tarvelin
