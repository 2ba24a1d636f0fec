#include "files/file_dialog_win32.h"

#include <algorithm>

#include "base/command_runner.h"
#include "base/text_win32.h"

namespace tarvelin {
namespace {

// Room for a path of the longest length the file functions accept.
constexpr std::size_t kPathBufferChars = 32768;

}  // namespace

FileDialogWin32::FileDialogWin32(HWND owner) : owner_(owner), buffer_(kPathBufferChars, L'\0') {}

void FileDialogWin32::SetFileName(std::string_view fileName) { fileName_ = fileName; }
void FileDialogWin32::SetDialogTitle(std::string_view title) { title_ = Widen(title); }
void FileDialogWin32::SetFilter(std::string_view pipeSeparated) { filter_ = Widen(DialogFilter(pipeSeparated)); }

OPENFILENAMEW FileDialogWin32::Build() {
  const std::wstring initial = Widen(fileName_);
  std::fill(buffer_.begin(), buffer_.end(), L'\0');
  std::copy_n(initial.begin(), std::min(initial.size(), buffer_.size() - 1), buffer_.begin());

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner_;
  ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer_.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer_.size());
  ofn.lpstrTitle = title_.empty() ? nullptr : title_.c_str();
  // No default extension: a name typed without one is used as typed. No
  // overwrite prompt and no must-exist check either; the commands ask for
  // neither, and saving replaces the file without asking.
  ofn.lpstrDefExt = nullptr;
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
  return ofn;
}

std::string FileDialogWin32::Show(BOOL(WINAPI* show)(LPOPENFILENAMEW)) {
  OPENFILENAMEW ofn = Build();
  if (show(&ofn)) {
    fileName_ = Narrow(buffer_.data());
    return fileName_;
  }
  fileName_.clear();
  if (CommDlgExtendedError() != 0) throw StepFailure(kDialogFailed);
  return {};  // cancelled
}

std::string FileDialogWin32::ShowSave() { return Show(&GetSaveFileNameW); }
std::string FileDialogWin32::ShowOpen() { return Show(&GetOpenFileNameW); }

}  // namespace tarvelin
