#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarvelin {

// The message the shell sends to the control's window about its icon.
inline constexpr std::uint32_t kTrayCallbackMessage = 0x465;  // WM_USER + 101
// The identifier the icon is registered under; comes back as Id in events.
inline constexpr std::uint32_t kTrayIconId = 0;
// The tip field of the record's first version, NUL included.
inline constexpr std::size_t kTrayTipBytes = 64;
// The control is a fixed square of this many twips.
inline constexpr int kTraySizeTwips = 510;

// Names the host is given when a property changes.
inline constexpr std::string_view kInTrayProperty = "InTray";
inline constexpr std::string_view kTrayTipProperty = "TrayTip";
inline constexpr std::string_view kTrayIconProperty = "TrayIcon";

enum class TrayMouseEvent { kNone, kMouseMove, kMouseDown, kMouseUp, kMouseDblClick };

inline constexpr std::int16_t kLeftButton = 1;
inline constexpr std::int16_t kRightButton = 2;

struct TrayMouse {
  TrayMouseEvent event = TrayMouseEvent::kNone;
  std::int16_t button = 0;  // 0 for MouseMove and no event
};

// The mouse messages the shell passes in the callback's lParam, with the
// values of the Windows API.
inline constexpr std::uint32_t kWmMouseMove = 0x200;
inline constexpr std::uint32_t kWmLButtonDown = 0x201;
inline constexpr std::uint32_t kWmLButtonUp = 0x202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x203;
inline constexpr std::uint32_t kWmRButtonDown = 0x204;
inline constexpr std::uint32_t kWmRButtonUp = 0x205;
inline constexpr std::uint32_t kWmRButtonDblClk = 0x206;

// The event that the callback message's lParam (a mouse message) selects.
TrayMouse TrayMouseFor(std::intptr_t lParam);

// How the control reports to its host. Unset members are simply not called.
struct SysTrayEvents {
  std::function<void(std::int32_t id)> MouseMove;
  std::function<void(std::int16_t button, std::int32_t id)> MouseDown;
  std::function<void(std::int16_t button, std::int32_t id)> MouseUp;
  std::function<void(std::int16_t button, std::int32_t id)> MouseDblClick;
  std::function<void(std::string_view property)> Changed;  // "InTray", "TrayTip", "TrayIcon"
};

// Raises the event a mouse message selects, with the icon's id.
void RaiseTrayEvent(const SysTrayEvents& events, TrayMouse mouse, std::int32_t id);

// Shell messages and record flags, with the values of the Windows API.
enum class ShellMessage : std::uint32_t { kAdd = 0, kModify = 1, kDelete = 2 };
inline constexpr std::uint32_t kNifMessage = 1;
inline constexpr std::uint32_t kNifIcon = 2;
inline constexpr std::uint32_t kNifTip = 4;

// What one call to the shell carries besides the window, the identifier and
// the callback message, which every record has.
struct TrayRecord {
  ShellMessage message = ShellMessage::kAdd;
  std::uint32_t flags = 0;
  std::uintptr_t icon = 0;  // only with kNifIcon
  std::string tip;          // UTF-8, only with kNifTip
  bool operator==(const TrayRecord&) const = default;
};

TrayRecord AddRecord(std::string_view tip, std::uintptr_t icon);  // icon 0: none
TrayRecord IconChangeRecord(std::uintptr_t icon);
TrayRecord TipChangeRecord(std::string_view tip);
TrayRecord RemoveRecord();

// Cuts tip text in the ANSI code page to what fits the tip field before its
// NUL. `isLeadByte` tells the first byte of a double-byte character (none on
// single-byte code pages).
std::string FitTip(std::string_view ansi, const std::function<bool(unsigned char)>& isLeadByte = {});

// The value of TrayIcon: only an icon is ever stored.
enum class PictureKind { kNone, kIcon, kBitmap };

struct TrayPicture {
  PictureKind kind = PictureKind::kNone;
  std::uintptr_t handle = 0;
  bool IsIcon() const { return kind == PictureKind::kIcon && handle != 0; }
  bool operator==(const TrayPicture&) const = default;
};

}  // namespace tarvelin
