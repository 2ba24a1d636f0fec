#pragma once

#include <windows.h>

#include <utility>

namespace tarvelin {

// A move-only owner of one Windows handle: closes it once, never twice, and
// cannot be copied. Traits give the handle type, its empty value and how it
// is closed.
template <typename Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Close(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }

  Handle Get() const { return handle_; }
  bool Valid() const { return handle_ != Traits::Empty(); }
  explicit operator bool() const { return Valid(); }

  // For calls that hand a new handle back through a pointer.
  Handle* Put() {
    Close();
    return &handle_;
  }

  Handle Release() { return std::exchange(handle_, Traits::Empty()); }

  // Closes now; false (with the last error set) when closing failed.
  bool Close() {
    if (!Valid()) return true;
    return Traits::Close(Release());
  }
  void Reset() { Close(); }

 private:
  Handle handle_ = Traits::Empty();
};

struct FontTraits {
  using Handle = HFONT;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return DeleteObject(h) != FALSE; }
};
struct CursorTraits {
  using Handle = HCURSOR;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return DestroyCursor(h) != FALSE; }
};
struct IconTraits {
  using Handle = HICON;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return DestroyIcon(h) != FALSE; }
};
struct RegistryKeyTraits {
  using Handle = HKEY;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return RegCloseKey(h) == ERROR_SUCCESS; }
};
struct HookTraits {
  using Handle = HHOOK;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return UnhookWindowsHookEx(h) != FALSE; }
};
struct FileTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle h) { return CloseHandle(h) != FALSE; }
};

// Kernel objects that report failure as NULL (events, timers), unlike files.
struct KernelObjectTraits {
  using Handle = HANDLE;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return CloseHandle(h) != FALSE; }
};
struct FindTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool Close(Handle h) { return FindClose(h) != FALSE; }
};
struct BitmapTraits {
  using Handle = HBITMAP;
  static Handle Empty() { return nullptr; }
  static bool Close(Handle h) { return DeleteObject(h) != FALSE; }
};

using UniqueFont = UniqueHandle<FontTraits>;
using UniqueCursor = UniqueHandle<CursorTraits>;
using IconOwner = UniqueHandle<IconTraits>;  // icons made by LoadImageW, not shared ones
using UniqueHkey = UniqueHandle<RegistryKeyTraits>;
using HookHandle = UniqueHandle<HookTraits>;
using FileHandle = UniqueHandle<FileTraits>;
using KernelObjectHandle = UniqueHandle<KernelObjectTraits>;
using FindHandle = UniqueHandle<FindTraits>;
using UniqueBitmap = UniqueHandle<BitmapTraits>;

}  // namespace tarvelin
