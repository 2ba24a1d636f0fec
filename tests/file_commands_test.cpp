/*
 * Drives the save and load button handlers (PushButton8_Click, PushButton9_Click) through
 * in-memory fakes of the list, the file dialog, the file system and the message box. Each test can
 * script the user's choice and make any file stage fail. FakeFileDialog records the order of its
 * set-up calls and returns a scripted path. FakeFileSystem keeps files in a map and throws
 * StepFailure at a named stage. The tests check what reaches the list or the file, and which
 * ErrorReportText boxes appear in which order, each naming the handler and the step.
 */
#include "files/file_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_message_box.h"
#include "base/command_runner.h"
#include "file_commands_cases.h"
#include "test_support.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records what the commands set and returns a scripted choice.
class FakeFileDialog : public FileDialogPort {
 public:
  std::string choice;  // empty: the user cancels
  // When set, both Show calls throw a StepFailure with this text after recording the call, so the
  // dialog's set-up still appears in calls.
  std::optional<std::string> failure;
  // Each setter adds one "Name=value" entry and each show adds its own name, so tests can compare
  // the exact order in which a handler set up the dialog.
  std::vector<std::string> calls;

  void SetFileName(std::string_view name) override { calls.push_back("FileName=" + std::string(name)); }
  void SetDialogTitle(std::string_view title) override { calls.push_back("DialogTitle=" + std::string(title)); }
  void SetFilter(std::string_view filter) override { calls.push_back("Filter=" + std::string(filter)); }
  std::string ShowSave() override { return Show("ShowSave"); }
  std::string ShowOpen() override { return Show("ShowOpen"); }

 private:
  // Records the call before anything else, so a failing or cancelled dialog is still logged; an
  // empty choice comes back as "" and stands for Cancel.
  std::string Show(const char* what) {
    calls.push_back(what);
    if (failure) throw StepFailure(*failure);
    return choice;
  }
};

// Files in memory; each stage can be made to fail with a description.
class FakeFileSystem : public FileSystemPort {
 public:
  // Maps each path to its whole content; only a Replacer's Commit writes here, so a failure at any
  // earlier stage leaves an existing file's bytes as they were.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> failAt;  // stage name → description
  // Rises in each Replacer's constructor and falls in its destructor; tests expect 0 after a
  // command, which shows the handler released its replacer on both success and failure.
  int openReplacers = 0;
  std::optional<std::uint64_t> length;  // a length other than the bytes'

  // Checks the "open" stage before the lookup, so a forced open failure wins even for a file that
  // exists; an absent path throws kFileNotFound.
  std::unique_ptr<FileReader> OpenForReading(std::string_view path) override {
    Fail("open");
    auto it = files.find(std::string(path));
    if (it == files.end()) throw StepFailure(kFileNotFound);
    return std::make_unique<Reader>(*this, it->second);
  }

  std::unique_ptr<FileReplacer> CreateReplacing(std::string_view path) override {
    Fail("create");
    return std::make_unique<Replacer>(*this, std::string(path));
  }

 private:
  // Throws with the stage's description when the stage is listed in failAt, and otherwise does
  // nothing.
  void Fail(const std::string& stage) const {
    if (auto it = failAt.find(stage); it != failAt.end()) throw StepFailure(it->second);
  }

  struct Reader : FileReader {
    Reader(FakeFileSystem& fs, std::string bytes) : fs(fs), bytes(std::move(bytes)) {}
    std::uint64_t Length() override {
      fs.Fail("length");
      // With length set, reports that value instead of the real size: a larger one makes the
      // handler expect bytes Read never delivers, and UINT64_MAX asks for more memory than can be
      // had.
      return fs.length ? *fs.length : bytes.size();
    }
    // Copies at most size bytes from the start of the content and returns that count, so asking
    // for more than is stored yields a short count.
    std::size_t Read(char* buffer, std::size_t size) override {
      fs.Fail("read");
      const std::size_t n = std::min(size, bytes.size());
      bytes.copy(buffer, n);
      return n;
    }
    void Close() override { fs.Fail("close"); }
    FakeFileSystem& fs;
    std::string bytes;
  };

  struct Replacer : FileReplacer {
    Replacer(FakeFileSystem& fs, std::string path) : fs(fs), path(std::move(path)) { ++fs.openReplacers; }
    ~Replacer() override { --fs.openReplacers; }
    void Write(std::string_view bytes) override {
      fs.Fail("write");
      written += bytes;
    }
    // Only here does the path receive the written bytes; when "commit" is set to fail, the map
    // keeps the old content.
    void Commit() override {
      fs.Fail("commit");
      fs.files[path] = written;
    }
    FakeFileSystem& fs;
    std::string path;
    std::string written;
  };
};

// Builds the expected box text for a description, handler name and step, through the same
// ErrorReportText the handlers' reports are compared against.
std::string Report(std::string_view description, std::string_view handler, int step) {
  return ErrorReportText(description, handler, step);
}

class FileCommandsTest : public ::testing::Test {
 protected:
  ActionList list;
  FakeFileDialog dialog;
  FakeFileSystem files;
  FakeMessageBox boxes;
  // The handlers reach the list, dialog, disk, code-page conversions and boxes only through these
  // ports; some tests build their own FileCommandPorts to swap in a fresh list or box.
  FileCommandPorts ports{list, dialog, files, Utf8ToLatin1, Latin1ToUtf8, boxes};

  // Setting the choice before the click makes the dialog return path; an empty path acts as
  // Cancel.
  void Save(const std::string& path) {
    dialog.choice = path;
    PushButton8_Click(ports);
  }
  void Load(const std::string& path) {
    dialog.choice = path;
    PushButton9_Click(ports);
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.shown) texts.push_back(b.text);
    return texts;
  }
};

// The third row checks that leading and trailing spaces, an empty field and non-ASCII text come
// back from a save and load unchanged.
const std::vector<Action> kRows = {
    {"100", "200", "2", "Single Click"},
    {"350", "80", "0.5", "No Action"},
    {" 7 ", "", "x", "Café Müller"},  // spaces, an empty field, an unknown kind with é and ü
};

// Each pipe becomes a NUL and one extra NUL ends the string; a filter without its final pipe gives
// the same result, and an empty filter stays empty.
TEST(DialogFilterTest, TurnsPipesIntoNulSeparatedPairs) {
  EXPECT_EQ(DialogFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"),
            "Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(DialogFilter("All Files (*.*)|*.*|"), "All Files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(DialogFilter("All Files (*.*)|*.*"), "All Files (*.*)\0*.*\0\0"s);
  EXPECT_EQ(DialogFilter(""), "");
}

// The dialog opens with an empty file name. Every row, the last one too, ends in CR LF, and fields
// are joined by commas without quoting. The third row's non-ASCII letters become single code-page
// bytes.
TEST_F(FileCommandsTest, SaveSetsUpTheDialogAndWritesEveryRowInTheCodePage) {
  list.Append(std::vector<Action>(kRows));
  Save("C:\\lists\\mine");
  EXPECT_THAT(dialog.calls, ElementsAre("FileName=", "DialogTitle=Save Action As",
                                        "Filter=Text Files (*.txt)|*.txt|All Files (*.*)|*.*|", "ShowSave"));
  // Stored under the name as typed, no extension added.
  ASSERT_EQ(files.files.count("C:\\lists\\mine"), 1u);
  EXPECT_EQ(files.files["C:\\lists\\mine"],
            "100,200,2,Single Click\r\n350,80,0.5,No Action\r\n 7 ,,x,Caf\xE9 M\xFCller\r\n");
  EXPECT_THAT(boxes.shown, IsEmpty());
  // Zero open replacers means the handler destroyed its replacer after the commit.
  EXPECT_EQ(files.openReplacers, 0);
}

TEST_F(FileCommandsTest, LoadSetsUpTheDialog) {
  files.files["a.txt"] = "1,2,3,No Action\r\n";
  Load("a.txt");
  EXPECT_THAT(dialog.calls,
              ElementsAre("FileName=", "DialogTitle=Select Action File", "Filter=All Files (*.*)|*.*|", "ShowOpen"));
  EXPECT_THAT(boxes.shown, IsEmpty());
}

// Loading appends rather than replaces, so after the second load the list holds six rows; Row is
// 1-based, so Row(4) is the first row of the second copy and must equal kRows[0].
TEST_F(FileCommandsTest, SavedListLoadsBackFieldForFieldAndLoadingAppends) {
  list.Append(std::vector<Action>(kRows));
  Save("list.txt");
  list.Clear();
  Load("list.txt");
  EXPECT_EQ(list.Rows(), kRows);
  Load("list.txt");
  ASSERT_EQ(list.Count(), 2 * kRows.size());
  EXPECT_EQ(list.Row(kRows.size() + 1), kRows[0]);
  EXPECT_THAT(boxes.shown, IsEmpty());
}

// Saving an empty list still writes the file: "old.txt" loses its row and "new.txt" is created
// with no bytes.
TEST_F(FileCommandsTest, SavingAnEmptyListLeavesAnEmptyFile) {
  files.files["old.txt"] = "1,2,3,No Action\r\n";
  Save("old.txt");
  Save("new.txt");
  EXPECT_EQ(files.files["old.txt"], "");
  ASSERT_EQ(files.files.count("new.txt"), 1u);
  EXPECT_EQ(files.files["new.txt"], "");
  EXPECT_THAT(boxes.shown, IsEmpty());
}

// Each case loads into a fresh list with its own boxes, so cases do not add to each other; the
// dialog and file system are shared, and "f" is overwritten each round.
TEST_F(FileCommandsTest, LoadsFilesAsTheyAreWritten) {
  for (const LoadCase& c : LoadCases()) {
    SCOPED_TRACE(c.what);
    ActionList fresh;
    FakeMessageBox freshBoxes;
    FileCommandPorts p{fresh, dialog, files, Utf8ToLatin1, Latin1ToUtf8, freshBoxes};
    files.files["f"] = c.bytes;
    dialog.choice = "f";
    PushButton9_Click(p);
    EXPECT_EQ(fresh.Rows(), c.rows);
    EXPECT_THAT(freshBoxes.shown, IsEmpty());
  }
}

// A box that notes how many rows the list had when it was shown.
class CountingBoxes : public MessageBoxPort {
 public:
  // Holds a reference to the list, so each Show records the row count at that moment and reveals
  // whether a row was appended before its missing fields were reported.
  explicit CountingBoxes(const ActionList& list) : list_(list) {}
  std::vector<std::pair<std::string, std::size_t>> shown;
  void Show(std::string_view text, std::string_view, MessageIcon) override {
    shown.emplace_back(std::string(text), list_.Count());
  }

 private:
  const ActionList& list_;
};

// Each missing field of a short line gets its own report: step 130 for the second field, 132 for
// the third, 134 for the fourth. The row is already in the list when reported: for "9" the list
// holds 3 rows (the initial one, "1,2,3,k" and "9"), for "5,6" it holds 4. Missing fields load as
// empty strings, and loading goes on with the next line.
TEST_F(FileCommandsTest, ShortLinesReportEachMissingFieldWithItsRowInTheList) {
  list.Append(Action{"0", "0", "0", "No Action"});
  CountingBoxes counting(list);
  FileCommandPorts p{list, dialog, files, Utf8ToLatin1, Latin1ToUtf8, counting};
  files.files["f"] = "1,2,3,k\r\n9\r\n5,6\r\n7,8,9,k\r\n";
  dialog.choice = "f";
  PushButton9_Click(p);

  const auto sub = [](int step) { return Report(kSubscriptOutOfRange, kLoadHandler, step); };
  using Shown = std::pair<std::string, std::size_t>;
  EXPECT_THAT(counting.shown, ElementsAre(Shown{sub(130), 3}, Shown{sub(132), 3}, Shown{sub(134), 3},
                                          Shown{sub(132), 4}, Shown{sub(134), 4}));
  EXPECT_EQ(list.Rows(), (std::vector<Action>{{"0", "0", "0", "No Action"},
                                              {"1", "2", "3", "k"},
                                              {"9", "", "", ""},
                                              {"5", "6", "", ""},
                                              {"7", "8", "9", "k"}}));
  // Fixes the report's layout: the description, CR LF, the handler's qualified name and step, then
  // two CRs and a closing line.
  EXPECT_EQ(sub(130),
            "Subscript out of range\r\nin Tarvelin.Form1.PushButton9_Click at line 130\r\r"
            "Please email screenshot of this message to support@tarvelin.app");
}

// An empty choice still runs the full dialog set-up for both commands, but no file is created,
// changed or read, and the list keeps its single row.
TEST_F(FileCommandsTest, CancelChangesNothingAndShowsNothing) {
  list.Append(Action{"1", "2", "3", "No Action"});
  files.files["keep.txt"] = "x";
  Save("");
  Load("");
  EXPECT_THAT(dialog.calls, ElementsAre("FileName=", "DialogTitle=Save Action As",
                                        "Filter=Text Files (*.txt)|*.txt|All Files (*.*)|*.*|", "ShowSave", "FileName=",
                                        "DialogTitle=Select Action File", "Filter=All Files (*.*)|*.*|", "ShowOpen"));
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(files.files, (std::map<std::string, std::string>{{"keep.txt", "x"}}));
  EXPECT_THAT(boxes.shown, IsEmpty());
}

// A throwing dialog is reported at step 106 under each handler's name and ends that command, so
// Load looks for no file and Save writes none.
TEST_F(FileCommandsTest, ADialogThatFailsIsReportedAndEndsTheCommand) {
  dialog.failure = "Dialog failed";
  Save("x.txt");
  Load("x.txt");
  EXPECT_THAT(BoxTexts(),
              ElementsAre(Report("Dialog failed", kSaveHandler, 106), Report("Dialog failed", kLoadHandler, 106)));
  EXPECT_THAT(files.files, IsEmpty());
}

// Steps per stage are open 110, length 112, read 114 and close 116; a failed open also fails the
// length and read steps, while a failed close comes after the bytes were read and parsed, so the
// row is kept.
TEST_F(FileCommandsTest, LoadFailuresReportTheirStepsAndAddNoGarbage) {
  struct Case {
    const char* stage;
    std::vector<int> steps;  // reported, in order
    std::size_t rowsAdded;
  };
  const std::vector<Case> cases = {
      // Without an open file the steps that need it fail as well.
      {"open", {110, 112, 114}, 0},
      {"length", {112}, 0},
      {"read", {114}, 0},
      // The bytes were all read; only the close failed.
      {"close", {116}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    ActionList fresh;
    FakeMessageBox freshBoxes;
    FileCommandPorts p{fresh, dialog, files, Utf8ToLatin1, Latin1ToUtf8, freshBoxes};
    files.files["f"] = "1,2,3,k\r\n";
    files.failAt = {{c.stage, std::string(kPermissionDenied)}};
    dialog.choice = "f";
    PushButton9_Click(p);
    // The first reported step carries the forced kPermissionDenied; every later one reports
    // kBadFileNameOrNumber.
    std::vector<std::string> expected;
    for (int step : c.steps) {
      expected.push_back(
          Report(step == c.steps.front() ? kPermissionDenied : kBadFileNameOrNumber, kLoadHandler, step));
    }
    std::vector<std::string> texts;
    for (const auto& b : freshBoxes.shown) texts.push_back(b.text);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(fresh.Count(), c.rowsAdded);
  }
}

// A length of UINT64_MAX makes the buffer allocation fail, which is reported as kOutOfMemory at
// the length step 112 with no row added.
TEST_F(FileCommandsTest, AFileTooLargeForMemoryIsReportedNotLoaded) {
  files.files["huge"] = "1,2,3,k\r\n";
  files.length = UINT64_MAX;
  Load("huge");
  EXPECT_THAT(BoxTexts(), ElementsAre(Report(kOutOfMemory, kLoadHandler, 112)));
  EXPECT_EQ(list.Count(), 0u);
}

// The stated length is 20 bytes more than Read yields, so the short read is reported as "Input
// past end of file" at step 114; one complete row was read, yet the list keeps only its earlier
// row.
TEST_F(FileCommandsTest, AFileThatEndsBeforeItsLengthIsReportedAtTheReadAndAddsNothing) {
  // Being rewritten: shorter at the read than when its length was taken.
  list.Append(Action{"0", "0", "0", "No Action"});
  files.files["rewritten"] = "1,2,3,Single Click\r\n4,5,6,No A";
  files.length = files.files["rewritten"].size() + 20;
  Load("rewritten");
  EXPECT_THAT(BoxTexts(), ElementsAre(Report("Input past end of file", kLoadHandler, 114)));
  EXPECT_EQ(list.Rows(), (std::vector<Action>{{"0", "0", "0", "No Action"}}));
}

// Opening fails at step 110 with kFileNotFound, and the box is titled "Application Error".
TEST_F(FileCommandsTest, AMissingFileIsReportedAsNotFound) {
  Load("C:\\nowhere.txt");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_EQ(boxes.shown[0].text, Report(kFileNotFound, kLoadHandler, 110));
  EXPECT_EQ(boxes.shown[0].title, "Application Error");
  EXPECT_EQ(list.Count(), 0u);
}

// A create failure reports 118 and then 120, because the write has no file; a write failure
// reports 120 alone; a commit failure reports 122. In each case the old bytes remain and the
// replacer is destroyed.
TEST_F(FileCommandsTest, SaveFailuresReportTheirStepAndKeepTheOldFile) {
  struct Case {
    const char* stage;
    std::vector<int> steps;
  };
  const std::vector<Case> cases = {
      {"create", {118, 120}},
      {"write", {120}},
      {"commit", {122}},
  };
  list.Append(std::vector<Action>(kRows));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    // The fixture's box is shared across the loop, so it is cleared for each case; the old file is
    // also rewritten each round.
    boxes.shown.clear();
    files.files["old.txt"] = "old bytes";
    files.failAt = {{c.stage, std::string(kDiskFull)}};
    Save("old.txt");
    std::vector<std::string> expected;
    for (int step : c.steps) {
      expected.push_back(Report(step == c.steps.front() ? kDiskFull : kBadFileNameOrNumber, kSaveHandler, step));
    }
    EXPECT_EQ(BoxTexts(), expected);
    EXPECT_EQ(files.files["old.txt"], "old bytes");
    EXPECT_EQ(files.openReplacers, 0);  // the temporary content is gone
  }
}

// The conversion to the code page happens before any file is touched: a bad_alloc from toAnsi is
// reported as kOutOfMemory at step 114, and the old file keeps its bytes.
TEST_F(FileCommandsTest, AFailedConversionNeverReplacesTheOldFile) {
  list.Append(Action{"1", "2", "3", "k"});
  ports.toAnsi = [](std::string_view) -> std::string { throw std::bad_alloc(); };
  files.files["old.txt"] = "old bytes";
  Save("old.txt");
  EXPECT_THAT(BoxTexts(), ElementsAre(Report(kOutOfMemory, kSaveHandler, 114)));
  EXPECT_EQ(files.files["old.txt"], "old bytes");
}

}  // namespace
}  // namespace tarvelin
