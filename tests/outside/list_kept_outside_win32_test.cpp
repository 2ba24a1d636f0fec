// The list outlives a program killed from outside: the built tarvelin.exe,
// rows added through its window, then TerminateProcess from this process a
// second after the last edit; the registry holds the rows and the next start
// shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver_win32.h"

namespace outside {
namespace {

constexpr wchar_t kAdd[] = L"Add Action To End Of List";
constexpr wchar_t kSamples[] = L"Load Sample/Example Actions";
constexpr wchar_t kClear[] = L"Clear Actions";

std::wstring ProgramPath() { return WindowsPath(Wide(TARVELIN_EXE)); }

class ListKept : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteSettings();
    ASSERT_TRUE(folder_.Created());
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), folder_.Path(L"tarvelin.exe").c_str(), FALSE));
    WriteSetting(L"ShowAgain", L"1");  // no splash
  }
  void TearDown() override {
    if (program_.Running()) {
      if (HWND main = FindMainWindow(program_.Id())) PostMessageW(main, WM_CLOSE, 0, 0);
      if (!program_.WaitForExit(15)) program_.Terminate();
    }
    DeleteSettings();
  }

  bool Start() {
    if (!program_.Start(folder_.Path(L"tarvelin.exe"))) return false;
    main_ = WaitForMainWindow(program_.Id());
    list_ = main_ ? ListViewOf(main_) : nullptr;
    return list_ != nullptr;
  }
  // A click on the button, and the list then holding `rows` rows.
  void Press(const wchar_t* caption, int rows) {
    ASSERT_TRUE(SendButtonClick(Button(main_, caption)));
    ASSERT_TRUE(PollUntil([&] { return RowCount(list_) == rows; })) << RowCount(list_) << " rows";
  }

  TempFolder folder_{L"list-kept"};
  ChildProcess program_;
  HWND main_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ListKept, TerminatedASecondAfterTheLastEditTheRegistryHoldsTheRows) {
  ASSERT_TRUE(Start());
  Press(kSamples, 3);
  Press(kAdd, 4);
  const std::vector<Row> rows = Rows(list_);
  Sleep(1000);
  program_.Terminate();
  EXPECT_EQ(ReadSetting(L"Actions").value_or(L"<none>"), EncodeRows(rows));

  ASSERT_TRUE(Start());
  EXPECT_EQ(Rows(list_), rows);
}

TEST_F(ListKept, EmptiedAndTerminatedTheNextStartShowsAnEmptyList) {
  ASSERT_TRUE(Start());
  Press(kSamples, 3);
  ASSERT_TRUE(PollUntil([] { return ReadSetting(L"Actions").value_or(L"").size() > 0; }));
  Press(kClear, 0);
  Sleep(1000);
  program_.Terminate();
  EXPECT_EQ(ReadSetting(L"Actions").value_or(L"<none>"), L"");

  ASSERT_TRUE(Start());
  EXPECT_EQ(RowCount(list_), 0);
}

}  // namespace
}  // namespace outside
