/*
 * Runs FileSystemLinux in a fresh directory made by mkdtemp and removed after each test. One test
 * follows a replacer through a symbolic link: nothing changes before Commit, and the commit
 * replaces the target's content while keeping its mode and the link. A replacer dropped without a
 * commit leaves neither a change nor a temporary file. The other test maps each kind of refusal to
 * the text its StepFailure carries.
 */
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
  // Returns the StepFailure's text, or an empty string when f completes; other exceptions pass
  // through.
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
  // Exactly two entries, the target and the link, show that the dropped replacer removed its
  // temporary file.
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
  // A directory fails with "Path/File access error" both when opened and when replaced; the
  // read-only file still holds "x" after its refused replacement.
  EXPECT_EQ(Failure([&] { files.OpenForReading(Path("folder")); }), "Path/File access error");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(Path("folder")); }), "Path/File access error");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(readOnly); }), "Permission denied");
  EXPECT_EQ(Failure([&] { files.CreateReplacing(""); }), "Bad file name");
  EXPECT_EQ(Read(readOnly), "x");
}

}  // namespace
}  // namespace tarvelin
