#pragma once

#include <windows.h>

#include <atomic>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

#include "files/file_io_win32.h"
#include "playback/wait_win32.h"
#include "shell/main_window_win32.h"
#include "base/window_proc_win32.h"

namespace tarvelin {

// Sends one key transition through the system's input queue.
inline void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(INPUT));
}

// Presses the keys in order, then releases them in reverse, with time between
// them as a person leaves (Wine caches a key's "up" answer for up to 50 ms).
inline void PressChord(std::initializer_list<WORD> keys) {
  for (WORD vk : keys) {
    SendKey(vk, false);
    WaitSeconds(0.08);
  }
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
    SendKey(*it, true);
    WaitSeconds(0.02);
  }
}

// The system's temporary folder, without the trailing backslash.
inline std::wstring TempPath() {
  wchar_t base[MAX_PATH] = {};
  const DWORD n = GetTempPathW(MAX_PATH, base);
  std::wstring folder(base, n);
  if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
  return folder;
}

// Deletes a folder and all it holds, read-only files too, at any path length.
inline void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW(LongPath(folder + L"\\*").c_str(), &found);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      SetFileAttributesW(LongPath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        DeleteFileW(LongPath(path).c_str());
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
  }
  RemoveDirectoryW(LongPath(folder).c_str());
}

// A new, empty folder of its own under the temporary folder, deleted with
// everything in it when the object goes.
class TempFolder {
 public:
  explicit TempFolder(std::wstring_view tag = L"test") {
    static std::atomic<int> counter{0};
    path_ = TempPath() + L"\\tarvelin-" + std::wstring(tag) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++);
    created_ = CreateDirectoryW(path_.c_str(), nullptr) != FALSE;
  }
  ~TempFolder() { RemoveTree(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  bool Created() const { return created_; }
  const std::wstring& Path() const { return path_; }
  std::wstring Path(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
  bool created_ = false;
};

// Form1's dependencies for a test or a measurement: boxes go to `boxes`, the
// start-up draw is fixed, and the end of the program leaves the process be.
inline MainWindowDeps QuietFormDeps(ActionList& list, SettingsStore& settings, MessageBoxPort& boxes) {
  MainWindowDeps deps{list, settings};
  deps.boxes = &boxes;
  deps.homePageDraw = [] { return 0.5; };
  deps.endProgram = [] {};
  return deps;
}

}  // namespace tarvelin
