#pragma once

// What the outside-in suites on Linux share: polling with a deadline, running
// shell commands and other processes, and reading what they left behind.
#include <fcntl.h>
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

extern char** environ;

namespace tarvelin {

// Whether `condition` came true before the deadline, checked every `step`.
inline bool PollFor(const std::function<bool()>& condition, double seconds = 30.0,
                    std::chrono::milliseconds step = std::chrono::milliseconds(150)) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(step);
  }
  return true;
}

// The standard output of a shell command.
inline std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// A shell command's exit code (-1 when it did not exit), its output dropped.
inline int Shell(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `text` quoted for the shell.
inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// An environment variable, empty where it is not set.
inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

#ifdef TARVELIN_PROGRAM
// The program under test: the build's own, or an installed one
// (TARVELIN_PROGRAM_UNDER_TEST, as the Debian 13 rig sets it).
inline std::string ProgramUnderTest() {
  const std::string installed = Env("TARVELIN_PROGRAM_UNDER_TEST");
  return installed.empty() ? TARVELIN_PROGRAM : installed;
}
#endif

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Twips to pixels at `dpi` dots per inch: Qt's 96 logical dots at scale 1.
inline int Px(int twips, int dpi = 96) { return (twips * dpi + 720) / 1440; }

// The list a settings file holds, as the program wrote it; "<none>" without
// one.
inline std::string StoredActionsIn(const std::filesystem::path& settingsFile) {
  for (const std::string& line : Lines(ReadAll(settingsFile))) {
    if (line.rfind("Actions=", 0) == 0) return line.substr(8);
  }
  return "<none>";
}

// Starts `args` with `env` over this process's environment; standard input
// from `stdinFd` (else /dev/null), standard output to `stdoutFd` (else
// `outFile`), standard error to `outFile`; with no `outFile` both are this
// process's. -1 when it could not start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                   const std::string& outFile = {}, int stdinFd = -1, int stdoutFd = -1) {
  std::vector<std::string> entries;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    if (!env.count(entry.substr(0, entry.find('=')))) entries.push_back(entry);
  }
  for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (auto& e : entries) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdinFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdinFd, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (stdoutFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
  } else if (!outFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  if (!outFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Waits for the process to end; its exit code, or -1 after the deadline.
inline int Reap(pid_t pid, double seconds = 30.0) {
  int status = 0;
  if (!PollFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Ends the process the polite way first (SIGTERM, then SIGKILL after 10 s),
// and forgets it.
inline void EndProcess(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  if (Reap(pid, 10) < 0) {
    ::kill(pid, SIGKILL);
    Reap(pid);
  }
  pid = -1;
}

}  // namespace tarvelin
