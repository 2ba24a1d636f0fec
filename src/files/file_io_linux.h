#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/file_commands.h"

namespace tarvelin {

// The failure description for an errno value met by a file operation.
std::string_view FileErrorDescription(int error);

// Action files as read here: UTF-8 where the bytes are valid UTF-8, else
// Windows-1252, the code page the Windows edition writes in western locales.
std::string ActionFileBytesToUtf8(std::string_view bytes);
// Action files as written here: UTF-8, unchanged.
std::string Utf8ToActionFileBytes(std::string_view utf8);

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);

// Files on disk. Reading reads the file whole; writing goes to a temporary
// file beside the target, which then takes the target's place in one rename.
class FileSystemLinux : public FileSystemPort {
 public:
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override;
  std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) override;
};

}  // namespace tarvelin
