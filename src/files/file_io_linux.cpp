#include "files/file_io_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "base/command_runner.h"

namespace tarvelin {

std::string_view FileErrorDescription(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ELOOP: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EBUSY: return kPermissionDenied;
    case ENOMEM: return kOutOfMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case EIO: return kDeviceIoError;
    default: return kFileAccessError;
  }
}

namespace {

[[noreturn]] void ThrowErrno(int error = errno) { throw StepFailure(FileErrorDescription(error)); }

// ENOENT stands for a missing file and a missing folder alike; the report
// tells them apart, as on Windows.
[[noreturn]] void ThrowErrnoFor(const std::string& path, int error = errno) {
  if (error == ENOENT) {
    const std::size_t slash = path.find_last_of('/');
    struct stat info {};
    if (slash != std::string::npos && slash > 0 && ::stat(path.substr(0, slash).c_str(), &info) != 0) {
      throw StepFailure(kPathNotFound);
    }
  }
  ThrowErrno(error);
}

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  bool Close() {
    if (fd_ < 0) return true;
    const int result = ::close(std::exchange(fd_, -1));
    return result == 0 || errno == EINTR;
  }

 private:
  int fd_;
};

// read and write move at most this much per call.
constexpr std::size_t kChunk = 1u << 30;

class LinuxReader : public FileReader {
 public:
  explicit LinuxReader(int fd) : file_(fd) {}

  std::uint64_t Length() override {
    struct stat info {};
    if (fstat(file_.Get(), &info) != 0) ThrowErrno();
    return static_cast<std::uint64_t>(info.st_size);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t got = ::read(file_.Get(), buffer + done, std::min(size - done, kChunk));
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno();
      }
      if (got == 0) break;  // the file became shorter since its length was taken
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void Close() override {
    if (!file_.Close()) ThrowErrno();
  }

 private:
  Descriptor file_;
};

// Writes to `temp` and, on Commit, renames it over `target`.
class LinuxReplacer : public FileReplacer {
 public:
  LinuxReplacer(std::string target, std::string temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), file_(fd) {}

  ~LinuxReplacer() override {
    if (committed_) return;
    file_.Close();
    ::unlink(temp_.c_str());
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t written = ::write(file_.Get(), bytes.data(), std::min(bytes.size(), kChunk));
      if (written < 0) {
        if (errno == EINTR) continue;
        ThrowErrno();
      }
      if (written == 0) throw StepFailure(kDiskFull);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    // On disk before the rename, so a crash cannot leave an empty file under
    // the target's name.
    if (::fsync(file_.Get()) != 0 && errno != EINVAL) ThrowErrno();
  }

  void Commit() override {
    if (!file_.Close()) ThrowErrno();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) ThrowErrno();
    committed_ = true;
  }

 private:
  std::string target_;
  std::string temp_;
  Descriptor file_;
  bool committed_ = false;
};

std::atomic<unsigned> tempCounter{0};

}  // namespace

std::unique_ptr<FileReader> FileSystemLinux::OpenForReading(std::string_view path) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowErrnoFor(name);
  auto reader = std::make_unique<LinuxReader>(fd);
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) throw StepFailure(kFileAccessError);
  return reader;
}

std::unique_ptr<FileReplacer> FileSystemLinux::CreateReplacing(std::string_view path) {
  std::string target(path);
  if (target.empty()) throw StepFailure(kBadFileName);
  // A link is written through: the file it points to gets the new text and
  // the link stays.
  if (char* resolved = ::realpath(target.c_str(), nullptr)) {
    target = resolved;
    std::free(resolved);
  }

  // A target that may not be written fails here, at creation, rather than
  // after the new text is on disk.
  mode_t mode = 0666 & ~[] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
  }();
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) throw StepFailure(kFileAccessError);
    // A file nobody may write is read-only, also for root.
    if ((info.st_mode & 0222) == 0) throw StepFailure(kPermissionDenied);
    if (::access(target.c_str(), W_OK) != 0) ThrowErrno();
    mode = info.st_mode & 07777;
  }

  // The temporary file sits in the target's folder, so the rename never
  // crosses a file system.
  const std::size_t slash = target.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  for (int attempt = 0;; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".~tarvelin-%ld-%x.tmp", static_cast<long>(::getpid()), tempCounter.fetch_add(1));
    std::string temp = folder + name;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      auto replacer = std::make_unique<LinuxReplacer>(target, std::move(temp), fd);
      ::fchmod(fd, mode);  // the old file's rights, or a new file's
      return replacer;
    }
    if (errno != EEXIST || attempt >= 100) ThrowErrnoFor(target);
  }
}

}  // namespace tarvelin
