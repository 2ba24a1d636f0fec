#pragma once

// A helper process of the outside-in suites that takes one command a line on
// its standard input and answers with lines, the last "ok" (or "error ..."),
// after a first line that says it is ready.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "outside_support_linux.h"

namespace tarvelin {

class HelperProcess {
 public:
  // `name`: what failures call it.
  explicit HelperProcess(std::string name) : name_(std::move(name)) {}
  ~HelperProcess() { Stop(); }
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

  // Starts `args` with its standard error in `log`; empty, or why it did
  // not start. Ready when its first line begins with `ready`.
  std::string Start(const std::vector<std::string>& args, const std::filesystem::path& log, const std::string& ready) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return "no pipes";
    pid_ = Spawn(args, {}, log.string(), in[0], out[1]);
    close(in[0]);
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    if (pid_ <= 0) return name_ + " did not start";
    std::string line;
    if (!ReadLine(line, 30)) return name_ + " said nothing";
    if (line.rfind(ready, 0) != 0) return name_ + ": " + line;
    return {};
  }
  // Ends it by closing its input, the hard way after 5 s.
  void Stop() {
    if (to_ >= 0) close(to_);
    if (from_ >= 0) close(from_);
    to_ = from_ = -1;
    if (pid_ > 0 && Reap(pid_, 5) < 0) EndProcess(pid_);
    pid_ = -1;
  }
  // One command; the lines it printed before its "ok". A refusal fails the
  // test.
  std::vector<std::string> Do(const std::string& command) {
    std::vector<std::string> lines;
    const std::string text = command + "\n";
    if (to_ < 0 || write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ADD_FAILURE() << name_ << " is gone (" << command << ")";
      return lines;
    }
    for (std::string line; ReadLine(line, 30);) {
      if (line == "ok") return lines;
      if (line.rfind("error", 0) == 0) {
        ADD_FAILURE() << name_ << ": " << command << ": " << line;
        return lines;
      }
      lines.push_back(line);
    }
    ADD_FAILURE() << name_ << " did not answer: " << command;
    return lines;
  }

 private:
  bool ReadLine(std::string& line, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
      if (const auto end = buffered_.find('\n'); end != std::string::npos) {
        line = buffered_.substr(0, end);
        buffered_.erase(0, end + 1);
        return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd entry{from_, POLLIN, 0};
      if (poll(&entry, 1, static_cast<int>(left)) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(from_, buffer, sizeof buffer);
      if (n <= 0) return false;
      buffered_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  std::string name_;
  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
  std::string buffered_;
};

}  // namespace tarvelin
