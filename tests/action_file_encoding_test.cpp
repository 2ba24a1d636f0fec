/*
 * Checks the Linux action-file encoding. Utf8ToActionFileBytes writes Windows-1252 when every
 * character has a byte there, and keeps the text as UTF-8 otherwise. ActionFileBytesToUtf8 keeps
 * valid UTF-8 as it is and reads anything else as Windows-1252.
 */
#include "files/action_file_encoding.h"

#include <gtest/gtest.h>

#include "action_file_encoding_cases.h"

namespace tarvelin {
namespace {

// Every shared case must survive the Linux write and read. Where a case is marked as read alike on
// Windows, the Windows-1252 reading of the written bytes must also give back the original text.
TEST(ActionFileEncoding, WritesWindows1252WhenEveryCharacterFitsAndReadsItsOwnFilesBack) {
  for (const EncodingCase& c : EncodingCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Utf8ToActionFileBytes(c.text), c.bytes);
    EXPECT_EQ(ActionFileBytesToUtf8(c.bytes), c.text);
    if (c.windowsReadsAlike) {
      EXPECT_EQ(Windows1252ToUtf8(c.bytes), c.text);
    }
  }
  EXPECT_EQ(Utf8ToActionFileBytes(kLinuxSavedRow[0] + "," + kLinuxSavedRow[1] + "," + kLinuxSavedRow[2] + "," +
                                  kLinuxSavedRow[3] + "\r\n"),
            kLinuxSavedBytes);
}

// A single byte sequence anywhere that is not valid UTF-8 switches the whole file to a
// Windows-1252 reading. Overlong forms, surrogates and a sequence cut off at the end all count as
// invalid.
TEST(ActionFileEncoding, ReadsUtf8WhereValidElseWindows1252) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string utf8;
  } const cases[] = {
      {"ASCII", "1,2,3,No Action\r\n", "1,2,3,No Action\r\n"},
      {"UTF-8 kept", "Caf\xC3\xA9 \xE2\x82\xAC", "Caf\xC3\xA9 \xE2\x82\xAC"},
      {"Windows edition's e acute", "Caf\xE9\r\n", "Caf\xC3\xA9\r\n"},
      {"the 0x80 row of Windows-1252", "\x80\x8A\x9F", "\xE2\x82\xAC\xC5\xA0\xC5\xB8"},
      {"undefined bytes stay C1 controls", "\x81\x9D", "\xC2\x81\xC2\x9D"},
      {"one bad byte makes the whole file Windows-1252", "\xC3\xA9 \xE9", "\xC3\x83\xC2\xA9 \xC3\xA9"},
      {"overlong form is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"cut sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ActionFileBytesToUtf8(c.bytes), c.utf8);
  }
  // Text that is not UTF-8 (it never is, from the list) is written as it is.
  EXPECT_EQ(Utf8ToActionFileBytes("a\xFF"), "a\xFF");
}

}  // namespace
}  // namespace tarvelin
