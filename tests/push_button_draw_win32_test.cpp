/*
 * Checks how push buttons are drawn and how they behave. DrawPushButton paints a PushButtonFace in
 * PushButtonColors into a device context. DrawPushButtonItem draws the same button from a
 * DRAWITEMSTRUCT plus the cues the button reports for WM_QUERYUISTATE. Canvas gives each drawing a
 * gray 32-bit bitmap, and the tests judge the result by sampling pixels, counting exact colours
 * and measuring colour extents. Form1ButtonsTest then opens a real MainWindow on fake
 * dependencies. It renders its buttons through WM_PRINTCLIENT and sends keys and clicks through
 * the message loop, checking the result in the fake message box and the action list.
 */
#include "shell/push_button_draw_win32.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "shell/message_loop_win32.h"
#include "shell/text_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

// The face colour that PushButtonColorsFor(false) gives, as the first test asserts.
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 32-bit bitmap selected into a memory DC, read back pixel by pixel.
class Canvas {
 public:
  // The DC is created before the bitmap because CreateDIBSection and SelectObject below both need
  // it.
  Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // CreateDIBSection sets bits_ to the bitmap's own pixel memory, so At and SameAs read what GDI
    // drew without copying it out.
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    // The previous bitmap is kept so the destructor can select it back before deleting ours,
    // because GDI will not delete a bitmap that is still selected into a DC.
    old_ = SelectObject(dc_, bitmap_);
    RECT all{0, 0, width, height};
    // Every pixel the drawing leaves alone stays gray, so a white or caption-coloured pixel can
    // only come from the code under test.
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));  // neither face nor text
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC Dc() const { return dc_; }
  RECT Bounds() const { return {0, 0, width_, height_}; }
  // There is no bounds check, so x must be in [0, width) and y in [0, height). Because the bitmap
  // is top-down, row y starts at y * width.
  COLORREF At(int x, int y) const {
    // GDI may batch drawing calls, and the flush makes them reach the pixel memory before it is
    // read.
    GdiFlush();
    const DWORD v = bits_[y * width_ + x];
    // A 32-bit BI_RGB pixel holds 0x00RRGGBB, but COLORREF holds 0x00BBGGRR, so the bytes are
    // reordered. Example: a stored 0x00FF0000 becomes RGB(255, 0, 0), which is red.
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }
  // How many pixels inside `r` have exactly `color`.
  int Count(const RECT& r, COLORREF color) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == color;
    }
    return n;
  }
  // The smallest rectangle holding every pixel of `color` inside `r`.
  RECT Extent(const RECT& r, COLORREF color) const {
    // The rectangle starts inside out so the first match shrinks it onto that pixel. If nothing
    // matches, it stays inside out with left > right. Example: a single match at (5, 3) gives {5,
    // 3, 6, 4}.
    RECT e{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        if (At(x, y) != color) continue;
        e = {std::min<LONG>(e.left, x), std::min<LONG>(e.top, y), std::max<LONG>(e.right, x + 1),
             std::max<LONG>(e.bottom, y + 1)};
      }
    }
    return e;
  }
  // Compares the sizes first, then every raw pixel value.
  bool SameAs(const Canvas& other) const {
    GdiFlush();
    return width_ == other.width_ && height_ == other.height_ &&
           std::equal(bits_, bits_ + width_ * height_, other.bits_);
  }

 private:
  // Used as the row stride in At and for the pixel count in SameAs.
  int width_, height_;
  HDC dc_;
  // The DIB section owned by this canvas, deleted in the destructor.
  HBITMAP bitmap_ = nullptr;
  // The bitmap that was in the DC before ours, restored in the destructor.
  HGDIOBJ old_ = nullptr;
  // Points into memory owned by bitmap_ and is valid only while the canvas lives.
  DWORD* bits_ = nullptr;
};

// A negative height asks for a character height of 15 pixels. ClearType can tint the pixels at the
// glyph edges, so the tests count only exact caption colours and require more than 10 of them.
UniqueFont ButtonFont() {
  return UniqueFont(CreateFontW(-15, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
}

// Away from the border, the focus rectangle and a short centred caption.
RECT CaptionArea(const RECT& r) { return {r.left + 6, r.top + 6, r.right - 6, r.bottom - 6}; }

// Uses the normal, non-high-contrast colours.
TEST(PushButtonDraw, CaptionInTheButtonTextColourOnWhiteAndGrayWhenDisabled) {
  const UniqueFont font = ButtonFont();
  const PushButtonColors colors = PushButtonColorsFor(false);
  ASSERT_EQ(colors.face, kWhite);
  ASSERT_EQ(colors.text, GetSysColor(COLOR_BTNTEXT));
  ASSERT_EQ(colors.disabledText, GetSysColor(COLOR_GRAYTEXT));
  // If text and disabled text had the same colour, the disabled case could not be told apart from
  // the enabled one.
  ASSERT_NE(colors.text, colors.disabledText);

  struct Case {
    const char* name;
    bool disabled;
    COLORREF caption;
  } const cases[] = {
      {"enabled", false, colors.text},
      {"disabled", true, colors.disabledText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 256 by 27 canvas, so row 13 is the vertical middle and column 255 and row 26 are the far
    // edges.
    Canvas canvas(256, 27);
    PushButtonFace face;
    face.caption = L"Help";
    face.font = font.Get();
    face.disabled = c.disabled;
    DrawPushButton(canvas.Dc(), canvas.Bounds(), face, colors);
    const RECT inner = CaptionArea(canvas.Bounds());
    // x = 8 lies past the border and focus area but before a short centred caption.
    EXPECT_EQ(canvas.At(8, 13), kWhite);    // left of the caption
    EXPECT_EQ(canvas.At(247, 13), kWhite);  // right of it
    EXPECT_GT(canvas.Count(inner, c.caption), 10);
    if (c.disabled) {
      // Disabling must replace the caption colour entirely, not draw over the enabled text.
      EXPECT_EQ(canvas.Count(inner, colors.text), 0);
    }
    // Centred: as much room left of the caption as right of it.
    const RECT text = canvas.Extent(inner, c.caption);
    // The gap on the left is text.left and the gap on the right is 256 - text.right. Example: a
    // caption spanning 100 to 156 leaves 100 on each side, and the two may differ by at most 3
    // pixels.
    EXPECT_NEAR(text.left - 0, 256 - text.right, 3);
    // A border sets the white button off from the white window.
    EXPECT_NE(canvas.At(255, 13), kWhite);
    EXPECT_NE(canvas.At(128, 26), kWhite);
  }
}

// "Clear Actions" is long enough to give a wide extent to compare.
TEST(PushButtonDraw, PressedSinksTheEdgeAndMovesTheCaption) {
  const UniqueFont font = ButtonFont();
  const PushButtonColors colors = PushButtonColorsFor(false);
  Canvas up(256, 27), down(256, 27);
  PushButtonFace face;
  face.caption = L"Clear Actions";
  face.font = font.Get();
  DrawPushButton(up.Dc(), up.Bounds(), face, colors);
  face.pressed = true;
  DrawPushButton(down.Dc(), down.Bounds(), face, colors);

  const RECT upText = up.Extent(CaptionArea(up.Bounds()), colors.text);
  const RECT downText = down.Extent(CaptionArea(down.Bounds()), colors.text);
  // Pressing shifts the whole caption exactly one pixel right and one pixel down.
  EXPECT_EQ(downText.left, upText.left + 1);
  EXPECT_EQ(downText.top, upText.top + 1);
  // Raised: dark at the bottom right, light at the top left; sunken the other way.
  EXPECT_NE(up.At(255, 26), down.At(255, 26));
  EXPECT_NE(up.At(0, 0), down.At(0, 0));
  // Pressing must not change the face colour inside the border.
  EXPECT_EQ(down.At(8, 13), kWhite);
}

TEST(PushButtonDraw, TheFocusRectangleFollowsTheKeyboardCues) {
  const UniqueFont font = ButtonFont();
  const PushButtonColors colors = PushButtonColorsFor(false);
  // A row of the focus rectangle: four pixels in (outer line and edge), left
  // of the caption.
  const RECT focusLine{8, 4, 60, 5};
  struct Case {
    const char* name;
    bool focused, showFocus;
    // outerLine is the frame-coloured line at the outer edge. focusRectangle is the inner
    // rectangle that the keyboard cues control.
    bool outerLine, focusRectangle;
  } const cases[] = {
      {"not focused", false, true, false, false},
      {"focused", true, true, true, true},
      {"focused, cues hidden", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(256, 27);
    PushButtonFace face;
    face.caption = L"Help";
    face.font = font.Get();
    face.focused = c.focused;
    face.showFocus = c.showFocus;
    DrawPushButton(canvas.Dc(), canvas.Bounds(), face, colors);
    EXPECT_EQ(canvas.Count(focusLine, kWhite) < 52, c.focusRectangle);
    // The top middle (128, 0) and the left middle (0, 13) must both be in the frame colour for the
    // outer line to count.
    EXPECT_EQ(canvas.At(128, 0) == colors.frame && canvas.At(0, 13) == colors.frame, c.outerLine);
  }
}

// In high contrast all three colours come from the system colour settings, not from the fixed
// white face.
TEST(PushButtonDraw, HighContrastTakesTheUsersButtonColours) {
  const PushButtonColors colors = PushButtonColorsFor(true);
  EXPECT_EQ(colors.face, GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(colors.text, GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(colors.disabledText, GetSysColor(COLOR_GRAYTEXT));
}

// The item's state and the button's own keyboard cues decide the drawing;
// the button answers WM_QUERYUISTATE with `cues`.
TEST(PushButtonDraw, AnItemIsDrawnFromItsStateAndTheButtonsCues) {
  // Static because the subclass procedure below is a lambda without captures, and such a lambda
  // can reach only static or global state.
  static UINT cues = 0;
  // An unparented popup that is never shown. It is needed only as the hwndItem that answers
  // WM_QUERYUISTATE.
  HWND button = CreateWindowExW(0, L"BUTTON", L"Help", WS_POPUP | BS_OWNERDRAW, 0, 0, 256, 27, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_TRUE(button);
  const UniqueFont font = ButtonFont();
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  // The subclass id is 1 and the reference data is 0. DefSubclassProc passes every other message
  // on to the button.
  SetWindowSubclass(
      button,
      [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) -> LRESULT {
        if (message == WM_QUERYUISTATE) return cues;
        return DefSubclassProc(hwnd, message, wParam, lParam);
      },
      1, 0);
  const PushButtonColors colors = PushButtonColorsFor(false);
  const RECT focusLine{8, 4, 60, 5};
  struct Case {
    const char* name;
    UINT itemState, cues;
    bool focusRectangle;
    COLORREF caption;
  } const cases[] = {
      {"focused", ODS_FOCUS, 0, true, colors.text},
      {"focused, no focus rectangle", ODS_FOCUS | ODS_NOFOCUSRECT, 0, false, colors.text},
      {"focused, cues hidden", ODS_FOCUS, UISF_HIDEFOCUS, false, colors.text},
      {"disabled", ODS_DISABLED, 0, false, colors.disabledText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before drawing, because DrawPushButtonItem asks the button for its cues while it draws.
    cues = c.cues;
    Canvas canvas(256, 27);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = c.itemState;
    item.hwndItem = button;
    item.hDC = canvas.Dc();
    item.rcItem = canvas.Bounds();
    DrawPushButtonItem(item, colors);
    EXPECT_EQ(canvas.Count(focusLine, kWhite) < 52, c.focusRectangle);
    EXPECT_GT(canvas.Count(CaptionArea(canvas.Bounds()), c.caption), 10);
  }
  // The subclass is not removed first. It goes when the window is destroyed.
  DestroyWindow(button);
}

// ---- Form1's push buttons ----

class Form1ButtonsTest : public ::testing::Test {
 protected:
  // The filter's lambda reads form_, so it is cleared before the form is destroyed. Messages the
  // destroyed window left queued are then handled here rather than in the next test.
  void TearDown() override {
    SetMessageFilter(nullptr);
    form_.reset();
    PumpPendingMessages();
  }

  // Destroys any form already open first, so one test can reopen with different settings, as the
  // skin case does.
  MainWindow& Open(std::function<void(MainWindowDeps&)> adjust = nullptr) {
    form_.reset();
    MainWindowDeps deps = QuietFormDeps(list_, settings_, boxes_);
    deps.programFolder = folder_.Path();
    // Fixes the decimal and grouping separators so the result does not depend on the machine's
    // locale.
    deps.numberFormat = [] { return NumberFormat{".", ","}; };
    // Reports success without reaching the real notification area.
    deps.trayShell = [](DWORD, NOTIFYICONDATAA*) { return TRUE; };
    // Read through the fixture on every query, so a test can change highContrast_ after the form
    // is open.
    deps.highContrast = [this] { return highContrast_; };
    if (adjust) adjust(deps);
    form_ = std::make_unique<MainWindow>(std::move(deps));
    EXPECT_TRUE(form_->Create(GetModuleHandleW(nullptr)));
    // Lets the form see each message before it is dispatched, as its own loop would. The keyboard
    // tests below depend on this.
    SetMessageFilter([this](MSG& msg) { return form_ && form_->PreTranslateMessage(msg); });
    return *form_;
  }

  // The button as it paints itself, through its own WM_PRINTCLIENT.
  std::unique_ptr<Canvas> Render(Control button) {
    // The canvas takes the client size, so pixel coordinates match the button's own.
    HWND hwnd = form_->ControlHwnd(button);
    RECT r{};
    GetClientRect(hwnd, &r);
    auto canvas = std::make_unique<Canvas>(r.right, r.bottom);
    // PRF_ERASEBKGND asks for the background too, so the face is painted in full over the gray.
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas->Dc()), PRF_CLIENT | PRF_ERASEBKGND);
    return canvas;
  }

  // Polls, handling messages, until `done` holds or 15 s have passed.
  static bool WaitFor(const std::function<bool()>& done) {
    // On timeout the function returns false, so the caller's ASSERT fails instead of hanging the
    // run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      // Waits in steps of 0.1 s between checks of `done`.
      WaitSeconds(0.1);
    }
    return true;
  }

  // These three objects are handed to the form through QuietFormDeps. The tests read them to see
  // what a press did.
  ActionList list_;
  FakeSettingsStore settings_;
  FakeMessageBox boxes_;
  // Passed to the form as its program folder. The skin test writes a file into it.
  TempFolder folder_{L"buttons"};
  // Read by the highContrast dependency on every call.
  bool highContrast_ = false;
  std::unique_ptr<MainWindow> form_;
};

TEST_F(Form1ButtonsTest, EachButtonIsAnOwnerDrawnButtonWithItsCaptionAsWindowText) {
  MainWindow& form = Open();
  struct Case {
    Control control;
    std::string_view caption;
  } const cases[] = {
      {Control::PushButton1, "Add Action To End Of List"},
      {Control::PushButton2, "Help"},
      {Control::PushButton3, "Remove Selected Action"},
      {Control::PushButton4, "Clear Actions"},
      {Control::PushButton5, "Start Running (Press Ctrl + Alt + S To Stop)"},
      {Control::PushButton6, "Load Sample/Example Actions"},
      {Control::PushButton7, "Insert Action After Selected Item"},
      {Control::PushButton8, "Save Actions To File"},
      {Control::PushButton9, "Load Actions From File"},
  };
  // Normal mode's caption colour, which is also colors.text in the drawing tests above.
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caption));
    HWND hwnd = form.ControlHwnd(c.control);
    wchar_t className[32] = {};
    // GetClassNameW returns the class name as registered, so the system button class comes back as
    // "Button".
    GetClassNameW(hwnd, className, 32);
    EXPECT_STREQ(className, L"Button");
    // BS_OWNERDRAW is a value of the type bits, not a single flag, so it is compared after masking
    // with BS_TYPEMASK.
    EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
    wchar_t caption[128] = {};
    GetWindowTextW(hwnd, caption, 128);
    // The window text must match exactly, because it is the caption the owner drawing paints.
    EXPECT_EQ(Narrow(caption), c.caption);
    const auto canvas = Render(c.control);
    // (6, 6) is the top-left corner of CaptionArea, inside the border, where the face should show.
    EXPECT_EQ(canvas->At(6, 6), kWhite);
    RECT r{};
    GetClientRect(hwnd, &r);
    EXPECT_GT(canvas->Count(CaptionArea(r), text), 10);
  }
}

TEST_F(Form1ButtonsTest, TheButtonsShowTheirStateDisabledPressedAndFocused) {
  MainWindow& form = Open();
  form.Show();
  HWND help = form.ControlHwnd(Control::PushButton2);
  RECT r{};
  GetClientRect(help, &r);
  const RECT inner = CaptionArea(r);
  // The reference image that the pressed and released images are compared against.
  const auto normal = Render(Control::PushButton2);

  EnableWindow(help, FALSE);
  const auto disabled = Render(Control::PushButton2);
  EXPECT_GT(disabled->Count(inner, GetSysColor(COLOR_GRAYTEXT)), 10);
  // The disabled caption must contain no pixel of the enabled text colour.
  EXPECT_EQ(disabled->Count(inner, GetSysColor(COLOR_BTNTEXT)), 0);
  // Re-enabled before the next step, so the pressed image differs from the normal one only by the
  // press.
  EnableWindow(help, TRUE);

  SendMessageW(help, BM_SETSTATE, TRUE, 0);
  const auto pressed = Render(Control::PushButton2);
  EXPECT_FALSE(pressed->SameAs(*normal));
  SendMessageW(help, BM_SETSTATE, FALSE, 0);
  // Releasing must restore the normal image pixel for pixel.
  EXPECT_TRUE(Render(Control::PushButton2)->SameAs(*normal));

  // Focused, it shows the focus rectangle; where the system keeps the
  // window's keyboard cues, hiding them hides it.
  SetFocus(help);
  const RECT focusLine{8, 4, 60, 5};
  // WM_UPDATEUISTATE with UIS_CLEAR clears the hide-focus flag, so the focus rectangle should
  // show.
  SendMessageW(form.Hwnd(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
  // Fewer than 52 white pixels means part of the row was drawn by the focus rectangle.
  EXPECT_LT(Render(Control::PushButton2)->Count(focusLine, kWhite), focusLine.right - focusLine.left);
  SendMessageW(form.Hwnd(), WM_UPDATEUISTATE, MAKEWPARAM(UIS_SET, UISF_HIDEFOCUS), 0);
  // The check runs only if the button actually reports hidden cues after UIS_SET.
  if (SendMessageW(help, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) {
    EXPECT_EQ(Render(Control::PushButton2)->Count(focusLine, kWhite), focusLine.right - focusLine.left);
  }
}

TEST_F(Form1ButtonsTest, HighContrastDrawsInTheUsersColoursAndTheSkinLeavesTheButtonsWhite) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // If the system button face were white, the high-contrast image could not be told apart from the
  // normal one.
  ASSERT_NE(face, kWhite);
  // Set before Open, so the form starts in high contrast.
  highContrast_ = true;
  MainWindow& form = Open();
  EXPECT_TRUE(form.HighContrast());
  EXPECT_EQ(Render(Control::PushButton4)->At(6, 6), face);

  // Switched off and on while the program runs.
  highContrast_ = false;
  // A WM_SETTINGCHANGE for SPI_SETHIGHCONTRAST makes the form query the mode again and redraw in
  // the new colours.
  SendMessageW(form.Hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  EXPECT_EQ(Render(Control::PushButton4)->At(6, 6), kWhite);
  highContrast_ = true;
  // WM_SYSCOLORCHANGE also leads to a new query.
  SendMessageW(form.Hwnd(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(Render(Control::PushButton4)->At(6, 6), face);

  highContrast_ = false;
  // An empty o.cjs file in an x folder under the program folder is enough for the form to report
  // Skinned().
  CreateDirectoryW(folder_.Path(L"x").c_str(), nullptr);
  HANDLE skin = CreateFileW(folder_.Path(L"x\\o.cjs").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(skin, INVALID_HANDLE_VALUE);
  CloseHandle(skin);
  // Open destroys the first form and builds a new one that finds the skin file.
  MainWindow& skinned = Open();
  ASSERT_TRUE(skinned.Skinned());
  EXPECT_EQ(Render(Control::PushButton4)->At(6, 6), kWhite);
}

TEST_F(Form1ButtonsTest, SpaceAndEnterPressTheFocusedButton) {
  MainWindow& form = Open();
  form.Show();
  HWND help = form.ControlHwnd(Control::PushButton2);
  // Key presses reach the focused control only while the form is the foreground window, so the
  // test waits for that first.
  ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == form.Hwnd(); }));

  SetFocus(help);
  PressChord({VK_SPACE});
  ASSERT_TRUE(WaitFor([&] { return boxes_.shown.size() == 1; }));
  // The Help button's press shows a message box with the program's name as its title.
  EXPECT_EQ(boxes_.shown[0].title, "Tarvelin");

  SetFocus(help);
  PressChord({VK_RETURN});
  ASSERT_TRUE(WaitFor([&] { return boxes_.shown.size() == 2; }));

  // Reached with Tab, the dialog manager makes it its default button; it
  // stays owner drawn and Enter still presses it.
  SetFocus(form.PushButton5());
  PressChord({VK_TAB});
  ASSERT_TRUE(WaitFor([&] { return GetFocus() == help; }));
  // BS_DEFPUSHBUTTON and BS_OWNERDRAW share the type bits. A button restyled as the default would
  // lose its owner drawing, so both the new and the previous focus holder are checked.
  EXPECT_EQ(GetWindowLongW(help, GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(GetWindowLongW(form.PushButton5(), GWL_STYLE) & BS_TYPEMASK, BS_OWNERDRAW);
  PressChord({VK_RETURN});
  ASSERT_TRUE(WaitFor([&] { return boxes_.shown.size() == 3; }));

  // Space on the add button adds a row.
  SetFocus(form.ControlHwnd(Control::PushButton1));
  PressChord({VK_SPACE});
  // The add button appends one row to the action list.
  ASSERT_TRUE(WaitFor([&] { return list_.Count() == 1; }));

  // No button is pressed by Enter in the wait field.
  SetFocus(form.Text1());
  PressChord({VK_RETURN});
  // Waits a fixed time, because the test expects nothing to happen and so has no condition to wait
  // for.
  WaitSeconds(0.3);
  EXPECT_EQ(boxes_.shown.size(), 3u);
  EXPECT_EQ(list_.Count(), 1u);
}

TEST_F(Form1ButtonsTest, TwoQuickClicksAreTwoClicks) {
  MainWindow& form = Open();
  form.Show();
  HWND add = form.ControlHwnd(Control::PushButton1);
  const LPARAM at = MAKELPARAM(10, 10);
  // The second press of a quick pair arrives as WM_LBUTTONDBLCLK, not WM_LBUTTONDOWN, and must
  // still count as a click. wParam is MK_LBUTTON while the button is down and 0 on release.
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    SendMessageW(add, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, at);
  }
  // Handles the notifications the button posted, so the rows are added before the count is read.
  PumpPendingMessages();
  EXPECT_EQ(list_.Count(), 2u);
}

}  // namespace
}  // namespace tarvelin
