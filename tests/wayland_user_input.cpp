/*
 * Drives a Wayland compositor as a test user would. It connects, binds the seat, the outputs and
 * whichever input and window-list protocols are on offer, then sends pointer and key events
 * through either the wlroots virtual pointer with a virtual keyboard or the KDE fake input.
 * Globals holds every bound proxy and the output and window entries that listeners fill in during
 * dispatch, so Outputs and Windows show only what a Roundtrip or Pump has delivered. The
 * constructor runs Connect and keeps its result as the error text, which is empty on success.
 * Window ids are a local counter, and a window that goes away keeps its entry with id 0.
 */
#include "wayland_user_input.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

#include "fake-input-client-protocol.h"
#include "plasma-window-management-client-protocol.h"
#include "wayland_virtual_keyboard-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "wlr_foreign_toplevel_management-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tarvelin {

namespace {

std::uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Protocol timestamps are 32-bit milliseconds; the truncation makes the value wrap every 2^32
  // ms, about 49.7 days.
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Linux input codes by keysym name, for a US layout: the keymap the virtual
// keyboard hands the compositor, and the one KWin starts with.
const std::map<std::string, std::uint32_t>& KeyCodes() {
  // Built once on first use as a function-local static and shared by Key and Chord.
  static const std::map<std::string, std::uint32_t> codes = [] {
    // The lower-case names ctrl, shift, alt and super map to the left-hand keys, so chords such as
    // ctrl+s resolve.
    std::map<std::string, std::uint32_t> c = {
        {"Escape", KEY_ESC},
        {"BackSpace", KEY_BACKSPACE},
        {"Tab", KEY_TAB},
        {"Return", KEY_ENTER},
        {"space", KEY_SPACE},
        {"Home", KEY_HOME},
        {"End", KEY_END},
        {"Up", KEY_UP},
        {"Down", KEY_DOWN},
        {"Left", KEY_LEFT},
        {"Right", KEY_RIGHT},
        {"Prior", KEY_PAGEUP},
        {"Next", KEY_PAGEDOWN},
        {"Insert", KEY_INSERT},
        {"Delete", KEY_DELETE},
        {"minus", KEY_MINUS},
        {"period", KEY_DOT},
        {"comma", KEY_COMMA},
        {"slash", KEY_SLASH},
        {"Control_L", KEY_LEFTCTRL},
        {"Control_R", KEY_RIGHTCTRL},
        {"Shift_L", KEY_LEFTSHIFT},
        {"Shift_R", KEY_RIGHTSHIFT},
        {"Alt_L", KEY_LEFTALT},
        {"Alt_R", KEY_RIGHTALT},
        {"Super_L", KEY_LEFTMETA},
        {"ctrl", KEY_LEFTCTRL},
        {"shift", KEY_LEFTSHIFT},
        {"alt", KEY_LEFTALT},
        {"super", KEY_LEFTMETA},
        {"0", KEY_0},
    };
    // Letters are listed in keyboard-row order to pair with the KEY_ codes, which follow that
    // layout rather than the alphabet.
    const char* letters = "qwertyuiopasdfghjklzxcvbnm";
    const std::uint32_t letterCodes[] = {KEY_Q, KEY_W, KEY_E, KEY_R, KEY_T, KEY_Y, KEY_U, KEY_I, KEY_O,
                                         KEY_P, KEY_A, KEY_S, KEY_D, KEY_F, KEY_G, KEY_H, KEY_J, KEY_K,
                                         KEY_L, KEY_Z, KEY_X, KEY_C, KEY_V, KEY_B, KEY_N, KEY_M};
    for (int i = 0; i < 26; ++i) c[std::string(1, letters[i])] = letterCodes[i];
    // KEY_1 to KEY_9 are consecutive; "0" is listed separately because KEY_0 follows KEY_9 instead
    // of coming before KEY_1.
    for (int i = 1; i <= 9; ++i) c[std::to_string(i)] = KEY_1 + static_cast<std::uint32_t>(i - 1);
    // F1 to F10 are consecutive, but F11 and F12 are not next to F10, hence the two lines after.
    for (int i = 1; i <= 10; ++i) c["F" + std::to_string(i)] = KEY_F1 + static_cast<std::uint32_t>(i - 1);
    c["F11"] = KEY_F11;
    c["F12"] = KEY_F12;
    return c;
  }();
  return codes;
}

// The real modifiers' bits in every xkb keymap (Shift, Control, Mod1, Mod4).
std::uint32_t ModifierBit(std::uint32_t code) {
  // Any other code gives 0, which Key takes to mean the key is no modifier.
  switch (code) {
    case KEY_LEFTSHIFT:
    case KEY_RIGHTSHIFT: return 1u << 0;
    case KEY_LEFTCTRL:
    case KEY_RIGHTCTRL: return 1u << 2;
    case KEY_LEFTALT:
    case KEY_RIGHTALT: return 1u << 3;
    case KEY_LEFTMETA: return 1u << 6;
    default: return 0;
  }
}

// The compositor compiles this; clients get the compiled text from it.
constexpr char kKeymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

}  // namespace

// Owns every proxy bound from the registry and the entries that the listeners update; the
// listeners reach them through the user-data pointer.
struct WaylandUserInput::Globals {
  struct OutputEntry {
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    // The registry name, which GlobalRemove matches to drop this output.
    std::uint32_t name = 0;
    // Filled by the xdg-output events; width stays 0 until the logical size arrives.
    Output info;
  };
  // One of proxy or toplevel is set, depending on which protocol announced the window, and that
  // decides how Activate and Close act on it.
  struct WindowEntry {
    org_kde_plasma_window* proxy = nullptr;
    zwlr_foreign_toplevel_handle_v1* toplevel = nullptr;
    Window info;
    // True when the toplevel reports a parent; PlaceOf then leaves the window unplaced.
    bool child = false;
  };
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zxdg_output_manager_v1* outputManager = nullptr;
  zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboardManager = nullptr;
  org_kde_kwin_fake_input* fakeInput = nullptr;
  org_kde_plasma_window_management* windowManagement = nullptr;
  // Kept because the listener adds windows from the plain window event only below version 13.
  std::uint32_t windowManagementVersion = 0;
  zwlr_foreign_toplevel_manager_v1* toplevelManager = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  std::vector<std::unique_ptr<OutputEntry>> outputs;
  std::vector<std::unique_ptr<WindowEntry>> windows;
  // Starts at 1 because an id of 0 marks a window that has gone.
  std::uint32_t nextWindowId = 1;

  // Outputs and the xdg manager can be announced in either order, so this runs from both places;
  // the xdg check keeps it from asking twice.
  void WatchOutput(OutputEntry& entry) {
    if (!outputManager || entry.xdg) return;
    entry.xdg = zxdg_output_manager_v1_get_xdg_output(outputManager, entry.output);
    // One static listener serves every output; each entry is told apart by the data pointer.
    static const zxdg_output_v1_listener listener = {
        .logical_position =
            [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
              auto* e = static_cast<OutputEntry*>(data);
              e->info.x = x;
              e->info.y = y;
            },
        .logical_size =
            [](void* data, zxdg_output_v1*, int32_t w, int32_t h) {
              auto* e = static_cast<OutputEntry*>(data);
              e->info.width = w;
              e->info.height = h;
            },
        .done = [](void*, zxdg_output_v1*) {},
        .name = [](void* data, zxdg_output_v1*,
                   const char* name) { static_cast<OutputEntry*>(data)->info.name = name; },
        .description = [](void*, zxdg_output_v1*, const char*) {},
    };
    // The entry lives in a unique_ptr, so its address stays valid as the vector grows and entries
    // move.
    zxdg_output_v1_add_listener(entry.xdg, &listener, &entry);
  }

  void AddWindow(org_kde_plasma_window* proxy) {
    auto entry = std::make_unique<WindowEntry>();
    entry->proxy = proxy;
    // Ids come from this counter, not from the compositor, and are never reused.
    entry->info.id = nextWindowId++;
    static const org_kde_plasma_window_listener listener = {
        .title_changed = [](void* data, org_kde_plasma_window*,
                            const char* title) { static_cast<WindowEntry*>(data)->info.title = title; },
        .app_id_changed = [](void* data, org_kde_plasma_window*,
                             const char* appId) { static_cast<WindowEntry*>(data)->info.appId = appId; },
        .state_changed = [](void* data, org_kde_plasma_window*,
                            uint32_t flags) { static_cast<WindowEntry*>(data)->info.state = flags; },
        .virtual_desktop_changed = [](void*, org_kde_plasma_window*, int32_t) {},
        .themed_icon_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
        .unmapped = [](void* data, org_kde_plasma_window*) { static_cast<WindowEntry*>(data)->info.id = 0; },
        .initial_state = [](void*, org_kde_plasma_window*) {},
        .parent_window = [](void*, org_kde_plasma_window*, org_kde_plasma_window*) {},
        .geometry =
            [](void* data, org_kde_plasma_window*, int32_t x, int32_t y, uint32_t w, uint32_t h) {
              auto& info = static_cast<WindowEntry*>(data)->info;
              info.x = x;
              info.y = y;
              info.width = static_cast<int>(w);
              info.height = static_cast<int>(h);
            },
        .icon_changed = [](void*, org_kde_plasma_window*) {},
        .pid_changed = [](void* data, org_kde_plasma_window*,
                          uint32_t pid) { static_cast<WindowEntry*>(data)->info.pid = pid; },
        .virtual_desktop_entered = [](void*, org_kde_plasma_window*, const char*) {},
        .virtual_desktop_left = [](void*, org_kde_plasma_window*, const char*) {},
        .application_menu = [](void*, org_kde_plasma_window*, const char*, const char*) {},
        .activity_entered = [](void*, org_kde_plasma_window*, const char*) {},
        .activity_left = [](void*, org_kde_plasma_window*, const char*) {},
        .resource_name_changed = [](void*, org_kde_plasma_window*, const char*) {},
    };
    // Like outputs, the listener data is the heap entry, whose address survives the push_back.
    org_kde_plasma_window_add_listener(proxy, &listener, entry.get());
    windows.push_back(std::move(entry));
  }

  static bool OnLabwc() {
    const char* compositor = std::getenv("TARVELIN_WAYLAND_COMPOSITOR");
    // Read from the environment each time; only the exact value "labwc" counts.
    return compositor && std::string_view(compositor) == "labwc";
  }
  // wlroots' toplevel list tells no place, size or pid: a window the rig
  // places (TARVELIN_WAYLAND_PLACES, by app id) is where it put it, any
  // other at -1,-1; sizes are 0.
  void AddToplevel(zwlr_foreign_toplevel_handle_v1* toplevel) {
    auto entry = std::make_unique<WindowEntry>();
    entry->toplevel = toplevel;
    entry->info.id = nextWindowId++;
    // Unplaced until an app id arrives and PlaceOf can look it up.
    entry->info.x = entry->info.y = -1;
    static const zwlr_foreign_toplevel_handle_v1_listener listener = {
        .title = [](void* data, zwlr_foreign_toplevel_handle_v1*,
                    const char* title) { static_cast<WindowEntry*>(data)->info.title = title; },
        .app_id =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
              auto* e = static_cast<WindowEntry*>(data);
              e->info.appId = appId;
              // Placement depends on the app id, so it is worked out again whenever the app id
              // changes.
              PlaceOf(*e);
            },
        .output_enter = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .output_leave = [](void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {},
        .state =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
              auto& info = static_cast<WindowEntry*>(data)->info;
              // Each state event carries the whole set, so the flags are rebuilt from zero rather
              // than added to.
              info.state = 0;
              const auto* state = static_cast<const std::uint32_t*>(states->data);
              // The array size is in bytes; dividing by the element size gives the number of
              // states.
              for (std::size_t i = 0; i < states->size / sizeof *state; ++i) {
                // As plasma window management's flags: 1 active, 2 minimised.
                if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) info.state |= 1;
                if (state[i] == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED) info.state |= 2;
              }
            },
        .done = [](void*, zwlr_foreign_toplevel_handle_v1*) {},
        .closed = [](void* data, zwlr_foreign_toplevel_handle_v1*) { static_cast<WindowEntry*>(data)->info.id = 0; },
        .parent =
            [](void* data, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1* parent) {
              auto* e = static_cast<WindowEntry*>(data);
              e->child = parent != nullptr;
              // Becoming a child, or ceasing to be one, changes the placement, so it is redone.
              PlaceOf(*e);
            },
    };
    zwlr_foreign_toplevel_handle_v1_add_listener(toplevel, &listener, entry.get());
    windows.push_back(std::move(entry));
  }
  // TARVELIN_WAYLAND_PLACES holds whitespace-separated triples "APP X Y"; the last triple matching
  // the app id wins. For "editor 10 20 viewer 500 0", an app id of viewer gives 500,0 and any
  // other app id gives -1,-1. Reading stops at the first triple that does not parse.
  static void PlaceOf(WindowEntry& e) {
    e.info.x = e.info.y = -1;
    if (e.child) return;  // a box: the rules place only the windows of their own
    const char* places = std::getenv("TARVELIN_WAYLAND_PLACES");
    std::istringstream lines(places ? places : "");
    std::string app;
    int x = 0, y = 0;
    while (lines >> app >> x >> y) {
      if (app == e.info.appId) {
        e.info.x = x;
        e.info.y = y;
      }
    }
  }

  static void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
    auto* g = static_cast<Globals*>(data);
    const std::string_view which = interface;
    // Only the first seat announced is bound; later ones are ignored.
    if (which == wl_seat_interface.name && !g->seat) {
      g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (which == wl_output_interface.name) {
      auto entry = std::make_unique<OutputEntry>();
      entry->name = name;
      entry->output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 1));
      g->WatchOutput(*entry);
      g->outputs.push_back(std::move(entry));
    } else if (which == zxdg_output_manager_v1_interface.name) {
      g->outputManager = static_cast<zxdg_output_manager_v1*>(
          wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min(version, 2u)));
      // Outputs announced before the manager get their xdg objects now.
      for (auto& entry : g->outputs) g->WatchOutput(*entry);
    } else if (which == zwlr_virtual_pointer_manager_v1_interface.name) {
      g->pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    } else if (which == zwp_virtual_keyboard_manager_v1_interface.name) {
      g->keyboardManager = static_cast<zwp_virtual_keyboard_manager_v1*>(
          wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
    } else if (which == org_kde_kwin_fake_input_interface.name) {
      g->fakeInput = static_cast<org_kde_kwin_fake_input*>(
          wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, std::min(version, 4u)));
    } else if (which == zwlr_foreign_toplevel_manager_v1_interface.name && OnLabwc()) {
      g->toplevelManager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
          wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, 3u)));
      static const zwlr_foreign_toplevel_manager_v1_listener listener = {
          .toplevel =
              [](void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* toplevel) {
                static_cast<Globals*>(data)->AddToplevel(toplevel);
              },
          .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
      };
      zwlr_foreign_toplevel_manager_v1_add_listener(g->toplevelManager, &listener, g);
    } else if (which == org_kde_plasma_window_management_interface.name) {
      // The same clamped version is used for the bind and for the version-13 test in the window
      // event.
      g->windowManagementVersion = std::min(version, 16u);
      g->windowManagement = static_cast<org_kde_plasma_window_management*>(
          wl_registry_bind(registry, name, &org_kde_plasma_window_management_interface, g->windowManagementVersion));
      static const org_kde_plasma_window_management_listener listener = {
          .show_desktop_changed = [](void*, org_kde_plasma_window_management*, uint32_t) {},
          .window =
              [](void* data, org_kde_plasma_window_management* wm, uint32_t id) {
                auto* g = static_cast<Globals*>(data);
                // Newer versions announce each window by its uuid as well.
                if (g->windowManagementVersion < 13) g->AddWindow(org_kde_plasma_window_management_get_window(wm, id));
              },
          .stacking_order_changed = [](void*, org_kde_plasma_window_management*, wl_array*) {},
          .stacking_order_uuid_changed = [](void*, org_kde_plasma_window_management*, const char*) {},
          .window_with_uuid =
              [](void* data, org_kde_plasma_window_management* wm, uint32_t, const char* uuid) {
                static_cast<Globals*>(data)->AddWindow(org_kde_plasma_window_management_get_window_by_uuid(wm, uuid));
              },
      };
      org_kde_plasma_window_management_add_listener(g->windowManagement, &listener, g);
    }
  }

  // Only outputs are matched; removing any other global leaves its proxy as it is.
  static void GlobalRemove(void* data, wl_registry*, uint32_t name) {
    auto* g = static_cast<Globals*>(data);
    std::erase_if(g->outputs, [name](const std::unique_ptr<OutputEntry>& e) {
      if (e->name != name) return false;
      if (e->xdg) zxdg_output_v1_destroy(e->xdg);
      wl_output_destroy(e->output);
      return true;
    });
  }
};

// An empty error_ means Connect got the devices; anything else is the reason it did not.
WaylandUserInput::WaylandUserInput() : globals_(std::make_unique<Globals>()) { error_ = Connect(); }

std::string WaylandUserInput::Connect() {
  // A null name makes libwayland use WAYLAND_DISPLAY, or its default socket.
  display_ = wl_display_connect(nullptr);
  if (!display_) return "no Wayland display (WAYLAND_DISPLAY)";
  static const wl_registry_listener listener = {.global = Globals::Global, .global_remove = Globals::GlobalRemove};
  globals_->registry = wl_display_get_registry(display_);
  wl_registry_add_listener(globals_->registry, &listener, globals_.get());
  // Twice: the outputs' positions come in answer to the first round.
  if (!Roundtrip() || !Roundtrip()) return "the compositor did not answer";
  // Every device and the toplevel activation need the seat, so there is nothing to do without one.
  if (!globals_->seat) return "no seat";
  windowManagement_ = globals_->windowManagement;
  // labwc: its toplevel list stands in for KWin's (sway's tree comes through
  // its IPC).
  if (!windowManagement_) windowManagement_ = globals_->toplevelManager;
  // The virtual pointer path takes precedence over fake input and also needs a virtual keyboard
  // with a keymap.
  if (globals_->pointerManager) {
    globals_->pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals_->pointerManager, globals_->seat);
    if (!globals_->keyboardManager) return "a virtual pointer but no virtual keyboard";
    if (!MakeKeyboard()) return "the virtual keyboard's keymap could not be made";
  } else if (globals_->fakeInput) {
    // The fake input device is used only after this request is sent.
    org_kde_kwin_fake_input_authenticate(globals_->fakeInput, "tarvelin tests", "the user's hands in a test");
  } else {
    return "the compositor offers neither zwlr_virtual_pointer_manager_v1 nor org_kde_kwin_fake_input";
  }
  // A protocol error from any device request above surfaces in this round trip.
  if (!Roundtrip()) return "the compositor refused the devices";
  return {};
}

WaylandUserInput::~WaylandUserInput() {
  if (!display_) return;
  if (globals_->pointer) zwlr_virtual_pointer_v1_destroy(globals_->pointer);
  if (globals_->keyboard) zwp_virtual_keyboard_v1_destroy(globals_->keyboard);
  // Lets the destroy requests reach the compositor before the connection closes.
  wl_display_roundtrip(display_);
  wl_display_disconnect(display_);
}

// The pointer is created only on the virtual-pointer path, so its absence means fake input.
std::string WaylandUserInput::Kind() const { return globals_->pointer ? "virtual-pointer" : "fake-input"; }

bool WaylandUserInput::MakeKeyboard() {
  globals_->keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals_->keyboardManager, globals_->seat);
  // The keymap is handed over as a file descriptor, so it is written to an anonymous memory file
  // first.
  const int fd = memfd_create("tarvelin-test-keymap", MFD_CLOEXEC);
  if (fd < 0) return false;
  // sizeof includes the terminating NUL, which is both written and given as the keymap size.
  const bool written = write(fd, kKeymap, sizeof kKeymap) == static_cast<ssize_t>(sizeof kKeymap);
  if (written) zwp_virtual_keyboard_v1_keymap(globals_->keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, sizeof kKeymap);
  // libwayland sends its own duplicate of the descriptor with the request, so this one can be
  // closed.
  close(fd);
  return written;
}

// False when no display is connected or the connection has failed.
bool WaylandUserInput::Roundtrip() { return display_ && wl_display_roundtrip(display_) >= 0; }

bool WaylandUserInput::Pump() {
  if (!display_) return false;
  while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
  // EAGAIN only means the socket buffer is full; any other failure must cancel the read, as every
  // prepare_read needs a matching read or cancel.
  if (wl_display_flush(display_) < 0 && errno != EAGAIN) {
    wl_display_cancel_read(display_);
    return false;
  }
  pollfd entry{wl_display_get_fd(display_), POLLIN, 0};
  // A timeout of 0 makes this a check that never blocks; the caller's own poll does the waiting.
  if (poll(&entry, 1, 0) > 0) {
    wl_display_read_events(display_);
  } else {
    wl_display_cancel_read(display_);
  }
  wl_display_dispatch_pending(display_);
  // A fatal protocol error on the display makes every later Pump fail.
  return wl_display_get_error(display_) == 0;
}

void WaylandUserInput::MoveTo(int x, int y) {
  if (globals_->pointer) {
    // Absolute motion is a fraction of the layout's bounding box.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const Output& o : Outputs()) {
      left = std::min(left, o.x);
      top = std::min(top, o.y);
      right = std::max(right, o.x + o.width);
      bottom = std::max(bottom, o.y + o.height);
    }
    // No output has a size yet, so nothing is sent.
    if (left > right) return;
    // Positions outside the box are clamped to its edge.
    const int px = std::clamp(x - left, 0, right - left), py = std::clamp(y - top, 0, bottom - top);
    zwlr_virtual_pointer_v1_motion_absolute(globals_->pointer, NowMs(), static_cast<std::uint32_t>(px),
                                            static_cast<std::uint32_t>(py), static_cast<std::uint32_t>(right - left),
                                            static_cast<std::uint32_t>(bottom - top));
    zwlr_virtual_pointer_v1_frame(globals_->pointer);
  } else if (globals_->fakeInput) {
    // Fake input takes layout coordinates directly, as fixed-point numbers.
    org_kde_kwin_fake_input_pointer_motion_absolute(globals_->fakeInput, wl_fixed_from_int(x), wl_fixed_from_int(y));
  }
}

void WaylandUserInput::LeftButton(bool down) {
  const std::uint32_t state = down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
  if (globals_->pointer) {
    zwlr_virtual_pointer_v1_button(globals_->pointer, NowMs(), BTN_LEFT, state);
    // The frame ends the event group so the compositor applies the button change.
    zwlr_virtual_pointer_v1_frame(globals_->pointer);
  } else if (globals_->fakeInput) {
    org_kde_kwin_fake_input_button(globals_->fakeInput, BTN_LEFT, state);
  }
}

bool WaylandUserInput::Key(const std::string& name, bool down) {
  const auto found = KeyCodes().find(name);
  // An unknown name sends nothing and reports false.
  if (found == KeyCodes().end()) return false;
  const std::uint32_t code = found->second;
  const std::uint32_t state = down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED;
  if (globals_->keyboard) {
    zwp_virtual_keyboard_v1_key(globals_->keyboard, NowMs(), code, state);
    // wlroots leaves the modifier state to the virtual keyboard's client.
    if (const std::uint32_t bit = ModifierBit(code)) {
      // The modifier state tracked here is sent in full after each modifier key press or release.
      modifiers_ = down ? (modifiers_ | bit) : (modifiers_ & ~bit);
      SendModifiers();
    }
  } else if (globals_->fakeInput) {
    org_kde_kwin_fake_input_keyboard_key(globals_->fakeInput, code, state);
  } else {
    // No keyboard device exists, so the key cannot be sent.
    return false;
  }
  return true;
}

// Sends only the depressed modifiers; latched, locked and group stay 0.
void WaylandUserInput::SendModifiers() { zwp_virtual_keyboard_v1_modifiers(globals_->keyboard, modifiers_, 0, 0, 0); }

bool WaylandUserInput::Chord(const std::string& chord) {
  std::vector<std::string> keys;
  for (std::size_t start = 0;;) {
    const std::size_t plus = chord.find('+', start);
    // Splits on '+': "ctrl+alt+s" gives ctrl, alt, s. An empty chord or a trailing '+' yields an
    // empty name, which fails the check below.
    keys.push_back(chord.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  for (const std::string& key : keys) {
    // Every name is checked before any key goes down, so an unknown key leaves nothing held.
    if (!KeyCodes().count(key)) return false;
  }
  for (const std::string& key : keys) Key(key, true);
  // Released in reverse order: for ctrl+alt+s, s then alt then ctrl.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) Key(*key, false);
  return true;
}

std::vector<WaylandUserInput::Output> WaylandUserInput::Outputs() const {
  std::vector<Output> out;
  for (const auto& entry : globals_->outputs) {
    // Outputs whose logical size has not arrived yet are left out.
    if (entry->info.width > 0) out.push_back(entry->info);
  }
  return out;
}

std::vector<WaylandUserInput::Window> WaylandUserInput::Windows() const {
  std::vector<Window> out;
  for (const auto& entry : globals_->windows) {
    // Windows that were unmapped or closed carry id 0 and are left out.
    if (entry->info.id != 0) out.push_back(entry->info);
  }
  return out;
}

bool WaylandUserInput::Activate(std::uint32_t id) {
  for (const auto& entry : globals_->windows) {
    if (entry->info.id == id) {
      if (entry->toplevel) {
        // Activating a wlroots toplevel needs the seat it is activated for.
        zwlr_foreign_toplevel_handle_v1_activate(entry->toplevel, globals_->seat);
      } else {
        // The mask and the value are both the active flag, which sets that flag alone.
        org_kde_plasma_window_set_state(entry->proxy, ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE,
                                        ORG_KDE_PLASMA_WINDOW_MANAGEMENT_STATE_ACTIVE);
      }
      // The result of the round trip, not of the request, is what gets reported.
      return Roundtrip();
    }
  }
  // No window has this id, so nothing is sent.
  return false;
}

bool WaylandUserInput::Close(std::uint32_t id) {
  for (const auto& entry : globals_->windows) {
    if (entry->info.id == id) {
      if (entry->toplevel) {
        zwlr_foreign_toplevel_handle_v1_close(entry->toplevel);
      } else {
        org_kde_plasma_window_close(entry->proxy);
      }
      // The round trip sends the close request; whether the window goes is seen later through the
      // closed or unmapped event.
      return Roundtrip();
    }
  }
  return false;
}

}  // namespace tarvelin
