#pragma once

#include <windows.h>

#include <commdlg.h>  // needs windows.h first

#include <string>
#include <string_view>
#include <vector>

#include "files/file_commands.h"

namespace tarvelin {

// Reported when the system cannot show the dialog at all.
inline constexpr std::string_view kDialogFailed = "Common dialog function failed";

// The system's save and open dialogs, modal to `owner`.
class FileDialogWin32 : public FileDialogPort {
 public:
  explicit FileDialogWin32(HWND owner);

  void SetFileName(std::string_view fileName) override;
  void SetDialogTitle(std::string_view title) override;
  void SetFilter(std::string_view pipeSeparated) override;
  std::string ShowSave() override;
  std::string ShowOpen() override;

  const std::string& FileName() const { return fileName_; }

  // What is handed to GetSaveFileNameW / GetOpenFileNameW; it points into
  // this object, which must outlive it.
  OPENFILENAMEW Build();

 private:
  std::string Show(BOOL(WINAPI* show)(LPOPENFILENAMEW));

  HWND owner_;
  std::string fileName_;
  std::wstring title_;
  std::wstring filter_;
  std::vector<wchar_t> buffer_;
};

}  // namespace tarvelin
