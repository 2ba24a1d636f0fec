/*
 * Keeps a private Wayland connection, binds the globals the input backends need, and tracks the
 * outputs' layout. Registry events reach the session through file-local trampolines into OnGlobal
 * and OnGlobalRemove. Each output feeds wl_output and, when a manager exists, xdg-output events
 * into its WaylandOutput. Every such event marks the cached bounds stale, so Bounds recomputes
 * from OutputRects only after a change. Start's two roundtrips must finish before the outputs'
 * rectangles are filled in.
 */
#include "playback/wayland_session_wayland.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fake-input-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace tarvelin {
namespace {

// Binds at the lower of the compositor's offer and the version this code speaks: an offer of 6
// with 4 wanted binds version 4. Binding above the offer is a protocol error.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface, std::uint32_t offered,
        std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// `data` is the session given to wl_registry_add_listener in Start.
void RegistryGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interfaceName,
                    std::uint32_t version) {
  static_cast<WaylandSession*>(data)->OnGlobal(registry, name, interfaceName, version);
}

void RegistryGlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  static_cast<WaylandSession*>(data)->OnGlobalRemove(name);
}

const wl_registry_listener kRegistryListener = {RegistryGlobal, RegistryGlobalRemove};

// wl_output: position from geometry, size from the current mode.
void OutputGeometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                    const char*, const char*, std::int32_t) {
  auto* output = static_cast<WaylandOutput*>(data);
  // Marked stale before the fields change; Bounds reads them only later, so the order is harmless.
  output->session->OutputsChanged();
  output->fromWlOutput.x = x;
  output->fromWlOutput.y = y;
}
void OutputMode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
  auto* output = static_cast<WaylandOutput*>(data);
  // Modes other than the current one are skipped and leave the bounds as they were.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  output->session->OutputsChanged();
  output->fromWlOutput.width = width;
  output->fromWlOutput.height = height;
}
void OutputDone(void*, wl_output*) {}
void OutputScale(void* data, wl_output*, std::int32_t factor) {
  auto* output = static_cast<WaylandOutput*>(data);
  output->session->OutputsChanged();
  // A zero or negative factor becomes 1, so OutputRects never divides by zero.
  output->scale = factor > 0 ? factor : 1;
}
// Built field by field: newer headers add events this version never gets.
const wl_output_listener kOutputListener = [] {
  wl_output_listener listener{};
  listener.geometry = OutputGeometry;
  listener.mode = OutputMode;
  listener.done = OutputDone;
  listener.scale = OutputScale;
  return listener;
}();

void XdgPosition(void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
  auto* output = static_cast<WaylandOutput*>(data);
  output->session->OutputsChanged();
  output->logical.x = x;
  output->logical.y = y;
  // These flags let OutputRects prefer xdg-output's logical values field by field.
  output->haveXdgPosition = true;
}
void XdgSize(void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
  auto* output = static_cast<WaylandOutput*>(data);
  output->session->OutputsChanged();
  output->logical.width = width;
  output->logical.height = height;
  output->haveXdgSize = true;
}
void XdgDone(void*, zxdg_output_v1*) {}
void XdgName(void*, zxdg_output_v1*, const char*) {}
void XdgDescription(void*, zxdg_output_v1*, const char*) {}
// Positional, in the protocol's event order: position, size, done, name, description.
const zxdg_output_v1_listener kXdgOutputListener = {XdgPosition, XdgSize, XdgDone, XdgName, XdgDescription};

}  // namespace

// A failed connect leaves display_ null; Start then does nothing and the session tests false.
WaylandSession::WaylandSession(const char* displayName) : display_(wl_display_connect(displayName)) { Start(); }

WaylandSession::WaylandSession(int fd) : display_(wl_display_connect_to_fd(fd)) { Start(); }

void WaylandSession::Start() {
  if (!display_) return;
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then the outputs' descriptions they bring.
  if (!Roundtrip() || !Roundtrip()) {
    wl_display_disconnect(display_);
    display_ = nullptr;
  }
}

WaylandSession::~WaylandSession() {
  if (!display_) return;
  // Every proxy is destroyed while the display still exists, and the flush sends their destroy
  // requests before the disconnect.
  for (auto& output : outputs_) {
    if (output->xdgOutput) zxdg_output_v1_destroy(output->xdgOutput);
    if (output->output) wl_output_destroy(output->output);
  }
  if (virtualPointerManager_) zwlr_virtual_pointer_manager_v1_destroy(virtualPointerManager_);
  if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
  if (xdgOutputManager_) zxdg_output_manager_v1_destroy(xdgOutputManager_);
  if (fakeInput_) org_kde_kwin_fake_input_destroy(fakeInput_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (seat_) wl_seat_destroy(seat_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  wl_display_flush(display_);
  wl_display_disconnect(display_);
}

// -1 stands for no connection.
int WaylandSession::Fd() const { return display_ ? wl_display_get_fd(display_) : -1; }

bool WaylandSession::Flush() {
  if (!display_) return false;
  // A full socket buffer (EAGAIN) is waited out briefly rather than dropped.
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (wl_display_flush(display_) >= 0) return true;
    if (errno != EAGAIN) return false;
    pollfd entry{wl_display_get_fd(display_), POLLOUT, 0};
    poll(&entry, 1, 10);
  }
  return false;
}

bool WaylandSession::DispatchPending() {
  if (!display_) return false;
  // prepare_read fails while events are already queued. Those are handled first, then it is tried
  // again, as libwayland requires before reading.
  while (wl_display_prepare_read(display_) != 0) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
  }
  // Queued requests go out before the poll. The result is ignored here, since a broken connection
  // shows up in the read.
  Flush();
  pollfd entry{wl_display_get_fd(display_), POLLIN, 0};
  // A zero timeout keeps this from blocking. After prepare_read, exactly one of read_events or
  // cancel_read must follow.
  if (poll(&entry, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  // Handles whatever read_events just queued.
  return wl_display_dispatch_pending(display_) >= 0;
}

bool WaylandSession::Roundtrip() { return display_ && wl_display_roundtrip(display_) >= 0; }

bool WaylandSession::Offers(const std::string& interfaceName) const {
  return std::find(offered_.begin(), offered_.end(), interfaceName) != offered_.end();
}

// Example: a mode of 3840x2160 at scale 2 gives 1920x1080 by integer division. An xdg size, where
// one came, replaces it outright.
std::vector<LayoutRect> WaylandSession::OutputRects() const {
  std::vector<LayoutRect> rects;
  for (const auto& output : outputs_) {
    LayoutRect rect = output->fromWlOutput;
    rect.width /= output->scale;
    rect.height /= output->scale;
    if (output->haveXdgPosition) {
      rect.x = output->logical.x;
      rect.y = output->logical.y;
    }
    if (output->haveXdgSize) {
      rect.width = output->logical.width;
      rect.height = output->logical.height;
    }
    rects.push_back(rect);
  }
  return rects;
}

std::optional<LayoutRect> WaylandSession::Bounds() {
  if (boundsStale_) {
    // Recomputed only when an output event or a removal has set boundsStale_.
    bounds_ = LayoutBounds(OutputRects());
    boundsStale_ = false;
  }
  return bounds_;
}

void WaylandSession::WatchOutput(WaylandOutput& output) {
  // Runs both when an output is bound and when the manager arrives, so either order of globals
  // ends with one xdg_output per output.
  if (!xdgOutputManager_ || output.xdgOutput) return;
  output.xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, output.output);
  zxdg_output_v1_add_listener(output.xdgOutput, &kXdgOutputListener, &output);
}

void WaylandSession::OnGlobal(wl_registry* registry, std::uint32_t name, const char* interfaceName,
                              std::uint32_t version) {
  const std::string interface = interfaceName;
  // Every advertised interface is recorded, including ones not bound, so Offers can answer for any
  // of them. An interface offered twice is recorded twice.
  offered_.push_back(interface);
  if (interface == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (interface == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (interface == wl_seat_interface.name && !seat_) {
    seat_ = Bind<wl_seat>(registry, name, &wl_seat_interface, version, 5);
  } else if (interface == wl_output_interface.name) {
    auto output = std::make_unique<WaylandOutput>();
    output->session = this;
    output->name = name;
    // Version 2 is the one that carries the scale event.
    output->output = Bind<wl_output>(registry, name, &wl_output_interface, version, 2);
    // The listener's data is the WaylandOutput itself, which stays at one address because outputs_
    // holds it through a unique_ptr.
    wl_output_add_listener(output->output, &kOutputListener, output.get());
    WatchOutput(*output);
    outputs_.push_back(std::move(output));
  } else if (interface == zxdg_output_manager_v1_interface.name) {
    xdgOutputManager_ = Bind<zxdg_output_manager_v1>(registry, name, &zxdg_output_manager_v1_interface, version, 2);
    // Outputs advertised before the manager get their xdg outputs here.
    for (auto& output : outputs_) WatchOutput(*output);
  } else if (interface == zwlr_layer_shell_v1_interface.name) {
    layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, &zwlr_layer_shell_v1_interface, version, 1);
  } else if (interface == zwlr_virtual_pointer_manager_v1_interface.name) {
    virtualPointerManager_ =
        Bind<zwlr_virtual_pointer_manager_v1>(registry, name, &zwlr_virtual_pointer_manager_v1_interface, version, 1);
  } else if (interface == org_kde_kwin_fake_input_interface.name) {
    fakeInput_ = Bind<org_kde_kwin_fake_input>(registry, name, &org_kde_kwin_fake_input_interface, version, 4);
  } else if (interface == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  }
}

void WaylandSession::OnGlobalRemove(std::uint32_t name) {
  // An output unplugged leaves the layout.
  const auto gone = std::find_if(outputs_.begin(), outputs_.end(), [name](const auto& o) { return o->name == name; });
  if (gone == outputs_.end()) return;
  if ((*gone)->xdgOutput) zxdg_output_v1_destroy((*gone)->xdgOutput);
  wl_output_destroy((*gone)->output);
  outputs_.erase(gone);
  // The next Bounds call recomputes without the removed output.
  boundsStale_ = true;
}

}  // namespace tarvelin
