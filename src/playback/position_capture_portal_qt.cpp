/*
 * Finds the pointer's global position by covering every screen with a transparent, frameless,
 * always-on-top window, waiting until all are exposed and settled, then calling the nudge and
 * taking the position of any Enter or MouseMove the windows report. Every Overlay writes into one
 * optional owned by the capture function, and only once listening is switched on, so reports made
 * while windows grow into place are dropped.
 */
#include "playback/position_capture_portal_qt.h"

#include <QEnterEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "playback/wait_qt.h"

namespace tarvelin {
namespace {

using Clock = std::chrono::steady_clock;

// GNOME Shell grows a new window into place over 150 ms; where it tells the
// pointer is meanwhile is off by the growth.
constexpr auto kSettle = std::chrono::milliseconds(250);

class Overlay : public QWidget {
 public:
  Overlay(QScreen* screen, std::optional<PointerPosition>& heard)
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
        origin_(screen->geometry().topLeft()),
        heard_(heard) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The overlays take no keyboard focus from the window that had it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Tracking delivers moves made with no button held as MouseMove events.
    setMouseTracking(true);
    setWindowTitle(QStringLiteral("Tarvelin"));
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  bool Exposed() const { return windowHandle() && windowHandle()->isExposed(); }
  bool listening = false;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Enter) {
      Heard(static_cast<QEnterEvent*>(event)->position());
    } else if (event->type() == QEvent::MouseMove) {
      Heard(static_cast<QMouseEvent*>(event)->position());
    }
    return QWidget::event(event);
  }

 private:
  void Heard(QPointF local) {
    // Each event heard while listening overwrites the last, so the latest report wins.
    if (!listening) return;
    // Logical pixels of a window that covers its screen.
    heard_ = PointerPosition{origin_.x() + static_cast<std::int32_t>(std::floor(local.x())),
                             origin_.y() + static_cast<std::int32_t>(std::floor(local.y()))};
  }
  QPoint origin_;
  std::optional<PointerPosition>& heard_;
};

// Handles the program's events until `done` or the deadline.
template <typename Done>
bool WaitFor(Done done, Clock::time_point deadline) {
  while (!done()) {
    if (EventLoopsEnded() || Clock::now() >= deadline) return done();
    QEventLoop loop;
    // Each pass handles events for about 5 ms before done() and the deadline are checked again.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

}  // namespace

std::optional<PointerPosition> CapturePointerPositionByNudge(const std::function<void()>& nudge, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::optional<PointerPosition> heard;
  std::vector<std::unique_ptr<Overlay>> overlays;
  for (QScreen* screen : QGuiApplication::screens()) {
    overlays.push_back(std::make_unique<Overlay>(screen, heard));
    overlays.back()->showFullScreen();
  }
  if (overlays.empty()) return std::nullopt;
  const bool shown = WaitFor(
      [&] {
        for (const auto& overlay : overlays) {
          if (!overlay->Exposed()) return false;
        }
        return true;
      },
      deadline);
  if (shown) {
    // Waits out kSettle, cut short by the overall deadline.
    WaitFor([] { return false; }, std::min(deadline, Clock::now() + kSettle));
    for (const auto& overlay : overlays) overlay->listening = true;
    nudge();
    WaitFor([&] { return heard.has_value(); }, deadline);
  }
  // If the windows were not all exposed in time, the nudge is never sent and the result is empty.
  for (const auto& overlay : overlays) overlay->hide();
  overlays.clear();
  return heard;
}

}  // namespace tarvelin
