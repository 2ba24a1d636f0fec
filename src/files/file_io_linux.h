#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "files/action_file_encoding.h"
#include "files/file_commands.h"

namespace tarvelin {

// The failure description for an errno value met by a file operation.
std::string_view FileErrorDescription(int error);

// Files on disk. Reading reads the file whole; writing goes to a temporary
// file beside the target, which then takes the target's place in one rename.
class FileSystemLinux : public FileSystemPort {
 public:
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override;
  std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) override;
};

}  // namespace tarvelin
