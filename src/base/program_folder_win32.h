#pragma once

#include <string>

namespace tarvelin {

// The folder that holds the running .exe, without a trailing backslash.
std::wstring ProgramFolder();

// True when the last-modified time of `path` can be read (files and folders).
bool FileExists(const std::wstring& path);

}  // namespace tarvelin
