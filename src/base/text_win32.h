#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

// UTF-8 in the portable code, UTF-16 at the ...W calls.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The system's ANSI code page, where a format asks for it.
std::string Utf8ToAnsi(std::string_view utf8);
std::string AnsiToUtf8(std::string_view ansi);

}  // namespace tarvelin
