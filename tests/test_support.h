#pragma once

#include <string>
#include <string_view>

#include "files/file_commands.h"

namespace tarvelin {

// A stand-in for the ANSI code page: Latin-1, where every byte is one
// character. Characters outside it become '?', as the system conversion does.
inline std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
      out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      out += '?';
      while (i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

inline std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Answers the file dialog with a fixed path, as the user would by typing it.
class ScriptedDialog : public FileDialogPort {
 public:
  std::string choice;
  void SetFileName(std::string_view) override {}
  void SetDialogTitle(std::string_view) override {}
  void SetFilter(std::string_view) override {}
  std::string ShowSave() override { return choice; }
  std::string ShowOpen() override { return choice; }
};

}  // namespace tarvelin
