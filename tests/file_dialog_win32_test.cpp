/*
 * Exercises FileDialogWin32 against the real common dialogs. DialogAnswer plays the user from a
 * second thread while the test thread blocks in ShowSave or ShowOpen, and its destructor joins
 * that thread when its scope ends. One test drives the main window's two buttons, so a list is
 * saved to disk and loaded back. Another only builds the dialog structure and inspects it, without
 * showing anything.
 */
#include "files/file_dialog_win32.h"

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "shell/main_window_win32.h"
#include "base/text_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;

// Answers the next dialog with `title` from another thread, the way a user
// would: types `typed` into the file name box and presses OK, or presses
// Cancel when `typed` is empty.
class DialogAnswer {
 public:
  // The thread starts in the initializer; found_ is declared before thread_, so it is initialised
  // before Run can set it.
  DialogAnswer(std::wstring title, std::wstring typed)
      : thread_([this, title = std::move(title), typed = std::move(typed)] { Run(title, typed); }) {}
  // Joining keeps the thread from outliving the object whose found_ it writes.
  ~DialogAnswer() { thread_.join(); }
  DialogAnswer(const DialogAnswer&) = delete;
  DialogAnswer& operator=(const DialogAnswer&) = delete;

  bool Found() const { return found_; }

 private:
  void Run(const std::wstring& title, const std::wstring& typed) {
    HWND dialog = nullptr;
    // Polls up to 200 times, 50 ms apart (about ten seconds), for a standard dialog window with
    // this title; if none appears, Found stays false and the caller's assertion fails.
    for (int i = 0; i < 200 && !dialog; ++i) {
      dialog = FindWindowW(L"#32770", title.c_str());
      if (!dialog) Sleep(50);
    }
    if (!dialog) return;
    found_ = true;
    Sleep(200);  // let the dialog finish its own set-up
    if (typed.empty()) {
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return;
    }
    // Explorer-style dialogs hold the file name in the edit inside combo box cmb13; otherwise edit
    // control edt1 is used directly.
    HWND box = GetDlgItem(dialog, cmb13);
    if (box) {
      HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr);
      if (edit) box = edit;
    } else {
      box = GetDlgItem(dialog, edt1);
    }
    // WM_SETTEXT is sent and waits for the dialog, so the name is in place before OK is posted.
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  }

  std::atomic<bool> found_{false};
  std::thread thread_;
};

// With no default extension, the path comes back exactly as typed, and FileName() reports the same
// string afterwards.
TEST(FileDialogWin32, SaveReturnsTheTypedPathWithoutAddingAnExtension) {
  const std::wstring typed = TempPath() + L"\\tarvelin-typed-name";
  FileDialogWin32 dialog(nullptr);
  dialog.SetFileName("");
  dialog.SetDialogTitle("Save Action As");
  dialog.SetFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
  std::string chosen;
  {
    DialogAnswer answer(L"Save Action As", typed);
    chosen = dialog.ShowSave();
    ASSERT_TRUE(answer.Found());
  }
  EXPECT_EQ(chosen, Narrow(typed));
  EXPECT_EQ(dialog.FileName(), chosen);
}

// Cancel in either dialog returns an empty string and leaves FileName() empty.
TEST(FileDialogWin32, CancelInEitherDialogGivesAnEmptyName) {
  FileDialogWin32 dialog(nullptr);
  dialog.SetFileName("");
  dialog.SetDialogTitle("Select Action File");
  dialog.SetFilter("All Files (*.*)|*.*|");
  {
    DialogAnswer answer(L"Select Action File", L"");
    EXPECT_EQ(dialog.ShowOpen(), "");
    ASSERT_TRUE(answer.Found());
  }
  dialog.SetDialogTitle("Save Action As");
  {
    DialogAnswer answer(L"Save Action As", L"");
    EXPECT_EQ(dialog.ShowSave(), "");
    ASSERT_TRUE(answer.Found());
  }
  EXPECT_EQ(dialog.FileName(), "");
}

// Form1's two buttons, end to end: the real dialogs, the disk, the list view.
TEST(Form1Files, SavesAndLoadsThroughTheDialogs) {
  ActionList list;
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  MainWindow form(QuietFormDeps(list, settings, boxes));
  ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr)));
  list.Append(Action{"100", "200", "2", "Single Click"});

  const std::wstring path = TempPath() + L"\\tarvelin-form1-list.txt";
  DeleteFileW(path.c_str());
  {
    DialogAnswer answer(L"Save Action As", path);
    SendMessageW(form.ControlHwnd(Control::PushButton8), BM_CLICK, 0, 0);
    ASSERT_TRUE(answer.Found());
  }
  {
    DialogAnswer answer(L"Select Action File", path);
    SendMessageW(form.ControlHwnd(Control::PushButton9), BM_CLICK, 0, 0);
    ASSERT_TRUE(answer.Found());
  }
  DeleteFileW(path.c_str());
  EXPECT_TRUE(boxes.shown.empty());
  // Loading appends, so saving one row and loading it back leaves two identical rows in both the
  // list and its view.
  EXPECT_EQ(list.Rows(), (std::vector<Action>(2, Action{"100", "200", "2", "Single Click"})));
  EXPECT_EQ(ListView_GetItemCount(form.ListView()), 2);
}

// Build only fills the OPENFILENAMEW. The filter takes the NUL-separated form, and exactly
// OFN_EXPLORER and OFN_NOCHANGEDIR are set. No default extension is given, and the name buffer
// starts empty with room for at least 32768 characters.
TEST(FileDialogWin32, BuildsTheDialogStructureFromTheProperties) {
  FileDialogWin32 dialog(reinterpret_cast<HWND>(0x1234));
  dialog.SetFileName("");
  dialog.SetDialogTitle("Save Action As");
  dialog.SetFilter("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
  const OPENFILENAMEW ofn = dialog.Build();
  EXPECT_EQ(ofn.hwndOwner, reinterpret_cast<HWND>(0x1234));
  EXPECT_STREQ(ofn.lpstrTitle, L"Save Action As");
  const std::wstring expectedFilter = L"Text Files (*.txt)\0*.txt\0All Files (*.*)\0*.*\0\0"s;
  EXPECT_EQ(std::wstring(ofn.lpstrFilter, expectedFilter.size()), expectedFilter);
  EXPECT_EQ(ofn.Flags, static_cast<DWORD>(OFN_EXPLORER | OFN_NOCHANGEDIR));
  EXPECT_EQ(ofn.lpstrDefExt, nullptr);
  EXPECT_EQ(ofn.lpstrFile[0], L'\0');
  EXPECT_GE(ofn.nMaxFile, 32768u);
}

}  // namespace
}  // namespace tarvelin
