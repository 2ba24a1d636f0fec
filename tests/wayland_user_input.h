#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct wl_display;

namespace tarvelin {

// The devices a user's hands would be, for tests on Wayland: a pointer and a
// keyboard that the compositor treats as real ones, made by a client of the
// tests' own (never the program's classes). On wlroots compositors a
// virtual pointer and a virtual keyboard; on KWin its fake input, which also
// needs a desktop entry naming this executable. On KWin the window list
// (plasma window management) stands in for the taskbar, on labwc wlroots'
// toplevel list.
class WaylandUserInput {
 public:
  struct Output {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct Window {
    std::uint32_t id = 0;
    std::string appId, title;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t state = 0;  // org_kde_plasma_window_management's state flags
    std::uint32_t pid = 0;
  };

  // Connects to WAYLAND_DISPLAY; Error() is empty when the devices exist.
  WaylandUserInput();
  ~WaylandUserInput();
  WaylandUserInput(const WaylandUserInput&) = delete;
  WaylandUserInput& operator=(const WaylandUserInput&) = delete;

  const std::string& Error() const { return error_; }
  // "virtual-pointer" (wlroots) or "fake-input" (KWin).
  std::string Kind() const;
  wl_display* Display() const { return display_; }

  // Every request so far reached the compositor and it answered.
  bool Roundtrip();
  // Sends what is queued and handles the events that are waiting, without
  // blocking: a client that stops reading can be disconnected.
  bool Pump();

  // To a position of the global layout (the space the outputs share).
  void MoveTo(int x, int y);
  void LeftButton(bool down);
  // One key by its keysym name (F6, s, Home, Return, Control_L, ...) or one
  // of ctrl, alt, shift, super. False for a name it does not know.
  bool Key(const std::string& name, bool down);
  // "ctrl+s": each key pressed in order, released in reverse.
  bool Chord(const std::string& chord);

  std::vector<Output> Outputs() const;
  bool HasWindowList() const { return windowManagement_ != nullptr; }
  std::vector<Window> Windows() const;
  bool Activate(std::uint32_t id);
  bool Close(std::uint32_t id);

  struct Globals;

 private:
  // Why the devices could not be made; empty when they were.
  std::string Connect();
  bool MakeKeyboard();
  void SendModifiers();

  std::string error_;
  wl_display* display_ = nullptr;
  std::unique_ptr<Globals> globals_;
  void* windowManagement_ = nullptr;
  std::uint32_t modifiers_ = 0;
};

}  // namespace tarvelin
