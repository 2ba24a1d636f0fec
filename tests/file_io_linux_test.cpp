#include "files/file_io_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/command_runner.h"

namespace tarvelin {
namespace {

namespace fs = std::filesystem;

TEST(FileIoLinux, ReadsUtf8WhereValidElseWindows1252) {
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
  EXPECT_EQ(Utf8ToActionFileBytes("Caf\xC3\xA9"), "Caf\xC3\xA9");
}

class FileSystemLinuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tarvelin-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string Failure(const std::function<void()>& f) {
    try {
      f();
    } catch (const StepFailure& e) {
      return e.what();
    }
    return "";
  }
  fs::path dir;
  FileSystemLinux files;
};

TEST_F(FileSystemLinuxTest, ReplacesInOneStepKeepingTheRightsAndWritingThroughLinks) {
  const std::string target = Path("list.txt");
  std::ofstream(target) << "old";
  chmod(target.c_str(), 0640);
  symlink(target.c_str(), Path("link.txt").c_str());

  auto replacer = files.CreateReplacing(Path("link.txt"));
  replacer->Write("new bytes");
  EXPECT_EQ(Read(target), "old");  // nothing changes before the commit
  replacer->Commit();
  replacer.reset();
  EXPECT_EQ(Read(target), "new bytes");
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // Dropped without a commit: the old text stays and no temporary is left.
  files.CreateReplacing(target)->Write("lost");
  EXPECT_EQ(Read(target), "new bytes");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  auto reader = files.OpenForReading(target);
  EXPECT_EQ(reader->Length(), 9u);
  std::string buffer(9, '\0');
  EXPECT_EQ(reader->Read(buffer.data(), buffer.size()), 9u);
  EXPECT_EQ(buffer, "new bytes");
  reader->Close();
}

TEST_F(FileSystemLinuxTest, FailuresCarryTheirDescriptions) {
  const std::string readOnly = Path("ro.txt");
  std::ofstream(readOnly) << "x";
  chmod(readOnly.c_str(), 0444);
  fs::create_directory(Path("folder"));
  EXPECT_EQ(Failure([&] { files.OpenForReading(Path("missing.txt")); }), "File not found");
  EXPECT_EQ(Failure([&] { files.OpenForReading(Path("no/such.txt")); }), "Path not found");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(Path("no/such.txt")); }), "Path not found");
  EXPECT_EQ(Failure([&] { files.OpenForReading(Path("folder")); }), "Path/File access error");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(Path("folder")); }), "Path/File access error");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(readOnly); }), "Permission denied");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(""); }), "Bad file name");
  EXPECT_EQ(Read(readOnly), "x");
}

}  // namespace
}  // namespace tarvelin
