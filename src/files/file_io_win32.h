#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/unique_handle_win32.h"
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

}  // namespace tarvelin
