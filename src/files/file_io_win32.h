#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "files/file_commands.h"

namespace tarvelin {

// The failure description for a Win32 error code met by a file operation.
std::string_view FileErrorDescription(DWORD error);

// A path the file functions accept at any length: long absolute paths get
// the \\?\ prefix, which lifts the MAX_PATH limit.
std::wstring LongPath(std::wstring_view path);

// Files on disk. Reading opens the file shared and reads it whole; writing
// goes to a temporary file beside the target, which then takes the target's
// place in one step (see file_io_win32.cpp).
class FileSystemWin32 : public FileSystemPort {
 public:
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override;
  std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) override;
};

// Owns a file handle; move-only, closes once.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Reset(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : handle_(other.Release()) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }

  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  // Closes now; false (with the last error set) when CloseHandle fails.
  bool Close() {
    if (!Valid()) return true;
    return CloseHandle(Release()) != FALSE;
  }
  void Reset() { Close(); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace tarvelin
