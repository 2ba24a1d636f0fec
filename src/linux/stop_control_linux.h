#pragma once

#include <functional>
#include <string>

namespace tarvelin {

// Where the running program listens for `tarvelin --stop`: a socket in
// XDG_RUNTIME_DIR (else a 0700 folder of the user's own under /tmp), named
// for the session's display, so programs on two displays do not meet.
std::string StopSocketPath();

// The running program's side. `stopRun` stops the run in progress and says
// whether there was one. Only the program's own user is answered.
class StopControlServer {
 public:
  StopControlServer(std::string path, std::function<bool()> stopRun);
  ~StopControlServer();
  StopControlServer(const StopControlServer&) = delete;
  StopControlServer& operator=(const StopControlServer&) = delete;

  // -1 when another instance already answers there, or the socket could not
  // be made.
  int Fd() const { return fd_; }
  // Answers the requests that are waiting; called when Fd() is readable.
  void HandlePending();

 private:
  std::string path_;
  std::function<bool()> stopRun_;
  int fd_ = -1;
};

// `tarvelin --stop`: asks the instance at `path` and returns the exit code
// (kStopExitStopped, kStopExitNoRun or kStopExitNoInstance).
int SendStopRequest(const std::string& path);

}  // namespace tarvelin
