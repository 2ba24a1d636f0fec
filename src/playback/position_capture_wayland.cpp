/*
 * Maps a transparent overlay-layer surface over every output and reads the pointer's position from
 * the enter event the compositor sends to the surface under it, adding that output's layout
 * origin. DispatchUntil pumps the display until each layer surface is configured or closed,
 * buffers are attached, then a nudge plus a sync, or a plain wait for the enter, ends the capture.
 * The listeners hold each Overlay's and the Capture's address, so the overlay vector is never
 * resized after setup.
 */
#include "playback/position_capture_wayland.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "playback/wayland_session_wayland.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-unstable-v1-client-protocol.h"

namespace tarvelin {
namespace {

// One output's overlay: the objects destroyed at the end, plus the size and serial of its
// configure.
struct Overlay {
  const WaylandOutput* output = nullptr;
  LayoutRect rect;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  wp_viewport* viewport = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool configured = false;
  bool closed = false;
  std::uint32_t serial = 0;
};

struct Capture {
  std::vector<Overlay> overlays;
  std::optional<PointerPosition> position;
  // Cleared once the nudge's sync returns; enters after that are ignored.
  bool listening = true;
};

// Only records the configure; the ack is sent later, after every overlay has answered.
void LayerConfigure(void* data, zwlr_layer_surface_v1*, std::uint32_t serial, std::uint32_t width,
                    std::uint32_t height) {
  auto* overlay = static_cast<Overlay*>(data);
  overlay->serial = serial;
  overlay->width = width;
  overlay->height = height;
  overlay->configured = true;
}
void LayerClosed(void* data, zwlr_layer_surface_v1*) { static_cast<Overlay*>(data)->closed = true; }
const zwlr_layer_surface_v1_listener kLayerListener = {LayerConfigure, LayerClosed};

void PointerEnter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto* capture = static_cast<Capture*>(data);
  // Only the first enter counts, and one on a surface that is not an overlay sets nothing.
  if (!capture->listening || capture->position) return;
  for (const Overlay& overlay : capture->overlays) {
    // Example: an overlay at (1920, 0) entered at (100.5, 40) gives (2020, 40), the fraction
    // dropped by wl_fixed_to_int.
    if (overlay.surface != surface) continue;
    // Surface-local logical pixels over an overlay that covers its output.
    capture->position = PointerPosition{overlay.rect.x + wl_fixed_to_int(x), overlay.rect.y + wl_fixed_to_int(y)};
  }
}
// The other pointer events get handlers that ignore them, since libwayland calls the slot of each
// event received.
void PointerLeave(void*, wl_pointer*, std::uint32_t, wl_surface*) {}
void PointerMotion(void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {}
void PointerButton(void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
void PointerAxis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}
void PointerFrame(void*, wl_pointer*) {}
void PointerAxisSource(void*, wl_pointer*, std::uint32_t) {}
void PointerAxisStop(void*, wl_pointer*, std::uint32_t, std::uint32_t) {}
void PointerAxisDiscrete(void*, wl_pointer*, std::uint32_t, std::int32_t) {}
// Built field by field: newer headers add events this version never gets.
const wl_pointer_listener kPointerListener = [] {
  wl_pointer_listener listener{};
  listener.enter = PointerEnter;
  listener.leave = PointerLeave;
  listener.motion = PointerMotion;
  listener.button = PointerButton;
  listener.axis = PointerAxis;
  listener.frame = PointerFrame;
  listener.axis_source = PointerAxisSource;
  listener.axis_stop = PointerAxisStop;
  listener.axis_discrete = PointerAxisDiscrete;
  return listener;
}();

// A fully transparent ARGB buffer; with a viewport one pixel stretched over
// the output does.
wl_buffer* TransparentBuffer(wl_shm* shm, std::uint32_t width, std::uint32_t height) {
  // Four bytes per ARGB8888 pixel: 1×1 gives 4 bytes, 1920×1080 gives 8,294,400.
  const std::size_t stride = std::size_t{width} * 4;
  const std::size_t size = stride * height;
  const int fd = memfd_create("tarvelin-overlay", MFD_CLOEXEC);
  if (fd < 0) return nullptr;
  wl_buffer* buffer = nullptr;
  // On failure the buffer stays null and the caller leaves that overlay unmapped.
  if (ftruncate(fd, static_cast<off_t>(size)) == 0) {  // a new memfd reads as zeros: transparent
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
    buffer = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                       static_cast<std::int32_t>(stride), WL_SHM_FORMAT_ARGB8888);
    // Buffers made from a pool stay valid after the pool is destroyed and the fd closed.
    wl_shm_pool_destroy(pool);
  }
  close(fd);
  return buffer;
}

// Waits for the compositor's events until `done` or the deadline.
template <typename Done>
bool DispatchUntil(WaylandSession& session, std::chrono::steady_clock::time_point deadline, Done done) {
  wl_display* display = session.Display();
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // prepare_read fails while events are already queued; these are dispatched first, and may
    // themselves satisfy done.
    while (wl_display_prepare_read(display) != 0) {
      if (wl_display_dispatch_pending(display) < 0) return false;
    }
    // Commits, the nudge and the sync must reach the compositor before waiting on its answer.
    if (!session.Flush()) {
      wl_display_cancel_read(display);
      return false;
    }
    // Checked again after the dispatch above; a prepared read not followed by read_events must be
    // cancelled.
    if (done()) {
      wl_display_cancel_read(display);
      return true;
    }
    pollfd entry{wl_display_get_fd(display), POLLIN, 0};
    // Polls at most the time left; on timeout or error the read is cancelled and the deadline is
    // checked again.
    if (poll(&entry, 1, static_cast<int>(left.count())) > 0) {
      if (wl_display_read_events(display) < 0) return false;
    } else {
      wl_display_cancel_read(display);
    }
    if (wl_display_dispatch_pending(display) < 0) return false;
  }
  return true;
}

}  // namespace

bool CanCapturePointerPosition(const WaylandSession& session) {
  return session && session.LayerShell() && session.Compositor() && session.Shm() && session.Seat() &&
         !session.Outputs().empty();
}

std::optional<PointerPosition> CapturePointerPosition(WaylandSession& session, const std::function<void()>& nudge,
                                                      int timeoutMs) {
  if (!CanCapturePointerPosition(session)) return std::nullopt;
  session.DispatchPending();  // outputs that came or went
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Capture capture;
  const std::vector<LayoutRect> rects = session.OutputRects();
  // Sized once, before any listener is given an overlay's address, so those addresses stay valid.
  capture.overlays.resize(session.Outputs().size());
  for (std::size_t i = 0; i < capture.overlays.size(); ++i) {
    Overlay& overlay = capture.overlays[i];
    overlay.output = session.Outputs()[i].get();
    overlay.rect = rects[i];
    overlay.surface = wl_compositor_create_surface(session.Compositor());
    overlay.layer = zwlr_layer_shell_v1_get_layer_surface(session.LayerShell(), overlay.surface, overlay.output->output,
                                                          ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "tarvelin-position");
    zwlr_layer_surface_v1_add_listener(overlay.layer, &kLayerListener, &overlay);
    // Anchored on all four edges with no size set, so the configure gives the output's full size.
    zwlr_layer_surface_v1_set_anchor(overlay.layer,
                                     ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // -1 keeps other surfaces' exclusive zones from moving or shrinking the overlay.
    zwlr_layer_surface_v1_set_exclusive_zone(overlay.layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(overlay.layer, 0);
    // This first commit carries no buffer; it asks the compositor for the configure.
    wl_surface_commit(overlay.surface);
  }
  // A pointer of this connection's own hears where the pointer enters.
  wl_pointer* pointer = wl_seat_get_pointer(session.Seat());
  wl_pointer_add_listener(pointer, &kPointerListener, &capture);

  const auto allConfigured = [&] {
    for (const Overlay& overlay : capture.overlays) {
      // A closed overlay counts as answered, so one refused output does not hold up the rest.
      if (!overlay.configured && !overlay.closed) return false;
    }
    return true;
  };
  if (DispatchUntil(session, deadline, allConfigured)) {
    for (Overlay& overlay : capture.overlays) {
      // An overlay that was closed, never configured or given a zero size stays unmapped.
      if (!overlay.configured || overlay.closed || overlay.width == 0 || overlay.height == 0) continue;
      zwlr_layer_surface_v1_ack_configure(overlay.layer, overlay.serial);
      if (session.Viewporter()) {
        // The 1×1 buffer is scaled to the configured size by the viewport.
        overlay.buffer = TransparentBuffer(session.Shm(), 1, 1);
        overlay.viewport = wp_viewporter_get_viewport(session.Viewporter(), overlay.surface);
        wp_viewport_set_destination(overlay.viewport, static_cast<std::int32_t>(overlay.width),
                                    static_cast<std::int32_t>(overlay.height));
      } else {
        overlay.buffer = TransparentBuffer(session.Shm(), overlay.width, overlay.height);
      }
      if (!overlay.buffer) continue;
      wl_surface_attach(overlay.surface, overlay.buffer, 0, 0);
      wl_surface_commit(overlay.surface);
    }
    if (nudge) {
      // Requests are handled in order: the enter the nudge brings comes
      // before the answer to this sync.
      nudge();
      wl_callback* sync = wl_display_sync(session.Display());
      bool synced = false;
      static const wl_callback_listener kSyncListener = {
          [](void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }};
      wl_callback_add_listener(sync, &kSyncListener, &synced);
      // Its result is not checked: on timeout the position is whatever enter arrived.
      DispatchUntil(session, deadline, [&] { return synced; });
      wl_callback_destroy(sync);
      // Enters arriving after the sync came after the nudge was handled and are not taken.
      capture.listening = false;
    } else {
      // Without a nudge the wait ends at the first enter or at the deadline.
      DispatchUntil(session, deadline, [&] { return capture.position.has_value(); });
    }
  }

  // Gone again before the next frame a user could notice.
  if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION) {
    // Release also frees the compositor's side; seats too old for it allow only destroying the
    // proxy.
    wl_pointer_release(pointer);
  } else {
    wl_pointer_destroy(pointer);
  }
  for (Overlay& overlay : capture.overlays) {
    if (overlay.viewport) wp_viewport_destroy(overlay.viewport);
    // Each layer surface goes before its wl_surface, as the layer shell requires.
    zwlr_layer_surface_v1_destroy(overlay.layer);
    wl_surface_destroy(overlay.surface);
    if (overlay.buffer) wl_buffer_destroy(overlay.buffer);
  }
  // The roundtrip sends the destroy requests and waits until the compositor has handled them
  // before returning.
  session.Roundtrip();
  return capture.position;
}

}  // namespace tarvelin
