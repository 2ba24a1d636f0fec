#include "splash/splash_win32.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake_message_box.h"
#include "fake_settings_store.h"
#include "shell/main_window_win32.h"
#include "base/program_folder_win32.h"
#include "win32_test_support.h"

namespace tarvelin {
namespace {

using Microsoft::WRL::ComPtr;

// The Splash folder inside a folder standing for the program's folder, made
// if missing.
std::wstring MakeSplashFolder(const TempFolder& folder) {
  const std::wstring splash = folder.Path(L"Splash");
  CreateDirectoryW(splash.c_str(), nullptr);
  return splash;
}

class ComInit {
 public:
  ComInit() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~ComInit() { CoUninitialize(); }
};

// Writes a width x height picture in the given container, filled with one
// opaque BGRA colour, through the system's encoders.
void WritePicture(const std::wstring& path, const GUID& container, UINT width, UINT height, UINT32 bgra) {
  ComInit com;
  ComPtr<IWICImagingFactory> factory;
  ASSERT_HRESULT_SUCCEEDED(
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)));
  ComPtr<IWICStream> stream;
  ASSERT_HRESULT_SUCCEEDED(factory->CreateStream(&stream));
  ASSERT_HRESULT_SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE));
  ComPtr<IWICBitmapEncoder> encoder;
  ASSERT_HRESULT_SUCCEEDED(factory->CreateEncoder(container, nullptr, &encoder));
  ASSERT_HRESULT_SUCCEEDED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache));
  ComPtr<IWICBitmapFrameEncode> frame;
  ASSERT_HRESULT_SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr));
  ASSERT_HRESULT_SUCCEEDED(frame->Initialize(nullptr));
  ASSERT_HRESULT_SUCCEEDED(frame->SetSize(width, height));
  std::vector<UINT32> pixels(std::size_t{width} * height, bgra);
  ComPtr<IWICBitmap> bitmap;
  ASSERT_HRESULT_SUCCEEDED(factory->CreateBitmapFromMemory(width, height, GUID_WICPixelFormat32bppBGRA, width * 4,
                                                           width * height * 4, reinterpret_cast<BYTE*>(pixels.data()),
                                                           &bitmap));
  ASSERT_HRESULT_SUCCEEDED(frame->WriteSource(bitmap.Get(), nullptr));
  ASSERT_HRESULT_SUCCEEDED(frame->Commit());
  ASSERT_HRESULT_SUCCEEDED(encoder->Commit());
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

// A one-image .ico: 32bpp BMP data with its AND mask, every pixel `bgra`.
void WriteIcon(const std::wstring& path, int size, UINT32 bgra) {
  std::string b;
  auto put16 = [&](unsigned v) { b.append({char(v & 0xff), char(v >> 8)}); };
  auto put32 = [&](UINT32 v) { put16(v & 0xffff), put16(v >> 16); };
  const UINT32 maskRow = ((size + 31) / 32) * 4;
  const UINT32 imageBytes = 40 + size * size * 4 + maskRow * size;
  put16(0), put16(1), put16(1);                                  // ICONDIR
  b += char(size), b += char(size), b += '\0', b += '\0';        // width, height, colours, reserved
  put16(1), put16(32), put32(imageBytes), put32(6 + 16);         // planes, bpp, size, offset
  put32(40), put32(size), put32(size * 2), put16(1), put16(32);  // BITMAPINFOHEADER
  for (int i = 0; i < 6; ++i) put32(0);
  for (int i = 0; i < size * size; ++i) put32(bgra);
  b.append(maskRow * size, '\0');
  WriteBytes(path, b);
}

std::wstring WindowText(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetWindowTextW(hwnd, buffer, 256);
  return buffer;
}

int Px(HWND hwnd, int twips) { return MulDiv(twips, static_cast<int>(GetDpiForWindow(hwnd)), 1440); }

// What the fake wait saw of the splash while it was "waiting".
struct Seen {
  double seconds = 0;
  bool visible = false;
  std::wstring title;
  SIZE size{};
};

// A wait that records what it saw and runs `during` (clicks, say) in place
// of the four seconds.
struct FakeWait {
  std::vector<Seen> seen;
  Splash* splash = nullptr;
  std::function<void()> during;
  SplashWait Function() {
    return [this](double seconds) {
      Seen s;
      s.seconds = seconds;
      HWND hwnd = splash->Hwnd();
      s.visible = IsWindowVisible(hwnd) != FALSE;
      s.title = WindowText(hwnd);
      RECT r{};
      GetWindowRect(hwnd, &r);
      s.size = {r.right - r.left, r.bottom - r.top};
      seen.push_back(s);
      if (during) during();
    };
  }
};

constexpr UINT32 kRed = 0xffff0000;  // BGRA in memory: B=0, G=0, R=255, A=255
constexpr UINT32 kBlue = 0xff0000ff;

// A folder standing for the program's folder, with one 40 x 30 red picture in
// its Splash folder.
class PictureFolder : public TempFolder {
 public:
  PictureFolder() : TempFolder(L"splash") {
    WritePicture(MakeSplashFolder(*this) + L"\\a.bmp", GUID_ContainerFormatBmp, 40, 30, kRed);
  }
};

// The splash over a PictureFolder, its wait faked.
class SplashOverPicture : public ::testing::Test {
 protected:
  SplashOverPicture() { wait.splash = &splash; }

  PictureFolder folder;
  FakeSettingsStore settings;
  FakeWait wait;
  Splash splash{settings, wait.Function()};
};

TEST(Splash, ShowAgainDecidesWhetherThePictureShows) {
  PictureFolder folder;
  struct Case {
    std::optional<std::string> stored;
    bool shown;
  };
  const Case cases[] = {{std::nullopt, true}, {"0", true}, {"1", false}, {"2", false}, {"abc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or("(missing)"));
    FakeSettingsStore settings;
    if (c.stored) settings.values["ShowAgain"] = *c.stored;
    FakeWait wait;
    Splash splash(settings, wait.Function());
    wait.splash = &splash;
    splash.ShowFrom(folder.Path());
    if (!c.shown) {
      EXPECT_TRUE(wait.seen.empty());
      EXPECT_TRUE(splash.Hwnd() == nullptr || !IsWindowVisible(splash.Hwnd()));
      continue;
    }
    ASSERT_EQ(wait.seen.size(), 1u);
    EXPECT_EQ(wait.seen[0].seconds, 4.0);
    EXPECT_TRUE(wait.seen[0].visible);
    EXPECT_EQ(wait.seen[0].title, L"Tarvelin");
    EXPECT_EQ(wait.seen[0].size.cx, Px(splash.Hwnd(), 40 * 15));
    EXPECT_EQ(wait.seen[0].size.cy, Px(splash.Hwnd(), 30 * 15 + 300));
    // Hidden, not destroyed.
    EXPECT_TRUE(IsWindow(splash.Hwnd()));
    EXPECT_FALSE(IsWindowVisible(splash.Hwnd()));
    EXPECT_TRUE(settings.writes.empty());
  }
}

TEST(Splash, NothingShowsWithoutALoadablePicture) {
  struct Case {
    const char* name;
    std::function<void(const TempFolder&)> prepare;
  };
  const Case cases[] = {
      {"no Splash folder", [](const TempFolder&) {}},
      {"empty folder", [](const TempFolder& f) { MakeSplashFolder(f); }},
      {"only a subfolder",
       [](const TempFolder& f) { CreateDirectoryW((MakeSplashFolder(f) + L"\\sub.bmp").c_str(), nullptr); }},
      {"only a hidden picture",
       [](const TempFolder& f) {
         const std::wstring p = MakeSplashFolder(f) + L"\\hidden.bmp";
         WritePicture(p, GUID_ContainerFormatBmp, 8, 8, kRed);
         SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_HIDDEN);
       }},
      {"not a picture", [](const TempFolder& f) { WriteBytes(MakeSplashFolder(f) + L"\\notes.txt", "hello"); }},
      {"a damaged picture",
       [](const TempFolder& f) { WriteBytes(MakeSplashFolder(f) + L"\\broken.png", "\x89PNG\r\n\x1a\n\0\0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder(L"splash");
    c.prepare(folder);
    FakeSettingsStore settings;
    FakeWait wait;
    Splash splash(settings, wait.Function());
    wait.splash = &splash;
    splash.ShowFrom(folder.Path());
    EXPECT_TRUE(wait.seen.empty());
    EXPECT_TRUE(splash.Hwnd() == nullptr || !IsWindowVisible(splash.Hwnd()));
  }
}

TEST(Splash, TheFirstOrdinaryFileListedIsThePicture) {
  TempFolder folder(L"splash");
  const std::wstring splashFolder = MakeSplashFolder(folder);
  const std::wstring hidden = splashFolder + L"\\0hidden.bmp";
  WritePicture(hidden, GUID_ContainerFormatBmp, 8, 8, kRed);
  ASSERT_TRUE(SetFileAttributesW(hidden.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(GetFileAttributesW(hidden.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  WritePicture(splashFolder + L"\\a.bmp", GUID_ContainerFormatBmp, 20, 10, kRed);
  WritePicture(splashFolder + L"\\b.png", GUID_ContainerFormatPng, 30, 12, kBlue);

  // The listing's own order decides, whatever it is on this file system.
  std::wstring firstListed;
  WIN32_FIND_DATAW data{};
  HANDLE find = FindFirstFileW((splashFolder + L"\\*.*").c_str(), &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = data.cFileName;
    if (firstListed.empty() && (name == L"a.bmp" || name == L"b.png")) firstListed = name;
  } while (FindNextFileW(find, &data));
  FindClose(find);
  EXPECT_EQ(FindSplashPicture(folder.Path()), splashFolder + L"\\" + firstListed);

  FakeSettingsStore settings;
  FakeWait wait;
  Splash splash(settings, wait.Function());
  wait.splash = &splash;
  splash.ShowFrom(folder.Path());
  ASSERT_EQ(wait.seen.size(), 1u);
  EXPECT_EQ(wait.seen[0].size.cx, Px(splash.Hwnd(), (firstListed == L"a.bmp" ? 20 : 30) * 15));
}

TEST(Splash, TheSystemDecodersReadTheCommonFormats) {
  TempFolder folder(L"splash");
  struct Case {
    const wchar_t* name;
    const GUID* container;  // null: a hand-made icon
  };
  const Case cases[] = {{L"p.bmp", &GUID_ContainerFormatBmp},
                        {L"p.png", &GUID_ContainerFormatPng},
                        {L"p.jpg", &GUID_ContainerFormatJpeg},
                        {L"p.gif", &GUID_ContainerFormatGif},
                        {L"p.ico", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    const std::wstring path = folder.Path() + L"\\" + c.name;
    if (c.container) {
      WritePicture(path, *c.container, 24, 16, kRed);
    } else {
      WriteIcon(path, 16, kRed);
    }
    const SplashPicture picture = LoadSplashPicture(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture.Width(), c.container ? 24 : 16);
    EXPECT_EQ(picture.Height(), 16);
    DIBSECTION dib{};
    ASSERT_EQ(GetObjectW(picture.Bitmap(), sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    const UINT32 first = *static_cast<const UINT32*>(dib.dsBm.bmBits);
    // JPEG is lossy: near red is red enough.
    EXPECT_GE((first >> 16) & 0xff, 0xf0u);
    EXPECT_LE((first >> 8) & 0xff, 0x10u);
    EXPECT_LE(first & 0xff, 0x10u);
    EXPECT_EQ(first >> 24, 0xffu);
  }
}

TEST_F(SplashOverPicture, CheckBoxStoresEveryClickAtOnce) {
  std::vector<std::string> afterEachClick;
  wait.during = [&] {
    EXPECT_EQ(SendMessageW(splash.Check1(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    for (int i = 0; i < 3; ++i) {
      SendMessageW(splash.Check1(), BM_CLICK, 0, 0);
      afterEachClick.push_back(settings.values["ShowAgain"]);
    }
  };
  splash.ShowFrom(folder.Path());
  EXPECT_THAT(afterEachClick, testing::ElementsAre("1", "0", "1"));
  EXPECT_EQ(settings.writes.size(), 3u);

  // The next start finds the box ticked and shows nothing.
  FakeWait nextWait;
  Splash next(settings, nextWait.Function());
  nextWait.splash = &next;
  next.ShowFrom(folder.Path());
  EXPECT_TRUE(nextWait.seen.empty());
}

TEST_F(SplashOverPicture, WindowCheckBoxAndLinesAsLaidOut) {
  std::vector<UINT32> pixels;
  int width = 0;
  int height = 0;
  wait.during = [&] {
    HWND hwnd = splash.Hwnd();
    RECT client{};
    GetClientRect(hwnd, &client);
    width = client.right;
    height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    GdiFlush();
    const auto* p = static_cast<const UINT32*>(bits);
    pixels.assign(p, p + width * height);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(target);
  };
  splash.ShowFrom(folder.Path());
  HWND hwnd = splash.Hwnd();
  ASSERT_NE(hwnd, nullptr);

  EXPECT_EQ(GetWindowLongW(hwnd, GWL_STYLE) & (WS_POPUP | WS_CAPTION | WS_THICKFRAME), WS_POPUP);
  EXPECT_TRUE(GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  HWND check = splash.Check1();
  EXPECT_EQ(WindowText(check), L"Hide this at next startup");
  EXPECT_EQ(GetWindowLongW(check, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
  RECT r{};
  GetWindowRect(check, &r);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, Px(hwnd, 120));
  EXPECT_EQ(r.top, Px(hwnd, 750 - 395));
  EXPECT_EQ(r.right - r.left, Px(hwnd, 4215));  // wider than the window: cut at its edge
  EXPECT_EQ(r.bottom - r.top, Px(hwnd, 375));
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(check, WM_GETFONT, 0, 0)), sizeof(font), &font);
  EXPECT_STREQ(font.lfFaceName, L"Arial");
  EXPECT_EQ(font.lfWeight, FW_BOLD);
  EXPECT_EQ(font.lfHeight, -MulDiv(9, static_cast<int>(GetDpiForWindow(hwnd)), 72));

  // Painted: the picture over the lines at the top, the border lines around
  // the white strip below it.
  ASSERT_EQ(width, Px(hwnd, 600));
  ASSERT_EQ(height, Px(hwnd, 750));
  const UINT32 ink = [] {
    const COLORREF c = GetSysColor(COLOR_WINDOWTEXT);
    return UINT32{GetRValue(c)} << 16 | UINT32{GetGValue(c)} << 8 | GetBValue(c);
  }();
  auto at = [&](int x, int y) { return pixels[y * width + x] & 0xffffff; };
  const int pictureBottom = Px(hwnd, 450);
  EXPECT_EQ(at(0, 0), 0xff0000u);
  EXPECT_EQ(at(width - 1, pictureBottom - 1), 0xff0000u);
  EXPECT_EQ(at(0, pictureBottom + 1), ink);                // Line1
  EXPECT_EQ(at(width - 1, pictureBottom + 1), ink);        // Line3
  EXPECT_EQ(at(width / 2, height - 1), ink);               // Line4
  EXPECT_EQ(at(width - 2, pictureBottom + 1), 0xffffffu);  // the strip
}

// The build copies assets/Splash beside the program; the test executables
// share its folder.
TEST(Splash, TheShippedPictureLoads) {
  const std::wstring path = FindSplashPicture(ProgramFolder());
  ASSERT_FALSE(path.empty());
  const SplashPicture picture = LoadSplashPicture(path);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture.Width(), 400);
  EXPECT_EQ(picture.Height(), 240);
}

TEST(Splash, Form1ShowsItWhileLoadingBeforeItselfIsVisible) {
  PictureFolder folder;
  ActionList list;
  FakeSettingsStore settings;
  FakeMessageBox boxes;
  MainWindowDeps deps = QuietFormDeps(list, settings, boxes);
  deps.programFolder = folder.Path();
  MainWindow* form = nullptr;
  std::vector<double> waits;
  HWND splash = nullptr;
  bool splashVisible = false;
  bool formVisible = true;
  deps.splashWait = [&](double seconds) {
    waits.push_back(seconds);
    splash = FindWindowW(kSplashWindowClass, nullptr);
    splashVisible = IsWindowVisible(splash) != FALSE;
    formVisible = IsWindowVisible(form->Hwnd()) != FALSE;
  };
  MainWindow mainWindow(std::move(deps));
  form = &mainWindow;
  ASSERT_TRUE(mainWindow.Create(GetModuleHandleW(nullptr)));
  EXPECT_THAT(waits, testing::ElementsAre(4.0));
  EXPECT_TRUE(splashVisible);
  EXPECT_FALSE(formVisible);
  EXPECT_TRUE(IsWindow(splash));
  EXPECT_FALSE(IsWindowVisible(splash));
}

}  // namespace
}  // namespace tarvelin
