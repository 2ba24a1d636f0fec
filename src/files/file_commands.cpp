#include "files/file_commands.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

#include "shell/command_runner.h"

namespace tarvelin {

std::string DialogFilter(std::string_view pipeSeparated) {
  if (pipeSeparated.empty()) return {};
  std::string filter(pipeSeparated);
  std::replace(filter.begin(), filter.end(), '|', '\0');
  if (filter.back() != '\0') filter += '\0';
  filter += '\0';
  return filter;
}

namespace {

// Steps 100-108 of both commands: returns the chosen path, empty on cancel.
template <typename Show>
std::string AskForFileName(CommandRunner& run, FileDialogPort& dialog, std::string_view title, std::string_view filter,
                           Show show) {
  std::string fileName;
  run.Step(100, [&] { dialog.SetFileName(""); });
  run.Step(102, [&] { dialog.SetDialogTitle(title); });
  run.Step(104, [&] { dialog.SetFilter(filter); });
  run.Step(106, [&] { fileName = show(); });
  return fileName;
}

[[noreturn]] void ThrowNoOpenFile() { throw StepFailure(kBadFileNameOrNumber); }

}  // namespace

void PushButton8_Click(FileCommandPorts& ports) {
  CommandRunner run(kSaveHandler, ports.boxes);
  const std::string fileName =
      AskForFileName(run, ports.dialog, kSaveDialogTitle, kSaveFilter, [&] { return ports.dialog.ShowSave(); });
  if (run.Test(108, [&] { return fileName.empty(); })) return;

  std::string text;
  bool textComplete = false;
  run.Step(110, [&] { text.clear(); });
  // The rows loop (112-116) can fail only for want of memory, so the whole
  // text is built, and converted to the file's code page, in one step.
  run.Step(114, [&] {
    text = EncodeActionFile(ports.list.Rows(), ports.toAnsi);
    textComplete = true;
  });
  // Writing part of the list over the old file would lose rows the user
  // still has in it; better keep the old file.
  if (!textComplete) return;

  std::unique_ptr<FileReplacer> file;
  run.Step(118, [&] { file = ports.files.CreateReplacing(fileName); });
  run.Step(120, [&] {
    if (!file) ThrowNoOpenFile();
    try {
      file->Write(text);
    } catch (...) {
      file.reset();  // a partly written file never takes the old one's place
      throw;
    }
  });
  run.Step(122, [&] {
    if (!file) return;  // closing a file that is not open is no failure
    const std::unique_ptr<FileReplacer> closing = std::move(file);
    closing->Commit();
  });
}

void PushButton9_Click(FileCommandPorts& ports) {
  CommandRunner run(kLoadHandler, ports.boxes);
  const std::string fileName =
      AskForFileName(run, ports.dialog, kLoadDialogTitle, kLoadFilter, [&] { return ports.dialog.ShowOpen(); });
  if (run.Test(108, [&] { return fileName.empty(); })) return;

  std::unique_ptr<FileReader> file;
  std::string bytes;
  run.Step(110, [&] { file = ports.files.OpenForReading(fileName); });
  run.Step(112, [&] {
    if (!file) ThrowNoOpenFile();
    const std::uint64_t length = file->Length();
    if (length > bytes.max_size()) throw std::bad_alloc();
    bytes.resize(static_cast<std::size_t>(length));
  });
  run.Step(114, [&] {
    if (!file) ThrowNoOpenFile();
    try {
      // A file that ends before the length it had at step 112 is being
      // rewritten; rows from part of it would be added without a word.
      if (file->Read(bytes.data(), bytes.size()) < bytes.size()) throw StepFailure(kInputPastEndOfFile);
    } catch (...) {
      std::string().swap(bytes);  // a failed read leaves no rows to add
      throw;
    }
  });
  run.Step(116, [&] {
    if (!file) return;
    const std::unique_ptr<FileReader> closing = std::move(file);
    closing->Close();
  });
  if (run.Test(118, [&] { return bytes.empty(); })) return;

  ParsedActionFile parsed;
  run.Step(120, [&] { parsed = ParseActionFile(bytes, ports.fromAnsi); });
  std::string().swap(bytes);

  // Rows go into the list in runs, not one by one, so that a large file
  // updates the list control once; a run ends at each short line, whose
  // missing fields are reported while its row is already in the list.
  const std::size_t rowCount = parsed.rows.size();
  std::size_t appended = 0;
  const auto appendUpTo = [&](std::size_t end) {
    if (end <= appended) return;
    run.Step(kLoadStepAppendRow, [&] {
      std::vector<Action> rows;
      if (appended == 0 && end == rowCount) {
        rows = std::move(parsed.rows);
      } else {
        const auto first = parsed.rows.begin();
        rows.assign(std::make_move_iterator(first + static_cast<std::ptrdiff_t>(appended)),
                    std::make_move_iterator(first + static_cast<std::ptrdiff_t>(end)));
      }
      ports.list.Append(std::move(rows));
    });
    appended = end;
  };
  for (const MissingField& missing : parsed.missing) {
    appendUpTo(missing.row + 1);
    run.Step(missing.step, [] { throw std::out_of_range(std::string(kSubscriptOutOfRange)); });
  }
  appendUpTo(rowCount);
}

}  // namespace tarvelin
