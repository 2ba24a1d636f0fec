#include "shell/main_window_win32.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "fake_message_box.h"
#include "fake_settings_store.h"

namespace tarvelin {
namespace {

std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

std::wstring HeaderText(HWND listView, int column) {
  wchar_t buffer[256] = {};
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = 256;
  ListView_GetColumn(listView, column, &c);
  return buffer;
}

TEST(MainWindow, StartsWithCaptionAndTheFourColumns) {
  ActionList list;
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  MainWindowDeps deps{list, settings};
  deps.boxes = &boxes;
  deps.homePageDraw = [] { return 0.5; };
  deps.endProgram = [] {};
  deps.splashWait = [](double) {};  // the shipped splash picture lies beside the test too
  MainWindow form(std::move(deps));
  ASSERT_TRUE(form.Create(GetModuleHandleW(nullptr)));
  EXPECT_EQ(WindowText(form.Hwnd()), L"Tarvelin");
  EXPECT_EQ(HeaderText(form.ListView(), 0), L"X Position");
  EXPECT_EQ(HeaderText(form.ListView(), 1), L" Y Position");
  EXPECT_EQ(HeaderText(form.ListView(), 2), L" Wait (seconds)");
  EXPECT_EQ(HeaderText(form.ListView(), 3), L"Action");
  EXPECT_EQ(ListView_GetItemCount(form.ListView()), 0);
  list.Append(Action{"100", "200", "2", "Single Click"});
  EXPECT_EQ(ListView_GetItemCount(form.ListView()), 1);
  wchar_t cell[64] = {};
  ListView_GetItemText(form.ListView(), 0, 3, cell, 64);
  EXPECT_STREQ(cell, L"Single Click");
}

}  // namespace
}  // namespace tarvelin
