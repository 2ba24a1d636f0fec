/*
 * Tests the Win32 tray control by building a cSysTray inside a hidden host window. The control's
 * shell notify call is replaced with a lambda that copies each message and NOTIFYICONDATAA it
 * would send, and the Changed event is recorded alongside. The tests check which records and
 * change names each property setter produces, that the window text and the tip are one value, and
 * that the callback message becomes mouse events before being passed on to the procedure saved
 * underneath. They also check that the window keeps one fixed size and that leaving removes the
 * icon. The last test needs Wine and uses its real shell.
 */
#include "tray/sys_tray_win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text_win32.h"

namespace tarvelin {
namespace {

// Copies the struct by value, so each record keeps what was sent at that call whatever happens to
// the sender's buffer afterwards.
struct SentRecord {
  DWORD message;
  NOTIFYICONDATAA data;
};

// A hidden host window with a control whose shell calls are recorded.
class SysTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host_, nullptr);
    tray_ = std::make_unique<cSysTray>();
    auto* sent = &sent_;
    // Returning TRUE reports every shell call as successful, so the control never sees a failure
    // from the recorder.
    tray_->SetShellNotify([sent](DWORD message, NOTIFYICONDATAA* data) {
      sent->push_back({message, *data});
      return TRUE;
    });
    auto* changes = &changes_;
    tray_->Events().Changed = [changes](std::string_view property) { changes->emplace_back(property); };
    ASSERT_TRUE(tray_->Create(host_, GetModuleHandleW(nullptr)));
    // Cleared so each test's expected change list starts from its own calls, whatever Create
    // itself reported.
    changes_.clear();
  }
  void TearDown() override {
    // The control goes first, while its host window still exists.
    tray_.reset();
    // Checked because a test may already have destroyed the host itself.
    if (IsWindow(host_)) DestroyWindow(host_);
  }

  HWND host_ = nullptr;
  std::unique_ptr<cSysTray> tray_;
  std::vector<SentRecord> sent_;
  std::vector<std::string> changes_;
};

TEST_F(SysTrayTest, RecordsAreTheFirstVersionFilledAsEachOperationNeeds) {
  // Right after Create the tray icon is expected to hold the application's icon as an icon
  // picture.
  const HICON appIcon = reinterpret_cast<HICON>(tray_->TrayIcon().handle);
  ASSERT_NE(appIcon, nullptr);  // created with the application's icon
  EXPECT_EQ(tray_->TrayIcon().kind, PictureKind::kIcon);

  std::string seventy;
  // Seventy characters cycling A to Z, more than szTip's 64 bytes can hold with its terminator.
  for (int i = 0; i < 70; ++i) seventy += static_cast<char>('A' + i % 26);
  tray_->SetTrayTip(seventy);
  // Setting the tip while out of the tray sends nothing; only this call produces the single
  // NIM_ADD record, carrying everything already set.
  tray_->SetInTray(true);
  ASSERT_EQ(sent_.size(), 1u);
  const NOTIFYICONDATAA& add = sent_[0].data;
  EXPECT_EQ(sent_[0].message, static_cast<DWORD>(NIM_ADD));
  EXPECT_EQ(add.cbSize, NOTIFYICONDATAA_V1_SIZE);
  EXPECT_EQ(add.hWnd, tray_->Hwnd());
  EXPECT_EQ(add.uID, 0u);
  // NIF_MESSAGE is always present; NIF_ICON and NIF_TIP are present because an icon and a
  // non-empty tip are set.
  EXPECT_EQ(add.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
  EXPECT_EQ(add.uCallbackMessage, 0x465u);
  EXPECT_EQ(add.hIcon, appIcon);
  // The record holds the first 63 characters plus the terminator, while the property keeps all 70.
  EXPECT_EQ(std::string(add.szTip), seventy.substr(0, 63));
  EXPECT_EQ(tray_->TrayTip(), seventy);  // the property keeps the whole text

  // "Café" is five bytes in UTF-8 but four characters; the record is expected to hold four
  // single-byte ANSI characters.
  tray_->SetTrayTip("Caf\xC3\xA9");  // UTF-8 in, ANSI code page out
  tray_->SetTrayTip("");
  HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
  // A bitmap picture is expected to change nothing: no record and no TrayIcon change appear for it
  // in the lists below.
  tray_->SetTrayIcon(BitmapPicture(bitmap));
  HICON other = LoadIconW(nullptr, IDI_APPLICATION);
  tray_->SetTrayIcon(IconPicture(other));
  tray_->SetInTray(false);
  DeleteObject(bitmap);

  // Five records: the add, two tip changes, one icon change from the icon picture, and the delete.
  ASSERT_EQ(sent_.size(), 5u);
  EXPECT_EQ(sent_[1].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(sent_[1].data.uFlags, static_cast<UINT>(NIF_TIP));
  EXPECT_EQ(std::string(sent_[1].data.szTip), Utf8ToAnsi("Caf\xC3\xA9"));
  EXPECT_EQ(std::strlen(sent_[1].data.szTip), 4u);
  EXPECT_EQ(sent_[2].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(sent_[2].data.uFlags, static_cast<UINT>(NIF_TIP));
  EXPECT_EQ(sent_[2].data.szTip[0], '\0');
  EXPECT_EQ(sent_[3].message, static_cast<DWORD>(NIM_MODIFY));
  EXPECT_EQ(sent_[3].data.uFlags, static_cast<UINT>(NIF_ICON));
  EXPECT_EQ(sent_[3].data.hIcon, other);
  EXPECT_EQ(sent_[4].message, static_cast<DWORD>(NIM_DELETE));
  // The delete carries no flags, only the identity fields checked below.
  EXPECT_EQ(sent_[4].data.uFlags, 0u);
  for (const auto& r : sent_) {
    EXPECT_EQ(r.data.cbSize, NOTIFYICONDATAA_V1_SIZE);
    EXPECT_EQ(r.data.hWnd, tray_->Hwnd());
    EXPECT_EQ(r.data.uID, 0u);
  }
  EXPECT_EQ(tray_->TrayIcon(), IconPicture(other));
  // The bitmap is missing from this list: only one TrayIcon change is expected, and it comes from
  // the icon picture.
  const std::vector<std::string> expectedChanges{"TrayTip", "InTray", "TrayTip", "TrayTip", "TrayIcon", "InTray"};
  EXPECT_EQ(changes_, expectedChanges);
}

TEST(SysTray, EmptyTipAndNoIconAddsWithTheMessageOnly) {
  cSysTray bare;  // never created: no window, so no application icon either
  std::vector<SentRecord> sent;
  bare.SetShellNotify([&sent](DWORD message, NOTIFYICONDATAA* data) {
    sent.push_back({message, *data});
    return TRUE;
  });
  bare.SetInTray(true);
  ASSERT_EQ(sent.size(), 1u);
  // With no icon and an empty tip, only NIF_MESSAGE is set and the other fields stay empty.
  EXPECT_EQ(sent[0].data.uFlags, static_cast<UINT>(NIF_MESSAGE));
  EXPECT_EQ(sent[0].data.hIcon, nullptr);
  EXPECT_EQ(sent[0].data.szTip[0], '\0');
}

TEST_F(SysTrayTest, TheWindowTextIsTheTip) {
  // Changing the window text directly is read back as the tip and raises a TrayTip change, just as
  // SetTrayTip does.
  SetWindowTextW(tray_->Hwnd(), L"Tarvelin");
  EXPECT_EQ(tray_->TrayTip(), "Tarvelin");
  tray_->SetTrayTip("x");
  wchar_t text[16] = {};
  GetWindowTextW(tray_->Hwnd(), text, 16);
  EXPECT_STREQ(text, L"x");
  EXPECT_EQ(changes_, (std::vector<std::string>{"TrayTip", "TrayTip"}));
}

// Stands in front of the control's own procedure before the tray procedure
// is put on, so it is what the tray procedure must hand every message to.
std::vector<std::string>* procedureLog = nullptr;
// The procedure that RecordingProc replaced, so that it can forward every message on to it.
WNDPROC controlProcedure = nullptr;

// Logs the tray callback message as "saved" when it reaches this procedure, proving that the tray
// procedure forwarded it.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == 0x465 && procedureLog) procedureLog->push_back("saved " + std::to_string(lParam));
  return CallWindowProcW(controlProcedure, hwnd, message, wParam, lParam);
}

TEST_F(SysTrayTest, CallbackMessagesRaiseTheirEventThenReachTheSavedProcedure) {
  std::vector<std::string> log;
  procedureLog = &log;
  auto& events = tray_->Events();
  events.MouseMove = [&log](std::int32_t id) { log.push_back("move id=" + std::to_string(id)); };
  events.MouseDown = [&log](std::int16_t b, std::int32_t id) {
    log.push_back("down " + std::to_string(b) + " id=" + std::to_string(id));
    throw std::runtime_error("a failing handler");  // must not escape the window procedure
  };
  events.MouseUp = [&log](std::int16_t b, std::int32_t id) {
    log.push_back("up " + std::to_string(b) + " id=" + std::to_string(id));
  };
  events.MouseDblClick = [&log](std::int16_t b, std::int32_t id) {
    log.push_back("dbl " + std::to_string(b) + " id=" + std::to_string(id));
  };
  const HWND hwnd = tray_->Hwnd();
  // Installed before SetInTray, so the tray procedure put on next saves RecordingProc as the
  // procedure to forward to.
  controlProcedure =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc)));

  tray_->SetInTray(true);
  // While in the tray, the window's procedure is the tray's own, in front of RecordingProc.
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
  const struct {
    LPARAM lParam;
    std::vector<std::string> expected;
  } cases[] = {
      {0x200, {"move id=0", "saved 512"}},
      {0x201, {"down 1 id=0", "saved 513"}},
      {0x202, {"up 1 id=0", "saved 514"}},
      {0x203, {"dbl 1 id=0", "saved 515"}},
      {0x204, {"down 2 id=0", "saved 516"}},
      {0x205, {"up 2 id=0", "saved 517"}},
      {0x206, {"dbl 2 id=0", "saved 518"}},
      {0x207, {"saved 519"}},  // middle button: no event
      {0x208, {"saved 520"}},
      {0x209, {"saved 521"}},
  };
  // In every case the event, if any, is logged before "saved", so each event runs before the
  // message is forwarded.
  for (const auto& c : cases) {
    log.clear();
    // SendMessageW returns only after the procedures have run, so the log is complete by the next
    // line.
    SendMessageW(hwnd, 0x465, 0, c.lParam);
    EXPECT_EQ(log, c.expected) << std::hex << c.lParam;
  }

  tray_->SetInTray(false);
  // Leaving the tray puts the saved procedure back in place.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
  log.clear();
  SendMessageW(hwnd, 0x465, 0, 0x202);  // out of the tray: no events
  EXPECT_EQ(log, std::vector<std::string>{"saved 514"});
  // Restores the control's own procedure and clears the global log before the locals it points to
  // go out of scope.
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProcedure));
  procedureLog = nullptr;
}

TEST_F(SysTrayTest, AnyResizeLeavesThe510TwipSquare) {
  const HWND hwnd = tray_->Hwnd();
  // 510 twips at 1440 twips per inch: at 96 dpi, 510 × 96 / 1440 = 34 pixels.
  const int side = MulDiv(510, static_cast<int>(GetDpiForWindow(hwnd)), 1440);
  EXPECT_EQ(side, 34);  // the test display runs at 96 dots per inch
  // Zero, flat, tiny, off-by-one and huge sizes must all end as the same square.
  const SIZE asked[] = {{0, 0}, {200, 10}, {1, 1}, {34, 35}, {5000, 5000}};
  for (const SIZE& s : asked) {
    MoveWindow(hwnd, 3, 4, s.cx, s.cy, FALSE);
    RECT r{};
    GetWindowRect(hwnd, &r);
    EXPECT_EQ(r.right - r.left, side) << s.cx << "x" << s.cy;
    EXPECT_EQ(r.bottom - r.top, side) << s.cx << "x" << s.cy;
  }
}

TEST_F(SysTrayTest, GoingAwayInTheTrayRemovesTheIcon) {
  // Destroying the control object, and destroying the host with it inside.
  for (const bool destroyHost : {false, true}) {
    SCOPED_TRACE(destroyHost ? "host destroyed" : "control destroyed");
    sent_.clear();
    // Records the NIM_ADD first, so the delete is the second record whichever way the control goes
    // away.
    tray_->SetInTray(true);
    const HWND trayWindow = tray_->Hwnd();
    if (destroyHost) {
      DestroyWindow(host_);
      // Destroying the host destroys the tray window with it, and the control is expected to drop
      // both its handle and the InTray state.
      EXPECT_EQ(tray_->Hwnd(), nullptr);
      EXPECT_FALSE(tray_->InTray());
    }
    tray_.reset();
    EXPECT_FALSE(IsWindow(trayWindow));
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(sent_[1].message, static_cast<DWORD>(NIM_DELETE));
    // The delete names the window the icon was added under, even after that window is gone.
    EXPECT_EQ(sent_[1].data.hWnd, trayWindow);
    if (IsWindow(host_)) DestroyWindow(host_);
    // Rebuilds the fixture so the next pass, and TearDown, have a live host and control.
    SetUp();
  }
}

// With no tray manager on the display, Wine's explorer shows each icon as a
// small window of this class.
HWND FindShellIconWindow() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND top, LPARAM param) -> BOOL {
        auto* s = reinterpret_cast<Search*>(param);
        s->found = FindWindowExW(top, nullptr, L"__winex11_tray_icon", nullptr);
        // Returning FALSE stops EnumWindows at the first top-level window holding an icon child.
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Pumps this thread's messages until `done` or about five seconds pass.
template <typename Done>
bool PumpUntil(Done done) {
  // 250 passes of 20 ms each give about five seconds.
  for (int i = 0; i < 250; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    // Checked after each drain of the queue, so a condition met by a dispatched message ends the
    // wait at once.
    if (done()) return true;
    Sleep(20);
  }
  return false;
}

TEST(SysTrayShell, TheRealShellShowsTheIconAndReportsAClickOnIt) {
  // Only Wine's ntdll exports wine_get_version, so the test is skipped on any other system.
  if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")) GTEST_SKIP() << "needs Wine's tray window";
  const HWND host = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
  std::vector<std::string> log;
  {
    cSysTray tray;
    tray.Events().MouseDown = [&log](std::int16_t b, std::int32_t) { log.push_back("down " + std::to_string(b)); };
    tray.Events().MouseUp = [&log](std::int16_t b, std::int32_t) { log.push_back("up " + std::to_string(b)); };
    ASSERT_TRUE(tray.Create(host, GetModuleHandleW(nullptr)));
    tray.SetTrayTip("Tarvelin");
    tray.SetInTray(true);
    HWND icon = nullptr;
    // The lambda stores the window it finds, so the click below can aim at its centre.
    ASSERT_TRUE(PumpUntil([&icon] { return (icon = FindShellIconWindow()) != nullptr; }));

    RECT r{};
    GetWindowRect(icon, &r);
    SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // A real left press and release through the input queue, which the shell is expected to turn
    // into the callback message.
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    EXPECT_TRUE(PumpUntil([&log] { return !log.empty() && log.back() == "up 1"; }));
    EXPECT_EQ(log, (std::vector<std::string>{"down 1", "up 1"}));
  }  // leaving the tray with the control
  // Destroying the control at the closing brace should make the shell's icon window disappear.
  EXPECT_TRUE(PumpUntil([] { return FindShellIconWindow() == nullptr; }));
  DestroyWindow(host);
}

}  // namespace
}  // namespace tarvelin
