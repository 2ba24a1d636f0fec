#pragma once

// How an action file's text is written on Linux, and whether the Windows
// edition (ANSI code page Windows-1252) reads those bytes back as the same
// text. Shared by the Linux writer's tests, the Windows edition's code-page
// tests and the outside-in suites of both editions.

#include <string>
#include <vector>

namespace tarvelin {

struct EncodingCase {
  const char* what;
  std::string text;   // UTF-8, as the list holds it
  std::string bytes;  // what the Linux edition writes
  bool windowsReadsAlike;
};

inline std::vector<EncodingCase> EncodingCases() {
  return {
      {"ASCII is the same in both", "1,2,3,No Action\r\n", "1,2,3,No Action\r\n", true},
      {"e acute fits Windows-1252", "10,20,0.5,Caf\xC3\xA9\r\n", "10,20,0.5,Caf\xE9\r\n", true},
      {"the whole Latin-1 row", "\xC2\xA0\xC2\xBF\xC3\x80\xC3\xBF", "\xA0\xBF\xC0\xFF", true},
      {"the euro and the 0x80 row", "\xE2\x82\xAC\xC5\xA0\xC5\xB8\xE2\x84\xA2", "\x80\x8A\x9F\x99", true},
      {"an undefined byte's C1 control", "\xC2\x81", "\x81", true},
      {"one character beyond the code page keeps the whole file UTF-8", "Caf\xC3\xA9 \xE2\x86\x92 \xCE\xA9",
       "Caf\xC3\xA9 \xE2\x86\x92 \xCE\xA9", false},
      {"a C1 control with no byte of its own", "\xC2\x80", "\xC2\x80", false},
      {"emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", false},
      // C3 A9 would read back as "é" here: kept as UTF-8, so Linux reads its
      // own file right; the Windows edition shows the UTF-8 bytes.
      {"Windows-1252 bytes that look like UTF-8", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9", false},
      {"empty", "", "", true},
  };
}

// A list of one row saved by the Linux edition, as the Windows edition is
// to load it.
inline const std::vector<std::string> kLinuxSavedRow = {"10", "20", "0.5", "Caf\xC3\xA9"};
inline const std::string kLinuxSavedBytes = "10,20,0.5,Caf\xE9\r\n";

}  // namespace tarvelin
