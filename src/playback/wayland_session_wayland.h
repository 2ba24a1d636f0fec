#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "playback/pointer_layout.h"

// No Wayland header here: the protocol headers stay in the _wayland files.
struct wl_display;
struct wl_registry;
struct wl_compositor;
struct wl_shm;
struct wl_seat;
struct wl_output;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_layer_shell_v1;
struct zwlr_virtual_pointer_manager_v1;
struct org_kde_kwin_fake_input;
struct wp_viewporter;

namespace tarvelin {

class WaylandSession;

struct WaylandOutput {
  WaylandSession* session = nullptr;
  std::uint32_t name = 0;  // the registry's name for it
  wl_output* output = nullptr;
  zxdg_output_v1* xdgOutput = nullptr;
  // Where it sits in the layout, in logical pixels: from xdg-output, else
  // from wl_output's position and current mode over its scale.
  LayoutRect logical;
  LayoutRect fromWlOutput;
  std::int32_t scale = 1;
  bool haveXdgPosition = false;
  bool haveXdgSize = false;
};

// A connection of the program's own to the Wayland compositor, apart from the
// one Qt keeps, with the globals the input backends use. Empty when no
// compositor answers.
class WaylandSession {
 public:
  // nullptr: the compositor named by WAYLAND_DISPLAY.
  explicit WaylandSession(const char* displayName = nullptr);
  // Over a connected socket (tests speak the compositor's side of it).
  explicit WaylandSession(int fd);
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  explicit operator bool() const { return display_ != nullptr; }
  wl_display* Display() const { return display_; }
  int Fd() const;
  // Reads and handles whatever has arrived, without blocking; false once the
  // connection has failed.
  bool DispatchPending();
  // Sends what is queued and waits until the compositor has handled it.
  bool Roundtrip();
  // Sends what is queued; false once the connection has failed.
  bool Flush();

  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  wl_seat* Seat() const { return seat_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  zwlr_virtual_pointer_manager_v1* VirtualPointerManager() const { return virtualPointerManager_; }
  org_kde_kwin_fake_input* FakeInput() const { return fakeInput_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  bool Offers(const std::string& interfaceName) const;

  const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs_; }
  std::vector<LayoutRect> OutputRects() const;
  // Worked out again only after the outputs changed: a run asks at every move.
  std::optional<LayoutRect> Bounds();
  void OutputsChanged() { boundsStale_ = true; }

  // Registry callbacks.
  void OnGlobal(wl_registry* registry, std::uint32_t name, const char* interfaceName, std::uint32_t version);
  void OnGlobalRemove(std::uint32_t name);

 private:
  void WatchOutput(WaylandOutput& output);
  void Start();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  wl_seat* seat_ = nullptr;
  zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  zwlr_virtual_pointer_manager_v1* virtualPointerManager_ = nullptr;
  org_kde_kwin_fake_input* fakeInput_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  std::vector<std::string> offered_;
  std::vector<std::unique_ptr<WaylandOutput>> outputs_;
  std::optional<LayoutRect> bounds_;
  bool boundsStale_ = true;
};

}  // namespace tarvelin
