#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvelin {

// How the two editions' action files are encoded. The Windows edition reads
// and writes the ANSI code page, Windows-1252 in western locales; the Linux
// edition writes Windows-1252 too whenever the text fits in it, so a file
// saved on either system loads with its characters on both.

bool IsValidUtf8(std::string_view bytes);
std::string Windows1252ToUtf8(std::string_view bytes);
// The Windows-1252 bytes of a UTF-8 text; nothing when a character has no
// place in the code page (or the text is not UTF-8).
std::optional<std::string> Utf8ToWindows1252(std::string_view utf8);

// Action files as read on Linux: UTF-8 where the bytes are valid UTF-8, else
// Windows-1252.
std::string ActionFileBytesToUtf8(std::string_view bytes);
// Action files as written on Linux: Windows-1252 when every character fits
// and the bytes cannot be mistaken for UTF-8 on reading; UTF-8 otherwise.
std::string Utf8ToActionFileBytes(std::string_view utf8);

}  // namespace tarvelin
