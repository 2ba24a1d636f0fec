#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "actions/action_list.h"
#include "files/action_file_codec.h"
#include "shell/message_box.h"

namespace tarvelin {

inline constexpr std::string_view kSaveHandler = "PushButton8_Click";
inline constexpr std::string_view kLoadHandler = "PushButton9_Click";

inline constexpr std::string_view kSaveDialogTitle = "Save Action As";
inline constexpr std::string_view kLoadDialogTitle = "Select Action File";
inline constexpr std::string_view kSaveFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
inline constexpr std::string_view kLoadFilter = "All Files (*.*)|*.*|";

// Failure descriptions of file steps, beside those of shell/command_runner.h.
inline constexpr std::string_view kBadFileNameOrNumber = "Bad file name or number";
inline constexpr std::string_view kBadFileName = "Bad file name";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kDeviceIoError = "Device I/O error";
inline constexpr std::string_view kInputPastEndOfFile = "Input past end of file";

// A "description|pattern|description|pattern|" filter in the common dialog's
// own form: each text ends with NUL and one more NUL ends the list.
std::string DialogFilter(std::string_view pipeSeparated);

// The save and open dialogs. Show* returns the chosen full path, or an empty
// text when the user cancels; a dialog that cannot be shown throws.
class FileDialogPort {
 public:
  virtual ~FileDialogPort() = default;
  virtual void SetFileName(std::string_view fileName) = 0;
  virtual void SetDialogTitle(std::string_view title) = 0;
  virtual void SetFilter(std::string_view pipeSeparated) = 0;
  virtual std::string ShowSave() = 0;
  virtual std::string ShowOpen() = 0;
};

// A file opened for reading. Every failure throws StepFailure.
class FileReader {
 public:
  virtual ~FileReader() = default;  // closes the file if Close was not called
  virtual std::uint64_t Length() = 0;
  // Reads up to `size` bytes from the start; returns how many were read.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  virtual void Close() = 0;
};

// A new content for a file. Nothing touches the target until Commit, which
// puts the written bytes in its place in one step; a writer destroyed
// without a successful Commit leaves the target as it was.
class FileReplacer {
 public:
  virtual ~FileReplacer() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Commit() = 0;
};

// Paths are UTF-8. Every failure throws StepFailure with its description.
class FileSystemPort {
 public:
  virtual ~FileSystemPort() = default;
  virtual std::unique_ptr<FileReader> OpenForReading(std::string_view path) = 0;
  virtual std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) = 0;
};

// What the two commands work with; all are owned elsewhere.
struct FileCommandPorts {
  ActionList& list;
  FileDialogPort& dialog;
  FileSystemPort& files;
  CodePageConversion toAnsi;
  CodePageConversion fromAnsi;
  MessageBoxPort& boxes;
};

// "Save Actions To File": writes the whole list to the chosen file.
void PushButton8_Click(FileCommandPorts& ports);

// "Load Actions From File": appends the chosen file's rows to the list.
void PushButton9_Click(FileCommandPorts& ports);

}  // namespace tarvelin
