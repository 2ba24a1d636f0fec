/*
 * Shows the start-up splash with Win32. ShowFrom checks the ShowAgain setting, takes the first
 * plain file in the program folder's Splash folder, and decodes it with WIC into a top-down 32-bit
 * premultiplied DIB section. EnsureWindow creates the window and its check box once and keeps
 * them. Each showing lays them out at the window's DPI from the picture's twip size, centres the
 * window, shows it without activating, waits through the callback, then hides it and releases the
 * picture. HandleMessage routes painting, the check box's colours and clicks, and DPI changes; a
 * click writes "1" or "0" to ShowAgain.
 */
#include "splash/splash_win32.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <utility>

#include "base/message_box.h"
#include "base/program_folder_win32.h"
#include "base/text_win32.h"
#include "base/window_utils_win32.h"

namespace tarvelin {
namespace {

using Microsoft::WRL::ComPtr;

constexpr int kCheck1Id = 1001;
constexpr DWORD kSplashStyle = WS_POPUP | WS_CLIPCHILDREN;
// A tool window gets no taskbar button.
constexpr DWORD kSplashExStyle = WS_EX_TOOLWINDOW;
constexpr int kCheck1FontPoints = 9;

// COM for this thread while a picture is decoded. A thread that already runs
// another apartment model keeps it: WIC works in either.
class ComScope {
 public:
  // result_ keeps the outcome of CoInitializeEx. S_FALSE counts as success and needs its own
  // CoUninitialize; RPC_E_CHANGED_MODE fails and must not be balanced.
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

// Every failure returns an empty SplashPicture, which ShowFrom treats like a missing file. Only
// the first frame is used, converted to premultiplied BGRA so that GdiAlphaBlend can draw it with
// AC_SRC_ALPHA.
SplashPicture Decode(const std::wstring& path) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
    return {};
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                &decoder)))
    return {};
  ComPtr<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return {};
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return {};
  if (FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)))
    return {};
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0) return {};
  // CopyPixels takes the buffer size as a UINT, and the layout works in int
  // twips: a picture beyond those is refused rather than truncated.
  const std::uint64_t stride = std::uint64_t{width} * 4;
  const std::uint64_t bytes = stride * height;
  if (bytes > 0x7fffffffu || std::uint64_t{width} * kTwipsPerPixelAt96Dpi > 0x3fffffffu ||
      std::uint64_t{height} * kTwipsPerPixelAt96Dpi > 0x3fffffffu)
    return {};

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = static_cast<LONG>(width);
  // A negative height makes row 0 the top row, which matches the order in which CopyPixels writes.
  info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top-down, as WIC copies the rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // No DC is needed for a DIB_RGB_COLORS section. bits points at the section's own memory, which
  // CopyPixels fills below.
  SplashPicture picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), static_cast<int>(width),
                        static_cast<int>(height));
  if (!picture || !bits) return {};
  if (FAILED(converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes),
                                   static_cast<BYTE*>(bits))))
    return {};
  // Completes any batched GDI work before the bitmap is returned and later drawn from.
  GdiFlush();
  return picture;
}

}  // namespace

// The moved-from picture is left with zero width and height.
SplashPicture::SplashPicture(SplashPicture&& other) noexcept
    : bitmap_(std::move(other.bitmap_)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

SplashPicture& SplashPicture::operator=(SplashPicture&& other) noexcept {
  // A self-move leaves the picture as it was instead of clearing it.
  if (this != &other) {
    bitmap_ = std::move(other.bitmap_);
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
  }
  return *this;
}

SplashPicture LoadSplashPicture(const std::wstring& path) {
  // COM is initialised only around the decode. The DIB section that comes back is a GDI object and
  // needs no COM afterwards.
  ComScope com;
  return Decode(path);
}

// Returns the folder plus the first entry the search yields that is neither a folder, a hidden
// file nor a system file. "." and ".." are passed over as folders.
std::wstring FindSplashPicture(const std::wstring& programFolder) {
  // Without a program folder the pattern would name the drive's root.
  if (programFolder.empty()) return {};
  const std::wstring folder = programFolder + L"\\Splash\\";
  WIN32_FIND_DATAW data{};
  FindHandle find(
      FindFirstFileExW((folder + L"*.*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find) return {};
  std::wstring name;
  constexpr DWORD kPassedOver = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  do {
    if ((data.dwFileAttributes & kPassedOver) == 0) {
      name = data.cFileName;
      break;
    }
  } while (FindNextFileW(find.Get(), &data));
  // name stays empty when every entry was passed over.
  return name.empty() ? std::wstring() : folder + name;
}

Splash::~Splash() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void Splash::SplashShow() { ShowFrom(ProgramFolder()); }

void Splash::ShowFrom(const std::wstring& programFolder) {
  if (!SplashWanted(settings_.ReadSetting(kSettingShowAgain, kShowAgainDefault), format_)) return;
  const std::wstring path = FindSplashPicture(programFolder);
  if (path.empty() || !FileExists(path)) return;
  // A file that no decoder reads is passed over as quietly as a missing one:
  // start-up goes on without a splash.
  SplashPicture picture = LoadSplashPicture(path);
  // The window is created only after a picture decodes, so a start-up without a splash never
  // creates it.
  if (!picture || !EnsureWindow()) return;
  picture_ = std::move(picture);
  SetWindowTextW(hwnd_, Widen(kAppTitle).c_str());
  // For example, 400x300 pixels become 6000x4500 twips: the window is 6000x4800 and the check
  // box's top is 4800 - 375 - 20 = 4405.
  layout_ = LayOutSplash(picture_.Width() * kTwipsPerPixelAt96Dpi, picture_.Height() * kTwipsPerPixelAt96Dpi);
  LayOut();
  // Centred while still hidden, so it never appears at the corner first.
  CenterOnScreen(hwnd_);
  // The focus stays where it is, and UpdateWindow paints at once, before the wait begins.
  ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd_);

  // Hidden also when the wait ends by an exception: the load goes on either
  // way. The window stays for the program's life; the picture need not.
  struct HideOnExit {
    Splash& splash;
    ~HideOnExit() {
      ShowWindow(splash.hwnd_, SW_HIDE);
      splash.picture_ = SplashPicture();
    }
  } hide{*this};
  // With no wait set, the window is hidden as soon as it is shown.
  if (wait_) wait_(kSplashSeconds);
}

bool Splash::EnsureWindow() {
  if (hwnd_) return true;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &OwnerWindowProc<Splash>;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kSplashWindowClass;
  RegisterProgramClass(wc);

  // Passing this lets OwnerWindowProc route messages to HandleMessage. The returned handle is only
  // tested, so the code below relies on hwnd_ being set during creation.
  if (!CreateWindowExW(kSplashExStyle, kSplashWindowClass, L"", kSplashStyle, 0, 0, 0, 0, nullptr, nullptr, instance,
                       this))
    return false;
  dpi_ = GetDpiForWindow(hwnd_);
  // Created at zero size; LayOut gives it its font and geometry.
  check1_ = CreateWindowExW(0, L"BUTTON", Widen(kSplashCheckCaption).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kCheck1Id)), instance, nullptr);
  return true;
}

int Splash::Px(int twips) const { return TwipsToPixels(twips, dpi_); }

void Splash::LayOut() {
  // The size is given in hundredths of a point, so 9 pt is passed as 900. The font is rebuilt for
  // each DPI.
  font_ = MakeBoldFont(kCheck1FontPoints * 100, dpi_);
  // FALSE means no redraw here, because the MoveWindow below repaints the box.
  SendMessageW(check1_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  // Only the size is set here; CenterOnScreen or a DPI change sets the position.
  SetWindowPos(hwnd_, nullptr, 0, 0, Px(layout_.windowWidth), Px(layout_.windowHeight),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  MoveWindow(check1_, Px(layout_.check.left), Px(layout_.check.top), Px(layout_.check.width), Px(layout_.check.height),
             TRUE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Splash::Paint(HDC dc) const {
  // Bottom to top: the four lines, then the picture over them.
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  for (const TwipLine& line : layout_.lines) {
    MoveToEx(dc, Px(line.x1), Px(line.y1), nullptr);
    LineTo(dc, Px(line.x2), Px(line.y2));
    // LineTo leaves out its end point; a line's end points both belong to it.
    SetPixel(dc, Px(line.x2), Px(line.y2), GetSysColor(COLOR_WINDOWTEXT));
  }
  SelectObject(dc, oldPen);
  // The pen is deselected before it is deleted, since GDI cannot delete an object while it is
  // selected.
  DeleteObject(pen);

  if (!picture_) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ oldBitmap = SelectObject(source, picture_.Bitmap());
  // Source-over with per-pixel alpha at full constant alpha, which expects the premultiplied
  // pixels that Decode produced.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  // Stretches the picture from its pixel size to its twip size at the current DPI. At 144 DPI a
  // 400-pixel-wide picture is 6000 twips wide, which is drawn as 600 pixels.
  GdiAlphaBlend(dc, 0, 0, Px(picture_.Width() * kTwipsPerPixelAt96Dpi), Px(picture_.Height() * kTwipsPerPixelAt96Dpi),
                source, 0, 0, picture_.Width(), picture_.Height(), blend);
  SelectObject(source, oldBitmap);
  DeleteDC(source);
}

LRESULT Splash::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: return OnPaint();
    // No erase comes with WM_PRINTCLIENT, so OnPrintClient fills the client area white before
    // painting.
    case WM_PRINTCLIENT: return OnPrintClient(reinterpret_cast<HDC>(wParam));
    // The check box asks its parent for colours through this message. The returned brush must
    // outlive the call, which a stock brush does.
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(reinterpret_cast<HDC>(wParam));
    case WM_COMMAND: return OnCommand(wParam, lParam);
    case WM_DPICHANGED: return OnDpiChanged(wParam, *reinterpret_cast<const RECT*>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    default: return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}

LRESULT Splash::OnPaint() {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd_, &ps);
  Paint(dc);
  EndPaint(hwnd_, &ps);
  return 0;
}

LRESULT Splash::OnPrintClient(HDC dc) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  Paint(dc);
  return 0;
}

LRESULT Splash::OnCtlColorStatic(HDC dc) {
  SetBkColor(dc, kWhite);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
}

LRESULT Splash::OnCommand(WPARAM wParam, LPARAM lParam) {
  // BS_AUTOCHECKBOX has already toggled the state by the time BN_CLICKED arrives, so BM_GETCHECK
  // reads the new state.
  if (reinterpret_cast<HWND>(lParam) == check1_ && HIWORD(wParam) == BN_CLICKED) {
    const bool checked = SendMessageW(check1_, BM_GETCHECK, 0, 0) == BST_CHECKED;
    settings_.WriteSetting(kSettingShowAgain, ShowAgainText(checked));
  }
  return 0;
}

LRESULT Splash::OnDpiChanged(WPARAM wParam, const RECT& suggested) {
  // WM_DPICHANGED carries the same DPI in both words; the high word, the Y axis, is taken.
  dpi_ = HIWORD(wParam);
  LayOut();
  // Only the suggested position is used; the size comes from LayOut's own twip arithmetic.
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return 0;
}

void Splash::OnDestroy() {
  // Clearing the handles lets the destructor skip DestroyWindow, and lets EnsureWindow create a
  // new window if this one was destroyed from elsewhere.
  hwnd_ = nullptr;
  check1_ = nullptr;
}

}  // namespace tarvelin
