/*
 * Finds the running executable's folder from its module path, and tests whether a path's
 * attributes can be read.
 */
#include "base/program_folder_win32.h"

#include <windows.h>

#include <vector>

namespace tarvelin {

std::wstring ProgramFolder() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    // A result as long as the buffer means the path was cut short, so the buffer doubles and the
    // call repeats: 260 becomes 520.
    if (length < buffer.size()) {
      std::wstring path(buffer.data(), length);
      const auto slash = path.find_last_of(L"\\/");
      return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    buffer.resize(buffer.size() * 2);  // long paths
  }
}

bool FileExists(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  return !path.empty() && GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace tarvelin
