// Drives the built tarvelin.exe as its own process, from its own program
// folder, only as a user or another program could: windows found from
// outside, real clicks and keys, the list read across processes, message
// boxes answered, close and log-off messages sent, the registry read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../action_file_encoding_cases.h"
#include "driver_win32.h"

namespace outside {
namespace {

constexpr wchar_t kAppTitle[] = L"Tarvelin";
constexpr wchar_t kStartCaption[] = L"Start Running (Press Ctrl + Alt + S To Stop)";
constexpr wchar_t kStopCaption[] = L"Stop Running (Press Ctrl + Alt + S To Stop)";
constexpr wchar_t kAdd[] = L"Add Action To End Of List";
constexpr wchar_t kInsert[] = L"Insert Action After Selected Item";
constexpr wchar_t kClear[] = L"Clear Actions";
constexpr wchar_t kSamples[] = L"Load Sample/Example Actions";

// Right of the centred main window on a 1280 x 1024 screen, clear of Wine's
// tray window at the top left.
constexpr RECT kTarget{960, 60, 1260, 360};
constexpr POINT kFirstSpot{kTarget.left + 40, kTarget.top + 40};
constexpr POINT kSecondSpot{kTarget.left + 180, kTarget.top + 120};
// Where the pointer is left while a run should do nothing more.
constexpr POINT kParked{kTarget.left + 100, kTarget.top + 240};

std::wstring ProgramPath() { return WindowsPath(Wide(TARVELIN_EXE)); }
std::wstring ClickTargetPath() { return WindowsPath(Wide(TARVELIN_CLICK_TARGET_EXE)); }
std::wstring DriverPath() { return WindowsPath(Wide(TARVELIN_DRIVER_EXE)); }

// A wait with a fraction, written with this user's decimal separator, which
// the program reads waits with.
std::wstring Seconds(int whole, int tenths) {
  wchar_t separator[8] = L".";
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 8);
  return std::to_wstring(whole) + separator + std::to_wstring(tenths);
}

Row RowAt(POINT p, std::wstring wait, std::wstring kind) {
  return {std::to_wstring(p.x), std::to_wstring(p.y), std::move(wait), std::move(kind)};
}

std::string Describe(const LoggedClick& click) {
  return click.event + " " + click.button + " " + std::to_string(click.at.x) + "," + std::to_string(click.at.y);
}

std::string Describe(const std::vector<SeenBox>& boxes) {
  std::string all;
  for (const SeenBox& box : boxes) {
    all.append("[").append(Utf8(box.caption)).append(": ").append(Utf8(box.text)).append("] ");
  }
  return all;
}

int PressesAt(const std::vector<LoggedClick>& clicks, POINT at) {
  int n = 0;
  for (const LoggedClick& click : clicks) n += click.event == "down" && click.at.x == at.x && click.at.y == at.y;
  return n;
}

int Presses(const std::vector<LoggedClick>& clicks) {
  int n = 0;
  for (const LoggedClick& click : clicks) n += click.event == "down";
  return n;
}

class Outside : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteSettings();
    ASSERT_TRUE(folder_.Created());
    ASSERT_TRUE(CopyFileW(ProgramPath().c_str(), folder_.Path(L"tarvelin.exe").c_str(), FALSE))
        << "no program at " << Utf8(ProgramPath());
  }

  void TearDown() override {
    EndProgram();
    target_.Terminate();
    DeleteSettings();
  }

  static void SplashOff() { WriteSetting(L"ShowAgain", L"1"); }
  void GiveSplashPicture() { ASSERT_TRUE(CopyFolder(FolderOf(ProgramPath()) + L"\\Splash", folder_.Path(L"Splash"))); }

  bool Launch() { return program_.Start(folder_.Path(L"tarvelin.exe")); }
  DWORD Pid() const { return program_.Id(); }

  // Starts the program and waits for its main window to show.
  bool StartProgram() {
    main_ = list_ = startButton_ = nullptr;
    if (!Launch()) return false;
    main_ = WaitForMainWindow(Pid());
    if (!main_) return false;
    list_ = ListViewOf(main_);
    startButton_ = Button(main_, kStartCaption);
    labels_ = FindPositionLabels(main_);
    return list_ && startButton_ && labels_.x && labels_.y;
  }

  // Closes the program as a user would, so that its tray icon goes with it;
  // by force only when that fails.
  void EndProgram() {
    if (!program_.Running()) return;
    if (HWND main = FindMainWindow(Pid())) PostMessageW(main, WM_CLOSE, 0, 0);
    if (!program_.WaitForExit(15)) program_.Terminate();
  }

  void StartTarget() {
    targetLog_ = folder_.Path(L"clicks.log");
    const std::wstring arguments = std::to_wstring(kTarget.left) + L" " + std::to_wstring(kTarget.top) + L" " +
                                   std::to_wstring(kTarget.right - kTarget.left) + L" " +
                                   std::to_wstring(kTarget.bottom - kTarget.top) + L" \"" + targetLog_ + L"\"";
    ASSERT_TRUE(target_.Start(ClickTargetPath(), arguments));
    ASSERT_TRUE(PollUntil([&] {
      for (HWND top : TopLevelWindows(target_.Id())) {
        if (Visible(top)) return true;
      }
      return false;
    })) << "the click target did not show";
  }

  std::vector<LoggedClick> Clicks() const { return ReadClickLog(targetLog_); }

  bool LabelsShow(POINT p) const {
    return TextOf(labels_.x) == std::to_wstring(p.x) && TextOf(labels_.y) == std::to_wstring(p.y);
  }

  // F6 with the pointer at `p` and the main window active, until the labels
  // show `p`: a press read while Wine had the pointer back in its old place
  // for a moment (see MovePointer) is made again.
  bool PressF6At(POINT p) {
    return PollUntil(
        [&] {
          if (!MovePointer(p) || !BringToFront(main_)) return false;
          PressChord({VK_F6});
          return PollUntil([&] { return LabelsShow(p); }, 3, 0.05);
        },
        20, 0.05);
  }

  void Capture(POINT p) {
    ASSERT_TRUE(PressF6At(p)) << "labels show " << Utf8(TextOf(labels_.x)) << ", " << Utf8(TextOf(labels_.y));
  }

  // Returns once the program has handled every key and pointer move made
  // before: F6 at a spot of its own reaches the labels only after them. After
  // each move of the pointer Wine takes the key state from the X server,
  // which never saw the keys pressed here, and lets go of any key then held:
  // a chord is pressed only once that is done. The spots lie in the list,
  // where the rows are clicked.
  void Settle() {
    static LONG marker = 0;
    const RECT r = ScreenRect(list_);
    ASSERT_TRUE(PressF6At({r.left + 8 + (marker++ % 64), r.bottom - 8})) << "the program did not handle the keys";
  }

  void ChooseKind(const wchar_t* kind) {
    const HWND option = Button(main_, kind);
    ASSERT_TRUE(option);
    ASSERT_TRUE(SendButtonClick(option));
    ASSERT_TRUE(PollUntil([&] { return SendMessageW(option, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
  }

  void Add() {
    const int before = RowCount(list_);
    ASSERT_TRUE(SendButtonClick(Button(main_, kAdd)));
    ASSERT_TRUE(PollUntil([&] { return RowCount(list_) == before + 1; }));
  }

  bool RunEnded() const { return Visible(main_) && TextOf(startButton_) == kStartCaption; }

  struct Watched {
    bool ended = false;
    std::vector<SeenBox> boxes;
  };
  // Until the run has ended or `seconds` pass; every message box meanwhile
  // is noted and answered, as a user would, so the run can go on.
  Watched WatchRun(double seconds) {
    Watched watched;
    PollUntil(
        [&] {
          for (const SeenBox& box : MessageBoxes(Pid())) {
            watched.boxes.push_back(box);
            PressBoxButton(box.hwnd, L"OK");
            PollUntil([&] { return !IsWindow(box.hwnd) || !IsWindowVisible(box.hwnd); }, 5, 0.05);
          }
          watched.ended = RunEnded();
          // A few boxes tell enough; the rest would only repeat.
          return watched.ended || watched.boxes.size() >= 4;
        },
        seconds);
    return watched;
  }

  TempFolder folder_{L"outside"};
  ChildProcess program_;
  ChildProcess target_;
  std::wstring targetLog_;
  HWND main_ = nullptr;
  HWND list_ = nullptr;
  HWND startButton_ = nullptr;
  PositionLabels labels_;
};

TEST_F(Outside, FirstStartShowsAnEmptyListStoresTheWaitAndRefusesToRunIt) {
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(TextOf(main_), kAppTitle);
  EXPECT_EQ(ColumnCaptions(list_),
            (std::vector<std::wstring>{L"X Position", L" Y Position", L" Wait (seconds)", L"Action"}));
  EXPECT_EQ(RowCount(list_), 0);
  EXPECT_EQ(TextOf(WaitField(main_)), L"2");
  EXPECT_EQ(TextOf(labels_.x), L"0");
  EXPECT_EQ(TextOf(labels_.y), L"0");
  EXPECT_TRUE(PollUntil([] { return ReadSetting(L"Wait") == L"2"; }))
      << "Wait: " << Utf8(ReadSetting(L"Wait").value_or(L"(missing)"));

  ClickCentre(startButton_);
  std::vector<SeenBox> boxes;
  ASSERT_TRUE(PollUntil([&] { return !(boxes = MessageBoxes(Pid())).empty(); })) << "no box";
  EXPECT_EQ(boxes[0].caption, kAppTitle);
  EXPECT_EQ(boxes[0].text, L"No items in the list.");
  ASSERT_TRUE(PressBoxButton(boxes[0].hwnd, L"OK"));
  EXPECT_TRUE(PollUntil([&] { return MessageBoxes(Pid()).empty(); }));
  EXPECT_EQ(TextOf(startButton_), kStartCaption);
  EXPECT_TRUE(Visible(main_));
}

TEST_F(Outside, F6PutsThePointerPositionInTheLabels) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  for (POINT p : {POINT{123, 456}, POINT{1001, 7}, POINT{0, 1023}}) {
    SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
    ASSERT_NO_FATAL_FAILURE(Capture(p));
  }
}

TEST_F(Outside, AddAndInsertTakeTheCapturedPositionTheWaitAndTheKind) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  constexpr POINT kA{10, 20};
  constexpr POINT kB{30, 40};
  constexpr POINT kC{50, 60};
  const Row first = RowAt(kA, L"2", L"No Action");
  const Row second = RowAt(kB, L"5", L"Single Click");
  const Row inserted = RowAt(kC, L"5", L"Double Click");

  ASSERT_NO_FATAL_FAILURE(Capture(kA));
  ASSERT_NO_FATAL_FAILURE(Add());
  ASSERT_NO_FATAL_FAILURE(Capture(kB));
  ASSERT_NO_FATAL_FAILURE(ChooseKind(L"Single Click"));
  ASSERT_TRUE(SetText(WaitField(main_), L"5"));
  ASSERT_NO_FATAL_FAILURE(Add());
  EXPECT_EQ(Rows(list_), (std::vector<Row>{first, second}));

  ASSERT_TRUE(ClickRow(list_, 2));
  ASSERT_NO_FATAL_FAILURE(Capture(kC));
  ASSERT_NO_FATAL_FAILURE(ChooseKind(L"Double Click"));
  ASSERT_TRUE(SendButtonClick(Button(main_, kInsert)));
  ASSERT_TRUE(PollUntil([&] { return RowCount(list_) == 3; }));
  EXPECT_EQ(Rows(list_), (std::vector<Row>{first, inserted, second}));
  EXPECT_EQ(SelectedRow(list_), 3) << "the row that was selected stays selected";
}

TEST_F(Outside, ARunClicksTheTargetInRowOrderUntilCtrlAltS) {
  SplashOff();
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  ASSERT_TRUE(StartProgram());
  ASSERT_TRUE(SetText(WaitField(main_), Seconds(0, 3)));
  ASSERT_NO_FATAL_FAILURE(Capture(kFirstSpot));
  ASSERT_NO_FATAL_FAILURE(ChooseKind(L"Single Click"));
  ASSERT_NO_FATAL_FAILURE(Add());
  ASSERT_TRUE(SetText(WaitField(main_), L"2"));
  ASSERT_NO_FATAL_FAILURE(Capture(kSecondSpot));
  ASSERT_NO_FATAL_FAILURE(ChooseKind(L"Double Click"));
  ASSERT_NO_FATAL_FAILURE(Add());

  ClickCentre(startButton_);
  ASSERT_TRUE(PollUntil([&] { return !Visible(main_); })) << "the window did not hide";
  EXPECT_EQ(TextOf(startButton_), kStopCaption);
  // Two passes; the keys go in during the second one's long wait. Each move
  // of the pointer has Wine take the key state from the X server, which would
  // let go of Ctrl and Alt pressed here.
  ASSERT_TRUE(PollUntil([&] { return Presses(Clicks()) >= 6; }, 30, 0.05)) << Presses(Clicks()) << " presses";
  PressChord({VK_CONTROL, VK_MENU, 'S'});
  ASSERT_TRUE(PollUntil([&] { return RunEnded(); })) << "caption " << Utf8(TextOf(startButton_));
  EXPECT_TRUE(PollUntil([&] { return GetForegroundWindow() == main_; })) << "the window came back without the focus";

  // Single click at the first spot, double click at the second, over and
  // over, whole clicks only.
  const std::vector<LoggedClick> clicks = Clicks();
  const POINT pass[] = {kFirstSpot, kFirstSpot, kSecondSpot, kSecondSpot, kSecondSpot, kSecondSpot};
  std::vector<std::string> seen;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    seen.push_back(Describe(clicks[i]));
    expected.push_back(Describe({i % 2 ? "up" : "down", "left", pass[i % 6]}));
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(clicks.size() % 2, 0u) << "a press without its release";
}

// A low-level mouse hook of the test's own, on a thread that does nothing
// but handle its calls, so no one's input waits for the test.
class MouseHookThread {
 public:
  struct Event {
    WPARAM message;
    POINT at;
    bool injected;
  };

  MouseHookThread() {
    Self() = this;
    thread_ = CreateThread(nullptr, 0, Loop, this, 0, &threadId_);
    PollUntil([&] { return ready_ != 0; }, 10, 0.01);
  }
  ~MouseHookThread() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    Self() = nullptr;
  }
  MouseHookThread(const MouseHookThread&) = delete;
  MouseHookThread& operator=(const MouseHookThread&) = delete;

  bool Installed() const { return ready_ == 1; }
  std::vector<Event> Events() {
    EnterCriticalSection(&lock_);
    std::vector<Event> copy = events_;
    LeaveCriticalSection(&lock_);
    return copy;
  }
  // Injected events at `at`, move events left out unless asked for.
  std::vector<WPARAM> InjectedAt(POINT at, bool moves) {
    std::vector<WPARAM> seen;
    for (const Event& e : Events()) {
      if (e.injected && e.at.x == at.x && e.at.y == at.y && (moves || e.message != WM_MOUSEMOVE)) {
        seen.push_back(e.message);
      }
    }
    return seen;
  }

 private:
  static MouseHookThread*& Self() {
    static MouseHookThread* self = nullptr;
    return self;
  }
  static DWORD WINAPI Loop(void* param) {
    auto* self = static_cast<MouseHookThread*>(param);
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, Proc, GetModuleHandleW(nullptr), 0);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before the test goes on
    self->ready_ = hook ? 1 : 2;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    if (hook) UnhookWindowsHookEx(hook);
    return 0;
  }
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && Self()) {
      const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
      EnterCriticalSection(&Self()->lock_);
      Self()->events_.push_back({wParam, info->pt, (info->flags & LLMHF_INJECTED) != 0});
      LeaveCriticalSection(&Self()->lock_);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    ~Lock() { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
  };
  Lock lockOwner_;
  CRITICAL_SECTION& lock_ = lockOwner_.section;
  std::vector<Event> events_;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  volatile LONG ready_ = 0;
};

// The mouse buttons swapped in the user's settings for as long as it lives,
// stored, so that a program started meanwhile reads them.
class SwappedButtons {
 public:
  SwappedButtons() : was_(GetSystemMetrics(SM_SWAPBUTTON) != 0) { Set(TRUE); }
  ~SwappedButtons() { Set(was_); }
  SwappedButtons(const SwappedButtons&) = delete;
  SwappedButtons& operator=(const SwappedButtons&) = delete;

 private:
  static void Set(BOOL swap) {
    SystemParametersInfoW(SPI_SETMOUSEBUTTONSWAP, swap, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE);
  }
  BOOL was_;
};

// A left-handed user's primary button is the physical right one; the move is
// an input event that lands on the pixel; Ctrl+Alt+S ends the run.
TEST_F(Outside, ARunMovesByInputEventsAndClicksWithTheUsersPrimaryButton) {
  SplashOff();
  SwappedButtons swapped;
  ASSERT_TRUE(GetSystemMetrics(SM_SWAPBUTTON));
  MouseHookThread hook;
  ASSERT_TRUE(hook.Installed());
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  ASSERT_TRUE(WriteSetting(L"Actions", EncodeRows({RowAt(kFirstSpot, Seconds(0, 3), L"Single Click"),
                                                   RowAt(kSecondSpot, Seconds(0, 3), L"No Action")})));
  ASSERT_TRUE(StartProgram());
  // A press of the button itself, not a click of the (swapped) mouse; posted,
  // as the run lives inside the click.
  ASSERT_TRUE(PostMessageW(startButton_, BM_CLICK, 0, 0));
  const std::vector<WPARAM> click{WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP};
  ASSERT_TRUE(PollUntil(
      [&] {
        const std::vector<WPARAM> first = hook.InjectedAt(kFirstSpot, true);
        return first.size() >= 6 && !hook.InjectedAt(kSecondSpot, true).empty();
      },
      30, 0.05))
      << hook.Events().size() << " mouse events seen";
  PressChord({VK_CONTROL, VK_MENU, 'S'});
  ASSERT_TRUE(PollUntil([&] { return RunEnded(); })) << "Ctrl+Alt+S did not end the run";

  // Each pass: the move to the spot as an injected event, then the primary
  // button's press and release there; the second row only moves.
  std::vector<WPARAM> first = hook.InjectedAt(kFirstSpot, true);
  ASSERT_GE(first.size(), 6u);
  first.resize(first.size() / 3 * 3);
  for (std::size_t i = 0; i < first.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(first[i], click[i % 3]);
  }
  for (WPARAM message : hook.InjectedAt(kSecondSpot, false)) {
    EXPECT_EQ(message, static_cast<WPARAM>(WM_MOUSEMOVE)) << "a row of No Action clicked";
  }
}

TEST_F(Outside, TheTrayIconBringsTheHiddenWindowBackWithEitherButton) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  for (MouseButton button : {MouseButton::kLeft, MouseButton::kRight}) {
    SCOPED_TRACE(button == MouseButton::kLeft ? "left" : "right");
    PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(PollUntil([&] { return !Visible(main_); })) << "minimising did not hide the window";
    ASSERT_TRUE(ClickTrayIconUntil(button, main_)) << "the tray icon did not bring the window back";
    EXPECT_FALSE(IsIconic(main_));
    EXPECT_TRUE(PollUntil([&] { return GetForegroundWindow() == main_; })) << "no focus";
  }
}

TEST_F(Outside, CloseAndRestartKeepTheListAndTheWait) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  const std::vector<Row> samples{
      {L"0", L"0", L"2", L"No Action"}, {L"1200", L"350", L"1", L"No Action"}, {L"1600", L"750", L"3", L"No Action"}};
  ASSERT_TRUE(SendButtonClick(Button(main_, kSamples)));
  ASSERT_TRUE(PollUntil([&] { return RowCount(list_) == 3; }));
  ASSERT_TRUE(SetText(WaitField(main_), L"7"));
  EXPECT_TRUE(PollUntil([] { return ReadSetting(L"Wait") == L"7"; }));

  PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(program_.WaitForExit(15)) << "the program did not end";
  EXPECT_EQ(ReadSetting(L"Actions"), EncodeRows(samples));

  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(Rows(list_), samples);
  EXPECT_EQ(TextOf(WaitField(main_)), L"7");
}

// ---- a close request while the splash shows ----

enum class CloseBy { kTaskkill, kLogOff };
void PrintTo(CloseBy by, std::ostream* out) { *out << (by == CloseBy::kTaskkill ? "taskkill" : "log-off"); }

class CloseDuringSplash : public Outside, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(CloseDuringSplash, EndsTheProgramAndKeepsTheStoredList) {
  const std::wstring stored =
      EncodeRows({{L"100", L"200", L"2", L"Single Click"}, {L"300", L"400", L"1", L"No Action"}});
  ASSERT_TRUE(WriteSetting(L"Actions", stored));
  ASSERT_NO_FATAL_FAILURE(GiveSplashPicture());
  ASSERT_TRUE(Launch());
  ASSERT_TRUE(PollUntil([&] { return FindOtherVisibleWindow(Pid(), kAppTitle) != nullptr; }, 30, 0.05))
      << "the splash did not show";
  ASSERT_FALSE(Visible(FindMainWindow(Pid()))) << "the splash was already over";

  if (GetParam() == CloseBy::kTaskkill) {
    EXPECT_GT(PostCloseToAll(Pid()), 0);
  } else {
    SendLogOff(Pid());
  }
  EXPECT_TRUE(program_.WaitForExit(20)) << "the program did not end";
  EXPECT_EQ(Utf8(ReadSetting(L"Actions").value_or(L"(missing)")), Utf8(stored));
}

INSTANTIATE_TEST_SUITE_P(Outside, CloseDuringSplash, ::testing::Values(CloseBy::kTaskkill, CloseBy::kLogOff),
                         [](const ::testing::TestParamInfo<CloseBy>& info) {
                           return info.param == CloseBy::kTaskkill ? "Taskkill" : "LogOff";
                         });

// ---- keys in the list ----

TEST_F(Outside, TypingInTheListSelectsTheNextRowThatBeginsWithTheKey) {
  ASSERT_TRUE(WriteSetting(L"Actions", EncodeRows({{L"100", L"1", L"1", L"No Action"},
                                                   {L"200", L"1", L"1", L"No Action"},
                                                   {L"250", L"1", L"1", L"No Action"},
                                                   {L"300", L"1", L"1", L"No Action"}})));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  ASSERT_EQ(RowCount(list_), 4);
  struct Case {
    int selected;
    WORD key;
    int expected;
    const char* what;
  };
  const Case cases[] = {
      {1, '2', 2, "the next row beginning with 2"},
      {2, '2', 3, "searching on below the selected row"},
      {3, '1', 1, "wrapping round to the top"},
      {4, '9', 4, "no row begins with 9: the selection stays"},
      {2, 'A', 2, "no row begins with a: the selection stays"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ClickRow(list_, c.selected));
    ASSERT_NO_FATAL_FAILURE(Settle());
    // Keys typed within half a second of each other join into one search.
    Sleep(600);
    PressChord({c.key});
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_EQ(SelectedRow(list_), c.expected);
  }
  EXPECT_EQ(RowCount(list_), 4);
}

TEST_F(Outside, DeleteRemovesTheSelectedRowWhateverModifierIsHeld) {
  ASSERT_TRUE(WriteSetting(L"Actions", EncodeRows({{L"100", L"1", L"1", L"No Action"},
                                                   {L"200", L"1", L"1", L"No Action"},
                                                   {L"300", L"1", L"1", L"No Action"},
                                                   {L"400", L"1", L"1", L"No Action"}})));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  struct Case {
    const char* keys;
    std::vector<WORD> chord;
    int selected;
    std::vector<std::wstring> remaining;
  };
  const Case cases[] = {
      {"Delete", {VK_DELETE}, 2, {L"100", L"300", L"400"}},
      {"Shift+Delete", {VK_SHIFT, VK_DELETE}, 3, {L"100", L"300"}},
      {"Alt+Delete", {VK_MENU, VK_DELETE}, 1, {L"300"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(ClickRow(list_, c.selected));
    ASSERT_NO_FATAL_FAILURE(Settle());
    PressChord(c.chord);
    ASSERT_NO_FATAL_FAILURE(Settle());
    std::vector<std::wstring> xs;
    for (const Row& row : Rows(list_)) xs.push_back(row[0]);
    EXPECT_EQ(xs, c.remaining);
  }
}

// ---- a run whose list is emptied ----

TEST_F(Outside, EmptyingTheListDuringARunEndsItWithNoBoxAndNoClick) {
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  ASSERT_TRUE(WriteSetting(L"Actions", EncodeRows({RowAt(kFirstSpot, Seconds(0, 3), L"Single Click"),
                                                   RowAt(kSecondSpot, Seconds(0, 3), L"Single Click")})));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  ClickCentre(startButton_);
  ASSERT_TRUE(PollUntil([&] { return !Visible(main_); })) << "the run did not start";
  ASSERT_TRUE(PollUntil([&] { return Presses(Clicks()) >= 2; }, 30));

  ASSERT_TRUE(ClickTrayIconUntil(MouseButton::kLeft, main_)) << "the tray icon did not bring the window back";
  ASSERT_TRUE(SendButtonClick(Button(main_, kClear)));
  ASSERT_EQ(RowCount(list_), 0);
  MovePointer(kParked);

  const Watched watched = WatchRun(15);
  EXPECT_TRUE(watched.ended) << "the run went on with an empty list; caption " << Utf8(TextOf(startButton_));
  EXPECT_TRUE(watched.boxes.empty()) << Describe(watched.boxes);
  EXPECT_EQ(PressesAt(Clicks(), kParked), 0) << "clicked where the pointer was";
}

TEST_F(Outside, AStopClickEndsARunWhateverTheListHolds) {
  ASSERT_NO_FATAL_FAILURE(StartTarget());
  // A wait long enough for the window to be brought back, the list cleared
  // and Stop clicked while the run still waits.
  constexpr int kWait = 8;
  ASSERT_TRUE(WriteSetting(L"Actions", EncodeRows({RowAt(kFirstSpot, std::to_wstring(kWait), L"Single Click")})));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  ClickCentre(startButton_);
  ASSERT_TRUE(PollUntil([&] { return Presses(Clicks()) >= 1; }, 30)) << "the run did not start";

  ASSERT_TRUE(ClickTrayIconUntil(MouseButton::kLeft, main_)) << "the tray icon did not bring the window back";
  ASSERT_TRUE(SendButtonClick(Button(main_, kClear)));
  ASSERT_EQ(RowCount(list_), 0);
  ASSERT_EQ(TextOf(startButton_), kStopCaption) << "the run ended before Stop could be clicked";
  ClickCentre(startButton_);
  MovePointer(kParked);

  const Watched watched = WatchRun(kWait + 15);
  EXPECT_TRUE(watched.ended) << "the Stop click did not end the run; caption " << Utf8(TextOf(startButton_));
  EXPECT_TRUE(watched.boxes.empty()) << Describe(watched.boxes);
  EXPECT_EQ(PressesAt(Clicks(), kParked), 0) << "clicked where the pointer was";
  EXPECT_EQ(Presses(Clicks()), 1) << "clicked again after the Stop click";
}

// ---- what both editions do alike ----

TEST_F(Outside, AFortyThousandCharacterWaitLoadsWholeTakesTypingAndIsStoredUnchanged) {
  const std::wstring wait(40000, L'7');
  ASSERT_TRUE(WriteSetting(L"Wait", wait));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  const HWND field = WaitField(main_);
  EXPECT_EQ(TextOf(field).size(), wait.size());
  EXPECT_EQ(ReadSetting(L"Wait").value_or(L"").size(), wait.size()) << "start stored a changed wait";
  // A key typed at its end goes in, past the edit control's default limit.
  ClickCentre(field);
  ASSERT_TRUE(BringToFront(main_));
  PressChord({VK_END});
  PressChord({'5'});
  EXPECT_TRUE(PollUntil([] { return ReadSetting(L"Wait") == std::wstring(40000, L'7') + L"5"; }))
      << "stored " << ReadSetting(L"Wait").value_or(L"").size() << " characters";
  PostMessageW(main_, WM_CLOSE, 0, 0);
  ASSERT_TRUE(program_.WaitForExit(15));
  const std::wstring stored = ReadSetting(L"Wait").value_or(L"");
  EXPECT_TRUE(stored == wait + L"5") << "stored " << stored.size() << " characters";
}

TEST_F(Outside, AFileTheLinuxEditionSavedLoadsWithItsCharacters) {
  if (GetACP() != 1252) GTEST_SKIP() << "ANSI code page " << GetACP();
  const std::wstring file = folder_.Path(L"saved on linux.txt");
  {
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(h, tarvelin::kLinuxSavedBytes.data(), static_cast<DWORD>(tarvelin::kLinuxSavedBytes.size()), &written,
              nullptr);
    CloseHandle(h);
  }
  SplashOff();
  ASSERT_TRUE(StartProgram());
  const HWND load = Button(main_, L"Load Actions From File");
  ASSERT_TRUE(load);
  PostMessageW(load, BM_CLICK, 0, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(PollUntil([&] {
    for (HWND top : TopLevelWindows(Pid())) {
      if (Visible(top) && TextOf(top) == L"Select Action File") dialog = top;
    }
    return dialog != nullptr;
  })) << "no open dialog";
  HWND name = GetDlgItem(dialog, 0x480);  // edt1, the file name
  if (!name) name = FindChild(dialog, L"Edit");
  ASSERT_TRUE(name);
  ASSERT_TRUE(SetText(name, file));
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(PollUntil([&] { return RowCount(list_) == 1; })) << "the file gave no row";
  Row expected;
  for (const std::string& field : tarvelin::kLinuxSavedRow) expected.push_back(Wide(field));
  EXPECT_EQ(Rows(list_), std::vector<Row>{expected});
}

TEST_F(Outside, MinimisedByAnotherProgramItHidesInNormalState) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  const RECT before = ScreenRect(main_);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(PollUntil([&] { return !Visible(main_) && !IsIconic(main_); }))
        << "visible " << Visible(main_) << ", iconic " << IsIconic(main_);
    ASSERT_TRUE(ClickTrayIconUntil(MouseButton::kLeft, main_)) << "the tray icon did not bring the window back";
    EXPECT_FALSE(IsIconic(main_));
    const RECT after = ScreenRect(main_);
    EXPECT_TRUE(EqualRect(&before, &after)) << after.left << "," << after.top;
  }
}

TEST_F(Outside, ACloseWhileAMessageBoxIsOpenEndsTheProgramAndStoresTheList) {
  SplashOff();
  ASSERT_TRUE(StartProgram());
  ClickCentre(startButton_);  // an empty list: "No items in the list."
  ASSERT_TRUE(PollUntil([&] { return !MessageBoxes(Pid()).empty(); })) << "no box";
  ASSERT_TRUE(WriteSetting(L"Actions", L"(not stored yet)"));
  PostMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_TRUE(program_.WaitForExit(15)) << "the program did not end";
  EXPECT_EQ(ReadSetting(L"Actions"), L"");
}

// ---- the driver's command line ----

TEST_F(Outside, TheDriverCommandLineReadsAndWorksTheWindow) {
  ASSERT_TRUE(WriteSetting(
      L"Actions", EncodeRows({{L"100", L"200", L"2", L"Single Click"}, {L"300", L"400", L"1", L"No Action"}})));
  SplashOff();
  ASSERT_TRUE(StartProgram());
  const std::wstring pid = std::to_wstring(Pid());
  auto run = [&](const std::wstring& arguments) {
    const auto result = RunCommand(DriverPath(), arguments);
    EXPECT_TRUE(result && result->exitCode == 0) << Utf8(arguments);
    return result ? result->output : std::string();
  };
  EXPECT_EQ(run(L"rows " + pid), " 100\t200\t2\tSingle Click\n 300\t400\t1\tNo Action\n");
  EXPECT_EQ(run(L"text " + pid + L" wait"), "2\n");
  EXPECT_EQ(run(L"text " + pid + L" \"" + kStartCaption + L"\""), Utf8(kStartCaption) + "\n");
  run(L"click-row " + pid + L" 2");
  EXPECT_EQ(run(L"rows " + pid), " 100\t200\t2\tSingle Click\n>300\t400\t1\tNo Action\n");
  run(L"keys delete");
  EXPECT_TRUE(PollUntil([&] { return RowCount(list_) == 1; }));
  run(L"close " + pid);
  EXPECT_TRUE(program_.WaitForExit(15));
  EXPECT_EQ(ReadSetting(L"Actions"), EncodeRows({{L"100", L"200", L"2", L"Single Click"}}));
}

}  // namespace
}  // namespace outside
