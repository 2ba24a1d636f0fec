/*
 * Tests FileSystemWin32 and the code-page conversions on the real disk, each FileIoTest in its own
 * temporary folder, with the save and load handlers wired to real files and a ScriptedDialog.
 * ReadBytes and WriteBytes reach the disk directly, so checks do not rely on the code under test.
 * Coverage includes code-page round trips, whole replacement, refused saves and unreadable loads
 * reported by step, paths past MAX_PATH, and a file cut short between its length and its read. It
 * also covers Win32 error descriptions and long-path prefixes.
 */
#include "files/file_io_win32.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "action_file_encoding_cases.h"
#include "fake_message_box.h"
#include "base/command_runner.h"
#include "base/text_win32.h"
#include "test_support.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Returns "<missing>" when the file cannot be opened, so a missing file never equals expected
// content; GetFileSize gives only the low 32 bits, enough for these small files.
std::string ReadBytes(const std::wstring& path) {
  FileHandle file(
      CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file.Valid()) return "<missing>";
  std::string bytes(GetFileSize(file.Get(), nullptr), '\0');
  DWORD got = 0;
  ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  bytes.resize(got);
  return bytes;
}

void WriteBytes(const std::wstring& path, std::string_view bytes) {
  // CREATE_ALWAYS truncates an existing file, so it ends up holding exactly these bytes.
  FileHandle file(CreateFileW(LongPath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  ASSERT_TRUE(file.Valid());
  DWORD written = 0;
  WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A file the Linux edition saved reads here with its characters whenever it
// wrote Windows-1252, and this edition writes the same bytes for that text.
TEST(FileIoWin32, ReadsTheLinuxEditionsFilesWhereItWroteWindows1252) {
  // The cases assume Windows-1252 as the ANSI code page, so any other code page skips the test
  // instead of failing it.
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP() << ", not Windows-1252";
  for (const EncodingCase& c : EncodingCases()) {
    SCOPED_TRACE(c.what);
    // Cases marked windowsReadsAlike must round-trip in both directions; the others must decode to
    // different text.
    if (c.windowsReadsAlike) {
      EXPECT_EQ(AnsiToUtf8(c.bytes), c.text);
      EXPECT_EQ(Utf8ToAnsi(c.text), c.bytes);
    } else {
      EXPECT_NE(AnsiToUtf8(c.bytes), c.text);
    }
  }
}

// Every test gets a folder of its own under the temporary folder.
class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Created()); }

  std::wstring Path(const wchar_t* name) const { return folder_.Path(name); }

  // Lists the folder's entries without "." and "..", so tests can check that no temporary file
  // remains beside the saved one.
  std::vector<std::wstring> FolderNames() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder_.Path() + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..") {
        names.push_back(found.cFileName);
      }
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
  }

  void Save(const std::wstring& path) {
    dialog_.choice = Narrow(path);
    PushButton8_Click(ports_);
  }
  void Load(const std::wstring& path) {
    dialog_.choice = Narrow(path);
    PushButton9_Click(ports_);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes_.shown) texts.push_back(b.text);
    return texts;
  }

  TempFolder folder_{L"files"};
  ActionList list_;
  ScriptedDialog dialog_;
  FileSystemWin32 files_;
  FakeMessageBox boxes_;
  // The same handlers as the in-memory tests, but with the ANSI conversions and the real file
  // system.
  FileCommandPorts ports_{list_, dialog_, files_, Utf8ToAnsi, AnsiToUtf8, boxes_};
};

const std::vector<Action> kRows = {
    {"100", "200", "2", "Single Click"},
    {"350", "80", "0.5", "No Action"},
    {"1", "2", "3", "Café Müller"},
};

TEST_F(FileIoTest, SavesInTheAnsiCodePageAndLoadsBack) {
  // Asserts rather than skips: the expected bytes below are the Windows-1252 encoding of the third
  // row.
  ASSERT_EQ(GetACP(), 1252u);
  list_.Append(std::vector<Action>(kRows));
  Save(Path(L"list.txt"));
  EXPECT_EQ(ReadBytes(Path(L"list.txt")),
            "100,200,2,Single Click\r\n350,80,0.5,No Action\r\n1,2,3,Caf\xE9 M\xFC"
            "ller\r\n");
  list_.Clear();
  Load(Path(L"list.txt"));
  EXPECT_EQ(list_.Rows(), kRows);
  EXPECT_THAT(boxes_.shown, IsEmpty());
  EXPECT_THAT(FolderNames(), ElementsAre(L"list.txt"));  // no temporary file left
}

// A 5000-byte file replaced by a 17-byte save holds only the new bytes, with no old tail; saving
// an empty list afterwards leaves it empty.
TEST_F(FileIoTest, ReplacesAnExistingFileWhole) {
  WriteBytes(Path(L"list"), std::string(5000, 'x'));
  list_.Append(Action{"1", "2", "3", "No Action"});
  Save(Path(L"list"));
  EXPECT_EQ(ReadBytes(Path(L"list")), "1,2,3,No Action\r\n");
  list_.Clear();
  Save(Path(L"list"));
  EXPECT_EQ(ReadBytes(Path(L"list")), "");
  EXPECT_THAT(FolderNames(), ElementsAre(L"list"));
  EXPECT_THAT(boxes_.shown, IsEmpty());
}

// A read-only file, a file locked without sharing and a missing folder each fail at create (118),
// so the write at 120 reports kBadFileNameOrNumber. The old content stays, and the final listing
// shows no temporary file.
TEST_F(FileIoTest, RefusedSavesReportTheirStepAndKeepTheOldFile) {
  list_.Append(std::vector<Action>(kRows));
  const std::string old = "old,1,2,No Action\r\n";

  // A read-only file.
  WriteBytes(Path(L"readonly.txt"), old);
  ASSERT_TRUE(SetFileAttributesW(Path(L"readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  Save(Path(L"readonly.txt"));
  EXPECT_THAT(BoxTexts(), ElementsAre(ErrorReportText(kPermissionDenied, kSaveHandler, 118),
                                      ErrorReportText(kBadFileNameOrNumber, kSaveHandler, 120)));
  EXPECT_EQ(ReadBytes(Path(L"readonly.txt")), old);

  // A file another program holds open without sharing.
  boxes_.shown.clear();
  WriteBytes(Path(L"locked.txt"), old);
  {
    // Share mode 0 refuses any other open while this handle lives; the scope closes it before the
    // file is read back.
    FileHandle lock(CreateFileW(Path(L"locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(lock.Valid());
    Save(Path(L"locked.txt"));
  }
  EXPECT_THAT(BoxTexts(), ElementsAre(ErrorReportText(kPermissionDenied, kSaveHandler, 118),
                                      ErrorReportText(kBadFileNameOrNumber, kSaveHandler, 120)));
  EXPECT_EQ(ReadBytes(Path(L"locked.txt")), old);

  // A folder that does not exist.
  boxes_.shown.clear();
  Save(Path(L"missing\\list.txt"));
  EXPECT_THAT(BoxTexts(), ElementsAre(ErrorReportText(kPathNotFound, kSaveHandler, 118),
                                      ErrorReportText(kBadFileNameOrNumber, kSaveHandler, 120)));

  EXPECT_THAT(FolderNames(), ::testing::UnorderedElementsAre(L"readonly.txt", L"locked.txt"));
}

// Open fails at 110, and length and read then report kBadFileNameOrNumber at 112 and 114. A
// missing folder gives kPathNotFound instead, and the existing row stays.
TEST_F(FileIoTest, UnreadableFilesReportEachStepAndAddNothing) {
  list_.Append(Action{"1", "2", "3", "No Action"});
  Load(Path(L"absent.txt"));
  EXPECT_THAT(BoxTexts(), ElementsAre(ErrorReportText(kFileNotFound, kLoadHandler, 110),
                                      ErrorReportText(kBadFileNameOrNumber, kLoadHandler, 112),
                                      ErrorReportText(kBadFileNameOrNumber, kLoadHandler, 114)));
  boxes_.shown.clear();
  Load(Path(L"nofolder\\absent.txt"));
  ASSERT_FALSE(boxes_.shown.empty());
  EXPECT_EQ(boxes_.shown[0].text, ErrorReportText(kPathNotFound, kLoadHandler, 110));
  EXPECT_EQ(list_.Count(), 1u);
}

TEST_F(FileIoTest, PathsLongerThanMaxPathWork) {
  std::wstring deep = folder_.Path();
  // Nests 60-character folders until the path is at least MAX_PATH + 40 long; CreateDirectoryW
  // needs LongPath here, and the save and load must then work through that path.
  while (deep.size() < MAX_PATH + 40) {
    deep += L"\\" + std::wstring(60, L'd');
    ASSERT_TRUE(CreateDirectoryW(LongPath(deep).c_str(), nullptr));
  }
  const std::wstring path = deep + L"\\list.txt";
  list_.Append(std::vector<Action>(kRows));
  Save(path);
  list_.Clear();
  Load(path);
  EXPECT_EQ(list_.Rows(), kRows);
  EXPECT_THAT(boxes_.shown, IsEmpty());
}

// The disk's files, except that each file is cut to `keep` bytes by another
// writer after its length was taken and before it is read.
class ShrinkingBeforeRead : public FileSystemPort {
 public:
  explicit ShrinkingBeforeRead(std::size_t keep) : keep_(keep) {}

  // Wraps the real reader and keeps the wide path, so Read can truncate the file first.
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override {
    return std::make_unique<Reader>(files_.OpenForReading(path), Widen(path), keep_);
  }
  std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) override { return files_.CreateReplacing(path); }

 private:
  struct Reader : FileReader {
    Reader(std::unique_ptr<FileReader> real, std::wstring path, std::size_t keep)
        : real(std::move(real)), path(std::move(path)), keep(keep) {}
    std::uint64_t Length() override { return real->Length(); }
    // Opens the file again for writing with read and write sharing, cuts it to keep bytes, then
    // lets the real reader read; the length taken earlier is now larger than what remains.
    std::size_t Read(char* buffer, std::size_t size) override {
      FileHandle writer(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
      LARGE_INTEGER at{};
      at.QuadPart = static_cast<LONGLONG>(keep);
      EXPECT_TRUE(writer.Valid() && SetFilePointerEx(writer.Get(), at, nullptr, FILE_BEGIN) &&
                  SetEndOfFile(writer.Get()));
      return real->Read(buffer, size);
    }
    void Close() override { real->Close(); }
    std::unique_ptr<FileReader> real;
    std::wstring path;
    std::size_t keep;
  };

  FileSystemWin32 files_;
  std::size_t keep_;
};

TEST_F(FileIoTest, AFileCutShortWhileBeingReadIsReportedAndAddsNothing) {
  const std::string text = "1,2,3,Single Click\r\n4,5,6,No Action\r\n";
  WriteBytes(Path(L"rewritten.txt"), text);
  // "1,2,3,Single Click" is 18 characters, so keep is 18 + 2 = 20 bytes, one whole line with its
  // CR LF; the load still adds nothing and reports kInputPastEndOfFile at step 114.
  ShrinkingBeforeRead shrinking(text.find("\r\n") + 2);  // one whole row would still be there
  FileCommandPorts ports{list_, dialog_, shrinking, Utf8ToAnsi, AnsiToUtf8, boxes_};
  dialog_.choice = Narrow(Path(L"rewritten.txt"));
  PushButton9_Click(ports);
  EXPECT_THAT(BoxTexts(), ElementsAre(ErrorReportText(kInputPastEndOfFile, kLoadHandler, 114)));
  EXPECT_EQ(list_.Count(), 0u);
  EXPECT_EQ(ReadBytes(Path(L"rewritten.txt")), "1,2,3,Single Click\r\n");  // the cut really happened
}

// Both ERROR_ACCESS_DENIED and ERROR_SHARING_VIOLATION become kPermissionDenied, and
// ERROR_INVALID_PARAMETER gives kFileAccessError.
TEST(FileErrorDescription, MapsWin32Errors) {
  const std::pair<DWORD, std::string_view> cases[] = {
      {ERROR_FILE_NOT_FOUND, kFileNotFound},
      {ERROR_PATH_NOT_FOUND, kPathNotFound},
      {ERROR_ACCESS_DENIED, kPermissionDenied},
      {ERROR_SHARING_VIOLATION, kPermissionDenied},
      {ERROR_DISK_FULL, kDiskFull},
      {ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory},
      {ERROR_INVALID_NAME, kBadFileName},
      {ERROR_CRC, kDeviceIoError},
      {ERROR_INVALID_PARAMETER, kFileAccessError},
  };
  for (const auto& [error, description] : cases) EXPECT_EQ(FileErrorDescription(error), description) << error;
}

TEST(LongPath, PrefixesOnlyLongAbsolutePaths) {
  const std::wstring longTail(300, L'a');
  EXPECT_EQ(LongPath(L"C:\\short.txt"), L"C:\\short.txt");
  EXPECT_EQ(LongPath(L"C:\\" + longTail), L"\\\\?\\C:\\" + longTail);
  EXPECT_EQ(LongPath(L"\\\\server\\share\\" + longTail), L"\\\\?\\UNC\\server\\share\\" + longTail);
  EXPECT_EQ(LongPath(L"\\\\?\\C:\\" + longTail), L"\\\\?\\C:\\" + longTail);
}

}  // namespace
}  // namespace tarvelin
