#include "files/file_io_win32.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <utility>

#include "base/command_runner.h"
#include "base/text_win32.h"

namespace tarvelin {

std::string_view FileErrorDescription(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY: return kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED: return kPermissionDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kOutOfMemory;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return kDiskFull;
    case ERROR_INVALID_NAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BAD_PATHNAME: return kBadFileName;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_IO_DEVICE: return kDeviceIoError;
    default: return kFileAccessError;
  }
}

std::wstring LongPath(std::wstring_view path) {
  // Below this length the plain form works, for the target and for a
  // temporary name beside it alike.
  constexpr std::size_t kPlainLimit = MAX_PATH - 12;
  std::wstring out(path);
  if (path.size() < kPlainLimit || path.starts_with(L"\\\\?\\") || path.starts_with(L"\\\\.\\")) return out;
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return L"\\\\?\\" + out;
  if (path.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + out.substr(2);
  return out;
}

namespace {

[[noreturn]] void ThrowLastError() { throw StepFailure(FileErrorDescription(GetLastError())); }

std::wstring FullPath(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  needed = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (needed == 0 || needed >= full.size()) return path;
  full.resize(needed);
  return full;
}

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kChunk = 1u << 30;

class Win32Reader : public FileReader {
 public:
  explicit Win32Reader(FileHandle file) : file_(std::move(file)) {}

  std::uint64_t Length() override {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file_.Get(), &size)) ThrowLastError();
    return static_cast<std::uint64_t>(size.QuadPart);
  }

  std::size_t Read(char* buffer, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      const DWORD want = static_cast<DWORD>(std::min(size - done, kChunk));
      DWORD got = 0;
      if (!ReadFile(file_.Get(), buffer + done, want, &got, nullptr)) ThrowLastError();
      if (got == 0) break;  // the file became shorter since its length was taken
      done += got;
    }
    return done;
  }

  void Close() override {
    if (!file_.Close()) ThrowLastError();
  }

 private:
  FileHandle file_;
};

// Writes to `temp` and, on Commit, puts it in the place of `target`.
class Win32Replacer : public FileReplacer {
 public:
  Win32Replacer(std::wstring target, std::wstring temp, FileHandle file)
      : target_(std::move(target)), temp_(std::move(temp)), file_(std::move(file)) {}

  ~Win32Replacer() override {
    if (committed_) return;
    file_.Close();
    DeleteFileW(temp_.c_str());
  }

  void Write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const DWORD want = static_cast<DWORD>(std::min(bytes.size(), kChunk));
      DWORD written = 0;
      if (!WriteFile(file_.Get(), bytes.data(), want, &written, nullptr)) ThrowLastError();
      if (written == 0) throw StepFailure(kDiskFull);
      bytes.remove_prefix(written);
    }
    // On disk before the rename, so a crash cannot leave an empty file under
    // the target's name.
    if (!FlushFileBuffers(file_.Get())) ThrowLastError();
  }

  void Commit() override {
    if (!file_.Close()) ThrowLastError();
    if (GetFileAttributesW(target_.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(target_.c_str(), temp_.c_str(), nullptr,
                     REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr)) {
      committed_ = true;
      return;
    }
    // ReplaceFileW keeps the old file's attributes and security, but some
    // file systems (and Wine) do not support it; a rename over the target is
    // just as atomic. After ERROR_UNABLE_TO_MOVE_REPLACEMENT the target is
    // already gone and the rename completes the replacement.
    if (!MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      ThrowLastError();
    }
    committed_ = true;
  }

 private:
  std::wstring target_;
  std::wstring temp_;
  FileHandle file_;
  bool committed_ = false;
};

std::atomic<unsigned> tempCounter{0};

}  // namespace

std::unique_ptr<FileReader> FileSystemWin32::OpenForReading(std::string_view path) {
  const std::wstring full = LongPath(FullPath(Widen(path)));
  FileHandle file(CreateFileW(full.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file.Valid()) ThrowLastError();
  return std::make_unique<Win32Reader>(std::move(file));
}

std::unique_ptr<FileReplacer> FileSystemWin32::CreateReplacing(std::string_view path) {
  const std::wstring full = FullPath(Widen(path));
  const std::wstring target = LongPath(full);

  // A target that may not be written (read-only, locked, no rights) fails
  // here, at creation, rather than after the new text is on disk.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw StepFailure(kFileAccessError);
    // Windows refuses to open a read-only file for writing, but not every
    // file system does (Wine running as root does not), and a rename would
    // slip past it.
    if (attributes & FILE_ATTRIBUTE_READONLY) throw StepFailure(kPermissionDenied);
    FileHandle probe(CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid() && GetLastError() != ERROR_FILE_NOT_FOUND) ThrowLastError();
  }

  // The temporary file sits in the target's folder, so the final rename
  // never crosses a volume.
  const std::size_t slash = full.find_last_of(L"\\/");
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : full.substr(0, slash + 1);
  for (int attempt = 0;; ++attempt) {
    wchar_t name[64];
    std::swprintf(name, 64, L"~tarvelin-%lx-%x.tmp", GetCurrentProcessId(), tempCounter.fetch_add(1));
    std::wstring temp = LongPath(folder + name);
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return std::make_unique<Win32Replacer>(target, std::move(temp), std::move(file));
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      throw StepFailure(FileErrorDescription(error));
    }
  }
}

}  // namespace tarvelin
