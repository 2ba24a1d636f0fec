/*
 * Drives the real Win32 MainWindow inside the test process. Each test builds the form through Open
 * with fakes for settings, message boxes, the home page, the tray and the program's end. It then
 * sends or posts window messages, clicks buttons or types real keys, and reads back captions,
 * places, fonts, focus, list contents and stored settings. A message filter that Open installs
 * records key releases and passes every message to the form's PreTranslateMessage, so Type can
 * wait until the keys it sent have been handled. Small cursor and picture files are written into a
 * fresh temporary folder that stands for the program folder.
 */
#include "shell/main_window_win32.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "playback/wait_win32.h"
#include "base/message_loop_win32.h"
#include "actions/settings_codec.h"
#include "base/text_win32.h"

namespace tarvelin {
namespace {

using namespace std::string_literals;

std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  // Reads at most 255 characters, so longer captions come back cut short.
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

std::wstring HeaderText(HWND listView, int column) {
  wchar_t buffer[256] = {};
  LVCOLUMNW c{};
  c.mask = LVCF_TEXT;
  c.pszText = buffer;
  c.cchTextMax = 256;
  // LVCF_TEXT asks only for the caption, which is copied into buffer.
  ListView_GetColumn(listView, column, &c);
  return buffer;
}

// What the list view shows, row by row, read back through the control.
std::vector<Action> ShownRows(HWND listView) {
  std::vector<Action> rows;
  const int count = ListView_GetItemCount(listView);
  for (int i = 0; i < count; ++i) {
    Action row;
    // The four columns map in order onto ActionField values 0 to 3, and each cell is narrowed back
    // to the list's string form.
    for (int column = 0; column < 4; ++column) {
      wchar_t cell[256] = {};
      ListView_GetItemText(listView, i, column, cell, 256);
      FieldOf(row, static_cast<ActionField>(column)) = Narrow(cell);
    }
    rows.push_back(row);
  }
  return rows;
}

// Zero-based index of the first selected item, or -1 when nothing is selected.
int ShownSelection(HWND listView) { return ListView_GetNextItem(listView, -1, LVNI_SELECTED); }

RECT ClientRectOf(HWND parent, HWND child) {
  RECT r{};
  GetWindowRect(child, &r);
  // A RECT is laid out as two POINTs, so mapping two points turns the screen rectangle into the
  // parent's client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A message box that can act while it is "open", like a real one that takes
// the focus.
struct ScriptedBoxes : FakeMessageBox {
  std::function<void()> whileOpen;
  void Show(std::string_view text, std::string_view title, MessageIcon icon) override {
    FakeMessageBox::Show(text, title, icon);
    // Runs after the box is recorded, so whatever it does sees the box already counted.
    if (whileOpen) whileOpen();
  }
};

std::filesystem::path TempFolder() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  // The call counter keeps folders apart within one process and the process id keeps runs apart.
  // The folders are not removed afterwards.
  static int counter = 0;
  auto path = std::filesystem::path(base) /
              (L"tarvelin-mw-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter));
  std::filesystem::create_directories(path);
  return path;
}

// A 32 x 32 monochrome cursor file, written byte by byte.
void WriteCursorFile(const std::filesystem::path& path) {
  std::string bytes;
  const auto u16 = [&](unsigned v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8); };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(2), u16(1);                                          // a cursor file with one image
  bytes += '\x20', bytes += '\x20', bytes += '\0', bytes += '\0';  // 32 x 32
  u16(4), u16(2), u32(40 + 8 + 128 + 128), u32(22);                // hot spot, size, offset
  u32(40), u32(32), u32(64), u16(1), u16(1), u32(0), u32(256), u32(0), u32(0), u32(0), u32(0);
  u32(0x000000), u32(0xFFFFFF);
  bytes += std::string(128, '\xF0');  // image
  bytes += std::string(128, '\0');    // mask
  // Binary mode, so the bytes are written exactly as built.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 2 x 2 picture in the program folder's Splash folder, so that Form_Load
// shows the splash and waits.
void WriteSplashPicture(const std::filesystem::path& programFolder) {
  std::filesystem::create_directories(programFolder / "Splash");
  std::string bytes;
  const auto u16 = [&](unsigned v) { bytes += static_cast<char>(v & 0xFF), bytes += static_cast<char>(v >> 8); };
  const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
  bytes += "BM", u32(54 + 16), u32(0), u32(54);
  u32(40), u32(2), u32(2), u16(1), u16(24), u32(0), u32(16), u32(2835), u32(2835), u32(0), u32(0);
  bytes += std::string(16, '\x40');  // two rows of two pixels, each row padded to 8 bytes
  std::ofstream(programFolder / "Splash" / "s.bmp", std::ios::binary) << bytes;
}

// Handles messages until `done` holds; false when 15 seconds pass first.
template <typename Done>
bool PollUntil(Done done) {
  const ULONGLONG deadline = GetTickCount64() + 15000;
  while (!done()) {
    // Gives up after 15 s, so a message that never comes fails the test instead of hanging it.
    if (GetTickCount64() > deadline) return false;
    // Waiting here also handles messages, which is what lets done() become true.
    WaitSeconds(0.05);
  }
  return true;
}

// Presses the keys in order through the system's input queue and releases
// them in reverse, handling messages in between.
void PressKeys(std::initializer_list<WORD> keys) {
  const auto send = [](WORD vk, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = vk;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // One event per call, with a pause after each so the window handles it before the next one.
    SendInput(1, &input, sizeof(INPUT));
    WaitSeconds(0.05);
  };
  for (WORD vk : keys) send(vk, false);
  // Releases go in reverse order: with {Alt, Delete}, Delete goes up before Alt.
  for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) send(*it, true);
}

// Settings that can act when one of them is read, as another program may.
struct ObservedSettings : FakeSettingsStore {
  std::function<void(std::string_view name)> onRead;
  std::string ReadSetting(std::string_view name, std::string_view defaultValue) override {
    // Runs before the value is returned, so it can post a message while the form is in the middle
    // of reading that setting.
    if (onRead) onRead(name);
    return FakeSettingsStore::ReadSetting(name, defaultValue);
  }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The filter refers to form_, so it is removed first. Pending messages for the destroyed
    // window are then drained so that none reaches the next test.
    SetMessageFilter(nullptr);
    form_.reset();
    PumpPendingMessages();
  }

  MainWindow& Open(std::function<void(MainWindowDeps&)> adjust = nullptr) {
    // Destroys any earlier window first, so a test that calls Open twice has only one form at a
    // time.
    form_.reset();
    MainWindowDeps deps(list_, settings_);
    deps.boxes = &boxes_;
    deps.programFolder = folder_.wstring();
    deps.homePageDraw = [] { return 0.5; };
    deps.openHomePage = [this](std::wstring_view address) { opened_.emplace_back(address); };
    deps.numberFormat = [] { return NumberFormat{".", ","}; };
    deps.endProgram = [this] { ++ended_; };
    deps.trayShell = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };  // no real tray icon: each costs seconds under Wine
    // adjust runs last, so a test's changes override these defaults.
    if (adjust) adjust(deps);
    form_ = std::make_unique<MainWindow>(std::move(deps));
    EXPECT_TRUE(form_->Create(GetModuleHandleW(nullptr)));
    SetMessageFilter([this](MSG& msg) {
      // Key releases are recorded before the form sees them; Type waits on this record.
      if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) keyUps_.push_back(static_cast<WORD>(msg.wParam));
      // form_ is checked because Open resets it while this filter is still installed.
      return form_ && form_->PreTranslateMessage(msg);
    });
    return *form_;
  }

  // Gives `control` the keyboard focus in the foreground window, as a click
  // on it would.
  void FocusFromOutside(HWND control) {
    EXPECT_TRUE(PollUntil([&] {
      // Both calls are retried on each poll until the window is in front and the control has the
      // focus.
      if (GetForegroundWindow() != form_->Hwnd()) SetForegroundWindow(form_->Hwnd());
      if (GetFocus() != control) SetFocus(control);
      return GetForegroundWindow() == form_->Hwnd() && GetFocus() == control;
    }));
  }

  // Real key presses: returns once the window has seen the first key let go
  // (the last released), so everything they caused has been handled.
  void Type(std::initializer_list<WORD> keys) {
    keyUps_.clear();
    PressKeys(keys);
    // PressKeys releases in reverse, so the first key's release is the last event. Once it is
    // seen, everything before it has been handled.
    const WORD last = *keys.begin();
    EXPECT_TRUE(PollUntil([&] { return std::find(keyUps_.begin(), keyUps_.end(), last) != keyUps_.end(); }));
  }

  void Click(Control button) {
    // BM_CLICK is sent, so the button's handler has run on return; the pump then handles anything
    // it posted.
    SendMessageW(form_->ControlHwnd(button), BM_CLICK, 0, 0);
    PumpPendingMessages();
  }

  void Key(HWND target, WPARAM key) {
    MSG msg{target, WM_KEYDOWN, key, 1, 0, {}};
    DispatchOne(msg);
    msg.message = WM_KEYUP;
    // Bits 30 and 31 set mark the release of a key that was down, as in a real WM_KEYUP.
    msg.lParam = static_cast<LPARAM>(0xC0000001u);
    DispatchOne(msg);
    PumpPendingMessages();
  }

  ActionList list_;
  ObservedSettings settings_;
  ScriptedBoxes boxes_;
  // Each test gets a fresh, empty program folder.
  std::filesystem::path folder_ = TempFolder();
  std::vector<std::wstring> opened_;
  int ended_ = 0;
  std::vector<WORD> keyUps_;
  std::unique_ptr<MainWindow> form_;
};

TEST_F(MainWindowTest, ControlsHaveTheirCaptionsPlacesAndFontsAt96Dpi) {
  MainWindow& form = Open();
  ASSERT_EQ(GetDpiForWindow(form.Hwnd()), 96u);
  EXPECT_EQ(WindowText(form.Hwnd()), L"Tarvelin");
  RECT client{};
  GetClientRect(form.Hwnd(), &client);
  // 536 x 492 is the designed client area at 96 DPI.
  EXPECT_EQ(client.right, 536);
  EXPECT_EQ(client.bottom, 492);
  const LONG style = GetWindowLongW(form.Hwnd(), GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  // The window can be minimised, but not maximised or resized.
  EXPECT_FALSE(style & WS_THICKFRAME);

  struct Case {
    Control control;
    const wchar_t* caption;
    LONG left, top, width, height;  // pixels at 96 DPI: twips / 15
    LONG fontHeight;
  };
  // Sized to their text, or pushed along by a label that is: the table's
  // place and size are the least they take.
  const auto fitted = [](Control c) {
    // The controls of the two flowed rows; every other control must sit exactly where designed.
    return c == Control::Label4 || c == Control::lblXPosition || c == Control::Label6 || c == Control::lblYPosition ||
           c == Control::Label1 || c == Control::Text1 || c == Control::Label2;
  };
  const Case cases[] = {
      {Control::Frame1, L"Current Mouse Position (Press F6)", 8, 8, 520, 47, -12},
      {Control::Label4, L"X Position:", 32, 28, 60, 15, -12},
      {Control::lblXPosition, L"0", 96, 28, 7, 15, -12},
      {Control::Label6, L"Y Position: ", 221, 28, 62, 15, -12},
      {Control::lblYPosition, L"0", 284, 28, 7, 15, -12},
      {Control::Frame3, L"Type Of Action", 8, 60, 520, 76, -12},
      {Control::Option1, L"No Action", 24, 80, 88, 17, -12},
      {Control::Option2, L"Single Click", 119, 80, 88, 17, -12},
      {Control::Option3, L"Double Click", 230, 80, 103, 17, -12},
      {Control::Label1, L"Wait:", 32, 107, 29, 15, -12},
      {Control::Text1, L"2", 72, 104, 45, 23, -12},  // the default wait
      {Control::Label2, L"seconds after action", 128, 107, 117, 15, -12},
      {Control::PushButton1, L"Add Action To End Of List", 8, 144, 256, 27, -15},
      {Control::PushButton7, L"Insert Action After Selected Item", 272, 144, 256, 27, -15},
      {Control::PushButton3, L"Remove Selected Action", 8, 178, 256, 27, -15},
      {Control::PushButton4, L"Clear Actions", 272, 178, 256, 27, -15},
      {Control::PushButton8, L"Save Actions To File", 8, 212, 256, 27, -15},
      {Control::PushButton9, L"Load Actions From File", 272, 212, 256, 27, -15},
      {Control::PushButton6, L"Load Sample/Example Actions", 8, 246, 256, 27, -15},
      {Control::PushButton2, L"Help", 272, 246, 256, 27, -15},
      {Control::ListView1, L"", 8, 280, 520, 171, -12},
      {Control::PushButton5, L"Start Running (Press Ctrl + Alt + S To Stop)", 8, 457, 520, 27, -15},
  };
  for (const Case& c : cases) {
    HWND hwnd = form.ControlHwnd(c.control);
    ASSERT_TRUE(hwnd) << static_cast<int>(c.control);
    EXPECT_EQ(WindowText(hwnd), c.caption);
    const RECT r = ClientRectOf(form.Hwnd(), hwnd);
    // Tops never move, because flowing only pushes controls sideways.
    EXPECT_EQ(r.top, c.top) << Narrow(c.caption);
    if (fitted(c.control)) {
      EXPECT_GE(r.left, c.left) << Narrow(c.caption);
      EXPECT_GE(r.right - r.left, c.width) << Narrow(c.caption);
      EXPECT_GE(r.bottom - r.top, c.height) << Narrow(c.caption);
    } else {
      EXPECT_EQ(r.left, c.left) << Narrow(c.caption);
      EXPECT_EQ(r.right - r.left, c.width) << Narrow(c.caption);
      EXPECT_EQ(r.bottom - r.top, c.height) << Narrow(c.caption);
    }
    LOGFONTW font{};
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof(font), &font));
    EXPECT_STREQ(font.lfFaceName, L"Arial");
    EXPECT_EQ(font.lfWeight, FW_BOLD);
    // Two heights: -12 for labels, frames, options, the text box and the list, and -15 for push
    // buttons.
    EXPECT_EQ(font.lfHeight, c.fontHeight) << Narrow(c.caption);
  }
  // Option1, No Action, is the one checked at start.
  EXPECT_EQ(Button_GetCheck(form.ControlHwnd(Control::Option1)), BST_CHECKED);
  EXPECT_EQ(Button_GetCheck(form.ControlHwnd(Control::Option2)), BST_UNCHECKED);
  EXPECT_EQ(Button_GetCheck(form.ControlHwnd(Control::Option3)), BST_UNCHECKED);
  // Four columns, each 120 px wide.
  for (int column = 0; column < 4; ++column) EXPECT_EQ(ListView_GetColumnWidth(form.ListView(), column), 120);
  EXPECT_EQ(HeaderText(form.ListView(), 0), L"X Position");
  // The leading spaces in three headers are part of the captions.
  EXPECT_EQ(HeaderText(form.ListView(), 1), L" Y Position");
  EXPECT_EQ(HeaderText(form.ListView(), 2), L" Wait (seconds)");
  EXPECT_EQ(HeaderText(form.ListView(), 3), L"Action");

  // A longer captured number widens its label.
  form.SetXPositionCaption("1234567");
  // "1234567" is wider than the 7 px taken by "0", so the label grows to fit it.
  EXPECT_GT(ClientRectOf(form.Hwnd(), form.LblXPosition()).right - ClientRectOf(form.Hwnd(), form.LblXPosition()).left,
            7);
}

TEST_F(MainWindowTest, ADpiChangeLaysTheWindowOutAgain) {
  MainWindow& form = Open();
  RECT suggested{10, 10, 900, 900};
  // WM_DPICHANGED carries the new DPI in both halves of wParam and a suggested window rectangle in
  // lParam.
  SendMessageW(form.Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  RECT client{};
  GetClientRect(form.Hwnd(), &client);
  // Everything scales by 144 / 96 = 1.5, so 536 x 492 becomes 804 x 738.
  EXPECT_EQ(client.right, 804);
  EXPECT_EQ(client.bottom, 738);
  const RECT button = ClientRectOf(form.Hwnd(), form.PushButton5());
  EXPECT_EQ(button.left, 12);
  // PushButton5's 8, 457 scales to 12 and 685.5, which is placed at 686; its width of 520 becomes
  // 780.
  EXPECT_EQ(button.top, 686);
  EXPECT_EQ(button.right - button.left, 780);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.PushButton5(), WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_EQ(font.lfHeight, -23);  // 11.25 pt at 144 DPI
  // The column width of 120 becomes 180.
  EXPECT_EQ(ListView_GetColumnWidth(form.ListView(), 0), 180);
}

SIZE TextExtentIn(HWND control) {
  const std::wstring text = WindowText(control);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The old object is selected back before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return extent;
}

TEST_F(MainWindowTest, LabelsFitTheirTextInTheirOwnFontAtEachDpi) {
  // DejaVu Sans is wider than the labels' designed widths; Arial fits them.
  for (const wchar_t* face : {L"Arial", L"DejaVu Sans"}) {
    SCOPED_TRACE(Narrow(face));
    // Each face is measured at 96 DPI and again after a switch to 144.
    MainWindow& form = Open([&](MainWindowDeps& deps) { deps.fontFace = face; });
    for (UINT dpi : {96u, 144u}) {
      SCOPED_TRACE(dpi);
      // No message is needed at 96, since the window opens at that DPI.
      if (dpi != 96) {
        RECT suggested{10, 10, 900, 900};
        SendMessageW(form.Hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
      }
      struct Case {
        Control label;
        const wchar_t* caption;
        LONG designWidth;  // twips
      } const cases[] = {
          {Control::Label4, L"X Position:", 900},
          {Control::Label6, L"Y Position: ", 930},
          {Control::Label1, L"Wait:", 435},
          {Control::Label2, L"seconds after action", 1755},
      };
      for (const Case& c : cases) {
        HWND label = form.ControlHwnd(c.label);
        EXPECT_EQ(WindowText(label), c.caption);
        LOGFONTW font{};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)), sizeof(font), &font);
        EXPECT_STREQ(font.lfFaceName, face);
        const SIZE text = TextExtentIn(label);
        const RECT r = ClientRectOf(form.Hwnd(), label);
        EXPECT_GE(r.right - r.left, text.cx) << Narrow(c.caption);
        EXPECT_GE(r.bottom - r.top, text.cy) << Narrow(c.caption);
        // MulDiv scales the designed twips with rounding: 900 twips at 144 DPI is 90 px.
        EXPECT_GE(r.right - r.left, MulDiv(c.designWidth, static_cast<int>(dpi), 1440)) << Narrow(c.caption);
        if (std::wstring_view(face) == L"DejaVu Sans") {
          // Otherwise this face would test nothing.
          EXPECT_GT(text.cx, MulDiv(c.designWidth, static_cast<int>(dpi), 1440)) << Narrow(c.caption);
        }
      }
      // A grown label pushes the controls after it along; none overlaps the next.
      const std::vector<std::vector<Control>> rows = {
          {Control::Label4, Control::lblXPosition, Control::Label6, Control::lblYPosition},
          {Control::Label1, Control::Text1, Control::Label2}};
      for (const auto& row : rows) {
        for (std::size_t i = 1; i < row.size(); ++i) {
          // Strictly greater: neighbouring controls may not even touch.
          EXPECT_GT(ClientRectOf(form.Hwnd(), form.ControlHwnd(row[i])).left,
                    ClientRectOf(form.Hwnd(), form.ControlHwnd(row[i - 1])).right)
              << static_cast<int>(row[i]);
        }
      }
    }
  }
}

TEST_F(MainWindowTest, FocusStartsInTheWaitFieldAndTabFollowsTheTable) {
  MainWindow& form = Open();
  form.Show();
  // Handles the messages Show caused before the focus is read.
  PumpPendingMessages();
  ASSERT_EQ(GetFocus(), form.Text1());
  const Control order[] = {Control::Option1,     Control::ListView1,   Control::PushButton1, Control::PushButton7,
                           Control::PushButton3, Control::PushButton4, Control::PushButton8, Control::PushButton9,
                           Control::PushButton5, Control::PushButton2, Control::PushButton6, Control::Text1};
  for (Control next : order) {
    // Each Tab goes to whichever control holds the focus. The last step returns to Text1, so the
    // order is a closed cycle.
    Key(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), form.ControlHwnd(next)) << static_cast<int>(next);
  }
}

TEST_F(MainWindowTest, ButtonsRunTheCommandsAndTheListViewShowsExactlyTheList) {
  MainWindow& form = Open();
  form.Show();
  // PushButton6 loads the three sample rows.
  Click(Control::PushButton6);
  EXPECT_EQ(ShownRows(form.ListView()), list_.Rows());
  ASSERT_EQ(list_.Count(), 3u);

  // The user's selection in the view is the list's selection.
  ListView_SetItemState(form.ListView(), 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list_.Selected(), 2u);

  form.SetXPositionCaption("640");
  form.SetYPositionCaption("480");
  SetWindowTextW(form.Text1(), L"1.5");
  Button_SetCheck(form.ControlHwnd(Control::Option1), BST_UNCHECKED);
  Button_SetCheck(form.ControlHwnd(Control::Option3), BST_CHECKED);
  // The inserted row takes the shown position captions, the wait text and the checked option.
  Click(Control::PushButton7);
  ASSERT_EQ(list_.Count(), 4u);
  EXPECT_EQ(list_.Row(2), (Action{"640", "480", "1.5", "Double Click"}));
  // The inserted row becomes the selection. The list counts it from 1 and the view from 0.
  EXPECT_EQ(list_.Selected(), 3u);
  EXPECT_EQ(ShownSelection(form.ListView()), 2);
  EXPECT_EQ(ShownRows(form.ListView()), list_.Rows());

  Click(Control::PushButton1);
  EXPECT_EQ(list_.Row(5), (Action{"640", "480", "1.5", "Double Click"}));
  Click(Control::PushButton3);  // removes the selected row 3
  EXPECT_EQ(list_.Count(), 4u);
  EXPECT_EQ(ShownRows(form.ListView()), list_.Rows());
  // Removing a row leaves nothing selected.
  EXPECT_EQ(ShownSelection(form.ListView()), -1);
  EXPECT_TRUE(boxes_.shown.empty());

  Click(Control::PushButton3);  // nothing selected: reported
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].title, "Application Error");

  Click(Control::PushButton2);
  ASSERT_EQ(boxes_.shown.size(), 2u);
  EXPECT_EQ(boxes_.shown[1].title, "Tarvelin");
  // Help shows a box with no icon, titled with the program's name.
  EXPECT_EQ(boxes_.shown[1].icon, MessageIcon::kNone);

  Click(Control::PushButton4);
  EXPECT_TRUE(list_.Empty());
  EXPECT_EQ(ListView_GetItemCount(form.ListView()), 0);
  // Clear empties the list without asking: no box is added.
  EXPECT_EQ(boxes_.shown.size(), 2u);
}

TEST_F(MainWindowTest, DeleteRemovesTheSelectedRowWhateverTheModifiers) {
  MainWindow& form = Open();
  form.Show();
  Click(Control::PushButton6);
  Click(Control::PushButton6);
  SetFocus(form.ListView());
  // No modifier first, then Shift held, then Ctrl held.
  const BYTE modifiers[] = {0, VK_SHIFT, VK_CONTROL};
  for (BYTE modifier : modifiers) {
    BYTE keys[256] = {};
    if (modifier) keys[modifier] = 0x80;
    // SetKeyboardState sets this thread's key state, so the window sees the modifier as held when
    // it handles the key.
    SetKeyboardState(keys);
    const std::size_t before = list_.Count();
    list_.Select(2);
    // A selection made through the list shows in the view as item 1.
    EXPECT_EQ(ShownSelection(form.ListView()), 1);
    const Action third = list_.Row(3);
    Key(form.ListView(), VK_DELETE);
    EXPECT_EQ(list_.Count(), before - 1) << static_cast<int>(modifier);
    // The row after the deleted one moves up into its place.
    EXPECT_EQ(list_.Row(2), third);
    EXPECT_EQ(ShownRows(form.ListView()), list_.Rows());
  }
  BYTE keys[256] = {};
  SetKeyboardState(keys);
  // With nothing selected, Delete removes nothing and, unlike the Remove button, shows no box.
  list_.Select(std::nullopt);
  Key(form.ListView(), VK_DELETE);
  EXPECT_EQ(list_.Count(), 3u);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, AltDeleteFromTheKeyboardRemovesTheSelectedRow) {
  MainWindow& form = Open();
  form.Show();
  Click(Control::PushButton6);
  const Action third = list_.Row(3);
  list_.Select(2);
  // Real input goes to the focused control of the foreground window, so the list view must hold
  // both.
  FocusFromOutside(form.ListView());
  // With Alt held the key comes as WM_SYSKEYDOWN.
  Type({VK_MENU, VK_DELETE});
  // Three sample rows less the second leave two, with the old third row now second.
  ASSERT_EQ(list_.Count(), 2u);
  EXPECT_EQ(list_.Row(2), third);
  EXPECT_EQ(ShownRows(form.ListView()), list_.Rows());
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, TypingInTheListSelectsTheNextRowWhoseXBeginsWithItOrLeavesTheSelection) {
  MainWindow& form = Open();
  form.Show();
  list_.Append(std::vector<Action>{{"100", "1", "1", "No Action"},
                                   {"250", "2", "1", "No Action"},
                                   {"130", "3", "1", "No Action"},
                                   {"99", "4", "1", "No Action"},
                                   {"180", "5", "1", "No Action"}});
  // Row 4 is the one whose X is "99"; the search begins after it.
  list_.Select(4);
  FocusFromOutside(form.ListView());

  Type({'1'});  // rows 1 and 3 begin with it too, but the search starts below row 4
  EXPECT_EQ(list_.Selected(), 5u);
  EXPECT_EQ(ShownSelection(form.ListView()), 4);

  // Whether it is read alone or after the "1", no X begins with it.
  Type({'Q'});
  EXPECT_EQ(list_.Selected(), 5u);
  EXPECT_EQ(ShownSelection(form.ListView()), 4);
  // Typing never changes the rows.
  EXPECT_EQ(list_.Count(), 5u);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(MainWindowTest, StartUpShowsTheStoredWaitAndStoresItOnlyWhenItChangesTheField) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const wchar_t* shown;
    std::vector<std::pair<std::string, std::string>> writes;
  };
  // A missing value shows the default 2 and writes it back. "0" is shown with no write, and an
  // empty or non-numeric value is shown as it is and written back unchanged.
  const Case cases[] = {
      {nullptr, L"2", {{"Wait", "2"}}},
      {"0", L"0", {}},
      {"", L"", {{"Wait", ""}}},
      {"abc", L"abc", {{"Wait", "abc"}}},
  };
  for (const Case& c : cases) {
    // Each case starts from empty settings; Open replaces the previous form.
    settings_.values.clear();
    settings_.writes.clear();
    if (c.stored) settings_.values["Wait"] = c.stored;
    MainWindow& form = Open();
    EXPECT_EQ(WindowText(form.Text1()), c.shown);
    // writes holds only what Open wrote.
    EXPECT_EQ(settings_.writes, c.writes) << (c.stored ? c.stored : "(none)");
  }
}

TEST_F(MainWindowTest, TypingInTheWaitFieldStoresEveryChange) {
  MainWindow& form = Open();
  form.Show();
  // Drops the writes Open made, so only typing is counted.
  settings_.writes.clear();
  // Selecting all the text lets the first character replace it.
  SendMessageW(form.Text1(), EM_SETSEL, 0, -1);
  for (wchar_t c : std::wstring(L"12")) SendMessageW(form.Text1(), WM_CHAR, c, 1);
  SendMessageW(form.Text1(), WM_CHAR, VK_BACK, 1);
  // One write per change of the text: "1", then "12", then backspace back to "1".
  const std::vector<std::pair<std::string, std::string>> expected = {{"Wait", "1"}, {"Wait", "12"}, {"Wait", "1"}};
  EXPECT_EQ(settings_.writes, expected);
}

TEST_F(MainWindowTest, LeavingANonNumericWaitShowsOneBoxAndTakesTheFocusBack) {
  MainWindow& form = Open();
  form.Show();
  // Like a real box, this one takes the focus while it is open; the field
  // gets it back afterwards and loses it again on the way.
  boxes_.whileOpen = [&] {
    SetFocus(form.Text1());
    SetFocus(form.ControlHwnd(Control::PushButton2));
  };
  struct Case {
    const wchar_t* text;
    bool rejected;
  };
  // Empty text and letters are rejected, and both decimal marks are accepted.
  for (const Case& c : {Case{L"", true}, Case{L"abc", true}, Case{L"1.5", false}, Case{L"1,5", false}}) {
    boxes_.shown.clear();
    SetWindowTextW(form.Text1(), c.text);
    SetFocus(form.Text1());
    SetFocus(form.ControlHwnd(Control::PushButton1));
    // Two pumps let the focus change and anything it posts be handled before the checks.
    PumpPendingMessages();
    PumpPendingMessages();
    if (c.rejected) {
      ASSERT_EQ(boxes_.shown.size(), 1u) << Narrow(c.text);
      EXPECT_EQ(boxes_.shown[0].text, "Must be numeric entry.");
      EXPECT_EQ(boxes_.shown[0].icon, MessageIcon::kWarning);
      // Only one box appears although the focus left the field again while it was open, and the
      // field ends up holding the focus.
      EXPECT_EQ(GetFocus(), form.Text1());
    } else {
      EXPECT_TRUE(boxes_.shown.empty()) << Narrow(c.text);
      EXPECT_EQ(GetFocus(), form.ControlHwnd(Control::PushButton1));
    }
    // The text stays as typed, whether rejected or not.
    EXPECT_EQ(WindowText(form.Text1()), c.text);
  }
}

TEST_F(MainWindowTest, ClosingStoresTheListAndASecondWindowRestoresIt) {
  MainWindow& first = Open();
  first.Show();
  Click(Control::PushButton6);
  // An emptied wait field is stored as it is.
  list_.SetField(2, ActionField::kWait, "");
  const std::vector<Action> rows = list_.Rows();
  // Sent, so the close, program end included, has finished when this returns.
  SendMessageW(first.Hwnd(), WM_CLOSE, 0, 0);
  EXPECT_EQ(ended_, 1);
  ASSERT_FALSE(settings_.writes.empty());
  // The last write is the whole list as it stood at the close.
  EXPECT_EQ(settings_.writes.back(), (std::pair<std::string, std::string>{"Actions", EncodeActions(rows)}));

  list_.Clear();
  // With prefetchStoredList the stored list is read on a second thread; the second form still
  // shows exactly the stored rows.
  MainWindow& second = Open([](MainWindowDeps& deps) { deps.prefetchStoredList = true; });
  EXPECT_EQ(list_.Rows(), rows);
  EXPECT_EQ(ShownRows(second.ListView()), rows);

  // Log off while hidden in the tray: the same close steps.
  second.Minimize();
  list_.Clear();
  SendMessageW(second.Hwnd(), WM_QUERYENDSESSION, 0, 0);
  // The last write is still the Wait from the second Open, so the query stored nothing.
  EXPECT_EQ(settings_.writes.back().first, "Wait");  // asking changes nothing
  SendMessageW(second.Hwnd(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
  // The ended session stores the now empty list and ends the program.
  EXPECT_EQ(settings_.writes.back(), (std::pair<std::string, std::string>{"Actions", ""}));
  EXPECT_EQ(ended_, 2);
}

TEST_F(MainWindowTest, ACloseWhileTheSplashShowsEndsTheProgramAndKeepsTheStoredList) {
  WriteSplashPicture(folder_);
  const std::string stored = EncodeActions({{"10", "20", "1", "Single Click"}, {"30", "40", "2", "No Action"}});
  struct Case {
    const char* how;
    std::function<void(HWND form)> close;  // runs inside the splash's wait
  } const cases[] = {
      {"WM_CLOSE, as taskkill posts it",
       [](HWND form) {
         PostMessageW(form, WM_CLOSE, 0, 0);
         PumpPendingMessages();
       }},
      {"a log-off, sent from another thread",
       [](HWND form) {
         std::atomic<bool> done{false};
         // The other thread blocks in each send until the form handles it. Messages sent from
         // another thread reach the form only while its thread handles messages, which PollUntil
         // does.
         std::thread system([&] {
           DWORD_PTR answer = 0;
           // Each send gives up after 15 s.
           SendMessageTimeoutW(form, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 15000, &answer);
           SendMessageTimeoutW(form, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 15000, &answer);
           done = true;
         });
         // done is atomic because it is set on the other thread and read on this one.
         EXPECT_TRUE(PollUntil([&] { return done.load(); }));
         system.join();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    settings_.values = {{"Actions", stored}};
    settings_.writes.clear();
    list_.Clear();
    ended_ = 0;
    bool waited = false;
    Open([&](MainWindowDeps& deps) {
      deps.prefetchStoredList = true;
      // splashWait is called in place of the splash's wait, and the close happens from inside it.
      deps.splashWait = [&](double) {
        waited = true;
        c.close(form_->Hwnd());
      };
    });
    // The picture made the form show the splash and call splashWait.
    EXPECT_TRUE(waited);
    EXPECT_EQ(ended_, 1);
    EXPECT_EQ(settings_.values["Actions"], stored);
    // The stored list stays as it was: no write of Actions happens at all.
    for (const auto& write : settings_.writes) EXPECT_NE(write.first, "Actions");
  }
}

TEST_F(MainWindowTest, ACloseThatComesWhileTheStoredListIsReadStoresItWhole) {
  const std::vector<Action> rows = {{"10", "20", "1", "Single Click"}, {"30", "40", "2", "No Action"}};
  for (bool prefetch : {false, true}) {
    SCOPED_TRACE(prefetch ? "read on a second thread" : "read by step 12");
    settings_.values = {{"Actions", EncodeActions(rows)}};
    list_.Clear();
    ended_ = 0;
    // Reading the stored list posts a close, so the close is queued while the list is still being
    // read.
    settings_.onRead = [this](std::string_view name) {
      if (name == "Actions") PostMessageW(form_->Hwnd(), WM_CLOSE, 0, 0);
    };
    Open([&](MainWindowDeps& deps) { deps.prefetchStoredList = prefetch; });
    // Cleared, so reads made during the close post nothing more.
    settings_.onRead = nullptr;
    EXPECT_EQ(ended_, 0);  // step 12 handles no message
    PumpPendingMessages();
    // The posted close is handled only by this pump.
    EXPECT_EQ(ended_, 1);
    // The whole stored list is still there after the close.
    EXPECT_EQ(settings_.values["Actions"], EncodeActions(rows));
  }
}

TEST_F(MainWindowTest, MinimisingHidesIntoTheTrayAndRestoreBringsItBack) {
  MainWindow& form = Open();
  form.Show();
  // The minimise box twice, then a minimise from outside (ShowWindow).
  for (int round = 0; round < 3; ++round) {
    // Rounds 0 and 1 use the form's own minimise, and round 2 minimises from outside.
    if (round < 2) {
      form.Minimize();
    } else {
      ShowWindow(form.Hwnd(), SW_MINIMIZE);
    }
    PumpPendingMessages();
    EXPECT_FALSE(IsWindowVisible(form.Hwnd()));
    // While hidden in the tray the window is in its normal state, not minimised.
    EXPECT_FALSE(IsIconic(form.Hwnd())) << "normal state while hidden";
    EXPECT_TRUE(form.HiddenInTray());
    form.RestoreFromTray();
    PumpPendingMessages();
    EXPECT_TRUE(IsWindowVisible(form.Hwnd()));
    EXPECT_FALSE(IsIconic(form.Hwnd()));
    EXPECT_FALSE(form.HiddenInTray());
    // Restoring gives the focus to the form or to one of its controls.
    EXPECT_TRUE(GetFocus() == form.Hwnd() || IsChild(form.Hwnd(), GetFocus()));
    RECT client{};
    GetClientRect(form.Hwnd(), &client);
    // The designed width is kept after each round.
    EXPECT_EQ(client.right, 536);
  }
}

TEST_F(MainWindowTest, OneDrawInAHundredOpensTheHomePageMinimised) {
  Open([](MainWindowDeps& deps) { deps.homePageDraw = [] { return 0.065; }; });
  // A draw of 0.065 opens the home page once, with its address in quotes.
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0], L"\"https://tarvelin.app/\"");
  // A draw of 0.075 opens nothing; opened_ keeps the earlier entry across forms.
  Open([](MainWindowDeps& deps) { deps.homePageDraw = [] { return 0.075; }; });
  EXPECT_EQ(opened_.size(), 1u);
}

COLORREF StaticBackground(MainWindow& form, Control control) {
  HDC dc = GetDC(form.ControlHwnd(control));
  // Asks the form for the brush a static control would paint with, as the control itself asks when
  // it draws.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(form.Hwnd(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(form.ControlHwnd(control))));
  ReleaseDC(form.ControlHwnd(control), dc);
  LOGBRUSH logBrush{};
  GetObjectW(brush, sizeof(logBrush), &logBrush);
  // Only the brush's colour is compared.
  return logBrush.lbColor;
}

TEST_F(MainWindowTest, TheSkinFileTurnsTheBackgroundsToButtonFace) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // Were the button face white, the test could not tell the two backgrounds apart.
  ASSERT_NE(face, RGB(255, 255, 255));
  MainWindow& plain = Open();
  EXPECT_FALSE(plain.Skinned());
  // Without a skin file, labels paint on white.
  EXPECT_EQ(StaticBackground(plain, Control::Label4), RGB(255, 255, 255));

  std::filesystem::create_directories(folder_ / "x");
  std::ofstream(folder_ / "x" / "o.cjs") << "skin";
  SetFileAttributesW((folder_ / "x" / "o.cjs").c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(Open().Skinned());  // a hidden file is no skin

  SetFileAttributesW((folder_ / "x" / "o.cjs").c_str(), FILE_ATTRIBUTE_NORMAL);
  MainWindow& skinned = Open();
  EXPECT_TRUE(skinned.Skinned());
  // With the file visible, the form and its static controls all use the button face colour.
  EXPECT_EQ(skinned.BackgroundColor(), face);
  for (Control c : {Control::Label4, Control::Frame1, Control::Option2, Control::Label2}) {
    EXPECT_EQ(StaticBackground(skinned, c), face) << static_cast<int>(c);
  }
}

TEST_F(MainWindowTest, ThePointerIsTheHandOverPushButtonsAndKeptOverOptionButtons) {
  const auto over = [](MainWindow& form, HWND hwnd) {
    // The message the system sends when the pointer moves over hwnd in the client area; Pointer
    // reports what the form chose.
    SendMessageW(form.Hwnd(), WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return form.Pointer();
  };
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  MainWindow& noHand = Open();
  // Without HAND-M.CUR in the program folder there is no hand pointer, even over a push button.
  EXPECT_EQ(over(noHand, noHand.ControlHwnd(Control::PushButton1)), arrow);

  WriteCursorFile(folder_ / "HAND-M.CUR");
  MainWindow& form = Open();
  const HCURSOR hand = form.HandPointer();
  ASSERT_NE(hand, arrow);
  struct Step {
    HWND hwnd;
    HCURSOR expected;
  };
  // The steps run in order because over option buttons the pointer stays what it was. Option2
  // after a push button keeps the hand, and Option1 after Label1 keeps the arrow.
  const Step steps[] = {
      {form.ControlHwnd(Control::PushButton4), hand}, {form.ControlHwnd(Control::Option2), hand},
      {form.ControlHwnd(Control::Label6), hand},      {form.ControlHwnd(Control::lblXPosition), hand},
      {form.ControlHwnd(Control::Label1), arrow},     {form.ControlHwnd(Control::Option1), arrow},
      {form.ControlHwnd(Control::PushButton5), hand}, {form.Hwnd(), arrow},
      {form.ControlHwnd(Control::PushButton2), hand}, {form.ListView(), arrow},
      {form.ControlHwnd(Control::PushButton9), hand}, {form.Text1(), arrow},
  };
  // The caption's length identifies the failing step.
  for (const Step& s : steps) EXPECT_EQ(over(form, s.hwnd), s.expected) << WindowText(s.hwnd).size();
}

TEST_F(MainWindowTest, AHugeDamagedStoredListStillStartsWithWhatCanBeRestored) {
  std::string value;
  std::size_t rows = 0;
  // Appends one damaged row fragment per pass, counting the passes, until the value passes 30
  // million characters.
  for (; value.size() < 30'000'000; ++rows) value += std::string("||MySeparator23||") + "1||MySeparator12||\0x"s;
  settings_.values["Actions"] = value;
  MainWindow& form = Open();
  // Every fragment becomes a row, and the view holds as many items.
  ASSERT_EQ(list_.Count(), rows);
  EXPECT_EQ(ListView_GetItemCount(form.ListView()), static_cast<int>(rows));
  // The last row keeps the embedded NUL in its Y field.
  EXPECT_EQ(list_.Row(rows), (Action{"1", "\0x"s, "", ""}));
}

}  // namespace
}  // namespace tarvelin
