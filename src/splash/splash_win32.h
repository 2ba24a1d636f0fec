#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "base/numbers.h"
#include "base/settings_store.h"
#include "base/unique_handle_win32.h"
#include "base/window_proc_win32.h"
#include "splash/splash_layout.h"

namespace tarvelin {

inline constexpr wchar_t kSplashWindowClass[] = L"TarvelinSplash";
inline constexpr double kSplashSeconds = 4.0;

// Waits the given seconds while handling the program's window messages.
using SplashWait = std::function<void(double seconds)>;

// A decoded picture: a top-down 32bpp premultiplied BGRA DIB section.
class SplashPicture {
 public:
  SplashPicture() = default;
  SplashPicture(HBITMAP bitmap, int width, int height) : bitmap_(bitmap), width_(width), height_(height) {}
  SplashPicture(SplashPicture&& other) noexcept;
  SplashPicture& operator=(SplashPicture&& other) noexcept;

  explicit operator bool() const { return bitmap_.Valid(); }
  HBITMAP Bitmap() const { return bitmap_.Get(); }
  int Width() const { return width_; }  // pixels
  int Height() const { return height_; }

 private:
  UniqueBitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};

// Decodes the first frame of a picture file with the system's decoders.
// Empty when the file cannot be read as a picture.
SplashPicture LoadSplashPicture(const std::wstring& path);

// programFolder + "\Splash\" + the first ordinary file (no folder, hidden or
// system file) in the folder's listing order; empty when there is none.
std::wstring FindSplashPicture(const std::wstring& programFolder);

// Splash: the start-up picture with its "Hide this at next startup" box.
// Created on first use, only hidden after its wait, destroyed with the object.
class Splash {
 public:
  Splash(SettingsStore& settings, SplashWait wait, NumberFormat format = {})
      : settings_(settings), wait_(std::move(wait)), format_(std::move(format)) {}
  ~Splash();
  Splash(const Splash&) = delete;
  Splash& operator=(const Splash&) = delete;

  // Shows the picture from the program's "Splash" folder for four seconds,
  // unless "ShowAgain" turns it off or there is no picture.
  void SplashShow();
  // SplashShow with the folder that stands for the program's folder.
  void ShowFrom(const std::wstring& programFolder);

  HWND Hwnd() const { return hwnd_; }
  HWND Check1() const { return check1_; }

 private:
  friend LRESULT CALLBACK OwnerWindowProc<Splash>(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool EnsureWindow();
  void LayOut();
  void Paint(HDC dc) const;
  LRESULT OnPaint();
  LRESULT OnPrintClient(HDC dc);
  LRESULT OnCtlColorStatic(HDC dc);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnDpiChanged(WPARAM wParam, const RECT& suggested);
  void OnDestroy();
  int Px(int twips) const;

  SettingsStore& settings_;
  SplashWait wait_;
  NumberFormat format_;
  HWND hwnd_ = nullptr;
  HWND check1_ = nullptr;
  UniqueFont font_;
  UINT dpi_ = 96;
  SplashPicture picture_;
  SplashLayout layout_ = LayOutSplash(0, 0);
};

}  // namespace tarvelin
