// The Wayland backends' requests as they go over the wire: a fake compositor
// on the other end of a socket pair offers the globals and outputs, answers
// the round trips, and records every request, decoded by the protocols'
// published opcodes and argument order. For F6 it also plays a pointer
// resting at one spot, told to the overlay the way a compositor of each
// kind tells it.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "playback/mouse_kwin_wayland.h"
#include "playback/mouse_wlroots_wayland.h"
#include "playback/position_capture_wayland.h"
#include "playback/wayland_session_wayland.h"

namespace tarvelin {
namespace {

struct Request {
  std::string interface;
  std::uint16_t opcode = 0;
  std::vector<std::uint32_t> words;  // the arguments as 32-bit words
};

class FakeCompositor {
 public:
  struct Global {
    std::string interface;
    std::uint32_t version;
  };
  struct Output {
    std::int32_t x, y, width, height;
  };
  // When the pointer's enter reaches a surface mapped under it.
  enum class Enter {
    kOnMap,        // when the surface is committed with a buffer (labwc, KWin)
    kOnMotion,     // only at the pointer's next motion (sway 1.10)
    kAfterAWhile,  // 150 ms after the next motion, at the spot the user moved on to
    kNever,
  };
  // The pointer rests at (x, y) of the layout.
  void PointerAt(Enter enter, std::int32_t x, std::int32_t y) {
    enter_ = enter;
    pointerX_ = x;
    pointerY_ = y;
  }

  FakeCompositor(std::vector<Global> globals, std::vector<Output> outputs)
      : globals_(std::move(globals)), outputs_(std::move(outputs)) {
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds);
    server_ = fds[0];
    client_ = fds[1];
    objects_[1] = "wl_display";
    thread_ = std::thread([this] { Serve(); });
  }
  ~FakeCompositor() {
    done_ = true;
    thread_.join();
    close(server_);
  }
  int ClientFd() const { return client_; }

  // Requests to objects of `interface`, in order.
  std::vector<Request> RequestsTo(const std::string& interface) {
    std::lock_guard lock(mutex_);
    std::vector<Request> out;
    for (const Request& r : requests_) {
      if (r.interface == interface) out.push_back(r);
    }
    return out;
  }
  // Lets the client's last requests arrive: the client flushes before each
  // call returns, so one more read of the socket takes them.
  void Settle() {
    const std::size_t seen = Count();
    for (int i = 0; i < 50 && Count() == seen; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

 private:
  std::size_t Count() {
    std::lock_guard lock(mutex_);
    return requests_.size();
  }

  void Send(std::uint32_t object, std::uint16_t opcode, const std::vector<std::uint32_t>& words) {
    std::vector<std::uint32_t> message{object, static_cast<std::uint32_t>(((8 + 4 * words.size()) << 16) | opcode)};
    message.insert(message.end(), words.begin(), words.end());
    // The client may be gone already: no SIGPIPE for that.
    [[maybe_unused]] auto n = send(server_, message.data(), message.size() * 4, MSG_NOSIGNAL);
  }
  static void PutString(std::vector<std::uint32_t>& words, const std::string& text) {
    words.push_back(static_cast<std::uint32_t>(text.size() + 1));
    // The text, its NUL, and zeros up to a whole word.
    std::string bytes = text;
    bytes.resize((text.size() + 4) / 4 * 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
      std::uint32_t word;
      std::memcpy(&word, bytes.data() + i, 4);
      words.push_back(word);
    }
  }
  static std::string GetString(const std::vector<std::uint32_t>& words, std::size_t& at) {
    const std::uint32_t length = words[at++];
    std::string text(reinterpret_cast<const char*>(&words[at]), length ? length - 1 : 0);
    at += (length + 3) / 4;
    return text;
  }

  void Handle(std::uint32_t object, std::uint16_t opcode, std::vector<std::uint32_t> words) {
    const std::string interface = objects_.count(object) ? objects_[object] : "?";
    if (interface == "wl_display" && opcode == 1) {  // get_registry
      objects_[words[0]] = "wl_registry";
      for (std::size_t i = 0; i < globals_.size(); ++i) {
        std::vector<std::uint32_t> args{static_cast<std::uint32_t>(i + 1)};
        PutString(args, globals_[i].interface);
        args.push_back(globals_[i].version);
        Send(words[0], 0, args);
      }
    } else if (interface == "wl_display" && opcode == 0) {   // sync
      Send(words[0], 0, {++serial_});                        // wl_callback.done
      Send(1, 1, {words[0]});                                // wl_display.delete_id
    } else if (interface == "wl_registry" && opcode == 0) {  // bind(name, interface, version, id)
      std::size_t at = 1;
      const std::string bound = GetString(words, at);
      const std::uint32_t id = words[at + 1];
      objects_[id] = bound;
      if (bound == "wl_output") {
        const Output& o = outputs_[outputsBound_++ % outputs_.size()];
        std::vector<std::uint32_t> geometry{static_cast<std::uint32_t>(o.x), static_cast<std::uint32_t>(o.y), 300, 200,
                                            0};
        PutString(geometry, "make");
        PutString(geometry, "model");
        geometry.push_back(0);
        Send(id, 0, geometry);
        Send(id, 1,
             {1 /* current */, static_cast<std::uint32_t>(o.width), static_cast<std::uint32_t>(o.height), 60000});
        Send(id, 2, {});
      }
    } else if (interface == "zwlr_virtual_pointer_manager_v1" && opcode == 0) {
      objects_[words[1]] = "zwlr_virtual_pointer_v1";
    } else if (interface == "wl_compositor" && opcode == 0) {
      objects_[words[0]] = "wl_surface";
    } else if (interface == "wl_shm" && opcode == 0) {
      objects_[words[0]] = "wl_shm_pool";
    } else if (interface == "wl_shm_pool" && opcode == 0) {
      objects_[words[0]] = "wl_buffer";
    } else if (interface == "wl_seat" && opcode == 0) {  // get_pointer
      objects_[words[0]] = "wl_pointer";
      pointer_ = words[0];
    } else if (interface == "zwlr_layer_shell_v1" && opcode == 0) {  // get_layer_surface(id, surface, output, ...)
      objects_[words[0]] = "zwlr_layer_surface_v1";
      const Output& o = outputs_[0];
      overlay_ = words[1];
      Send(words[0], 0, {++serial_, static_cast<std::uint32_t>(o.width), static_cast<std::uint32_t>(o.height)});
    } else if (interface == "wl_surface" && opcode == 1) {  // attach
      attached_ = words[0] != 0;
    } else if (interface == "wl_surface" && opcode == 6 && object == overlay_ && attached_ && enter_ == Enter::kOnMap) {
      SendEnter(pointerX_, pointerY_);
    } else if (interface == "zwlr_virtual_pointer_v1" && opcode == 0 && enter_ == Enter::kOnMotion) {
      SendEnter(pointerX_, pointerY_);
    } else if (interface == "zwlr_virtual_pointer_v1" && opcode == 0 && enter_ == Enter::kAfterAWhile) {
      lateEnterAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    }
    std::lock_guard lock(mutex_);
    requests_.push_back({interface, opcode, std::move(words)});
  }

  void SendEnter(std::int32_t x, std::int32_t y) {
    if (pointer_ == 0 || overlay_ == 0) return;
    Send(pointer_, 0, {++serial_, overlay_, static_cast<std::uint32_t>(x * 256), static_cast<std::uint32_t>(y * 256)});
  }

  void Serve() {
    std::vector<std::uint8_t> buffer;
    while (!done_) {
      if (lateEnterAt_ && std::chrono::steady_clock::now() >= *lateEnterAt_) {
        lateEnterAt_.reset();
        SendEnter(pointerX_ + 40, pointerY_ + 30);
      }
      pollfd entry{server_, POLLIN, 0};
      if (poll(&entry, 1, 5) <= 0) continue;
      std::uint8_t chunk[4096];
      const ssize_t n = read(server_, chunk, sizeof chunk);
      if (n <= 0) return;
      buffer.insert(buffer.end(), chunk, chunk + n);
      while (buffer.size() >= 8) {
        std::uint32_t header[2];
        std::memcpy(header, buffer.data(), 8);
        const std::size_t size = header[1] >> 16;
        if (size < 8 || buffer.size() < size) break;
        std::vector<std::uint32_t> words((size - 8) / 4);
        if (!words.empty()) std::memcpy(words.data(), buffer.data() + 8, words.size() * 4);
        buffer.erase(buffer.begin(), buffer.begin() + static_cast<long>(size));
        Handle(header[0], static_cast<std::uint16_t>(header[1] & 0xFFFF), std::move(words));
      }
    }
  }

  std::vector<Global> globals_;
  std::vector<Output> outputs_;
  std::map<std::uint32_t, std::string> objects_;
  std::vector<Request> requests_;
  std::mutex mutex_;
  std::atomic<bool> done_{false};
  std::uint32_t serial_ = 0;
  std::size_t outputsBound_ = 0;
  Enter enter_ = Enter::kNever;
  std::int32_t pointerX_ = 0, pointerY_ = 0;
  std::uint32_t pointer_ = 0, overlay_ = 0;
  bool attached_ = false;
  std::optional<std::chrono::steady_clock::time_point> lateEnterAt_;
  int server_ = -1;
  int client_ = -1;
  std::thread thread_;
};

constexpr std::uint32_t kBtnLeft = 0x110;

TEST(WlrootsMouseTest, MovesAbsolutelyOverTheLayoutsBoxAndClicksTheLeftButtonInFrames) {
  FakeCompositor compositor(
      {{"wl_seat", 5}, {"wl_output", 2}, {"wl_output", 2}, {"zwlr_virtual_pointer_manager_v1", 2}},
      {{0, 0, 1280, 1024}, {1280, 0, 800, 600}});
  WaylandSession session(compositor.ClientFd());
  ASSERT_TRUE(session);
  ASSERT_EQ(session.Bounds(), (LayoutRect{0, 0, 2080, 1024}));
  WlrootsMouse mouse(session);
  ASSERT_TRUE(mouse.Available());
  mouse.MoveMouse(1500, 300);  // on the second output
  mouse.SingleClick();
  mouse.DoubleClick();
  mouse.MoveMouse(-50, 4000);  // off the layout: its nearest corner
  compositor.Settle();

  const auto made = compositor.RequestsTo("zwlr_virtual_pointer_manager_v1");
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].opcode, 0);  // create_virtual_pointer(seat, id): on the seat
  EXPECT_NE(made[0].words[0], 0u);

  std::vector<std::string> seen;
  for (const Request& r : compositor.RequestsTo("zwlr_virtual_pointer_v1")) {
    switch (r.opcode) {
      case 1:
        seen.push_back("move " + std::to_string(r.words[1]) + "," + std::to_string(r.words[2]) + " of " +
                       std::to_string(r.words[3]) + "x" + std::to_string(r.words[4]));
        break;
      case 2:
        EXPECT_EQ(r.words[1], kBtnLeft);
        seen.push_back(r.words[2] ? "press" : "release");
        break;
      case 4: seen.push_back("frame"); break;
      default: seen.push_back("opcode " + std::to_string(r.opcode));
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"move 1500,300 of 2080x1024", "frame", "press", "frame", "release", "frame",
                                            "press", "frame", "release", "frame", "press", "frame", "release", "frame",
                                            "move 0,1023 of 2080x1024", "frame"}));
}

TEST(KwinMouseTest, AuthenticatesOnceThenSendsGlobalPositionsAndTheLeftButton) {
  FakeCompositor compositor({{"wl_seat", 5}, {"wl_output", 2}, {"org_kde_kwin_fake_input", 4}}, {{0, 0, 1280, 1024}});
  WaylandSession session(compositor.ClientFd());
  KwinMouse mouse(session);
  ASSERT_TRUE(mouse.Available());
  mouse.MoveMouse(150, 80);
  mouse.SingleClick();
  compositor.Settle();

  const auto requests = compositor.RequestsTo("org_kde_kwin_fake_input");
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].opcode, 0);  // authenticate(application, reason)
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&requests[0].words[1])), "Tarvelin");
  EXPECT_EQ(requests[1].opcode, 9);  // pointer_motion_absolute(x, y) in fixed point
  EXPECT_EQ(requests[1].words, (std::vector<std::uint32_t>{150 * 256, 80 * 256}));
  EXPECT_EQ(requests[2].opcode, 2);  // button(button, state)
  EXPECT_EQ(requests[2].words, (std::vector<std::uint32_t>{kBtnLeft, 1}));
  EXPECT_EQ(requests[3].words, (std::vector<std::uint32_t>{kBtnLeft, 0}));
}

TEST(WaylandBackendsTest, DoNothingWhereTheCompositorOffersNoProtocol) {
  FakeCompositor compositor({{"wl_seat", 5}, {"wl_output", 2}, {"org_kde_kwin_fake_input", 2}}, {{0, 0, 640, 480}});
  WaylandSession session(compositor.ClientFd());
  WlrootsMouse wlroots(session);
  KwinMouse kwin(session);  // too old for absolute motion
  EXPECT_FALSE(wlroots.Available());
  EXPECT_FALSE(kwin.Available());
  wlroots.MoveMouse(10, 10);
  kwin.SingleClick();
  compositor.Settle();
  EXPECT_TRUE(compositor.RequestsTo("zwlr_virtual_pointer_v1").empty());
  EXPECT_TRUE(compositor.RequestsTo("org_kde_kwin_fake_input").empty());
}

TEST(PositionCaptureWaylandTest, F6ReadsThePointerAtRestAndNeverASpotItReachedLater) {
  using Enter = FakeCompositor::Enter;
  const struct {
    const char* compositor;
    Enter enter;
    bool nudge;
    std::optional<std::pair<int, int>> read;
  } cases[] = {
      {"enter on map (labwc, KWin), with the nudge", Enter::kOnMap, true, std::pair(300, 200)},
      {"enter on map, no pointer of the program's own", Enter::kOnMap, false, std::pair(300, 200)},
      {"enter only at the next motion (sway 1.10): the nudge brings it", Enter::kOnMotion, true, std::pair(300, 200)},
      {"enter only at the next motion, and nothing nudges", Enter::kOnMotion, false, std::nullopt},
      {"an enter after the nudge was answered: where the pointer went next", Enter::kAfterAWhile, true, std::nullopt},
      {"no enter at all", Enter::kNever, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.compositor);
    FakeCompositor compositor({{"wl_compositor", 4},
                               {"wl_shm", 1},
                               {"wl_seat", 5},
                               {"wl_output", 2},
                               {"zwlr_layer_shell_v1", 1},
                               {"zwlr_virtual_pointer_manager_v1", 2}},
                              {{0, 0, 640, 480}});
    compositor.PointerAt(c.enter, 300, 200);
    WaylandSession session(compositor.ClientFd());
    ASSERT_TRUE(CanCapturePointerPosition(session));
    WlrootsMouse mouse(session);
    ASSERT_TRUE(mouse.Available());
    std::function<void()> nudge;
    if (c.nudge) nudge = [&] { mouse.Nudge(); };
    // Long enough for the late enter to come, were it still listened for.
    const std::optional<PointerPosition> read = CapturePointerPosition(session, nudge, 400);
    EXPECT_EQ(read ? std::optional(std::pair<int, int>(read->x, read->y)) : std::nullopt, c.read);
  }
}

}  // namespace
}  // namespace tarvelin
