// A native Wayland window of the tests' own that writes down what reaches it,
// one line each, flushed at once:
//   ready                    the window is on the screen
//   down X Y                 the left button went down at window spot (X, Y)
//                            (a double click's second press included)
//   up X Y
//   key TEXT                 a key with the text it types
// Frameless, so that the window's rectangle on the desktop is its surface.
// Usage: gnome_click_target LOG WIDTH HEIGHT TITLE
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Target : public QWidget {
 public:
  explicit Target(std::FILE* log) : QWidget(nullptr, Qt::FramelessWindowHint), log_(log) {}

 protected:
  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
          Write(event->type() == QEvent::MouseButtonRelease ? "up" : "down", mouse->position().toPoint());
        }
        return true;
      }
      case QEvent::KeyPress:
        std::fprintf(log_, "key %s\n", qPrintable(static_cast<QKeyEvent*>(event)->text()));
        std::fflush(log_);
        return true;
      case QEvent::Expose:
      case QEvent::UpdateRequest:
        break;
      default: break;
    }
    return QWidget::event(event);
  }
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    std::fputs("ready\n", log_);
    std::fflush(log_);
  }

 private:
  void Write(const char* what, QPoint at) {
    std::fprintf(log_, "%s %d %d\n", what, at.x(), at.y());
    std::fflush(log_);
  }
  std::FILE* log_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: gnome_click_target LOG WIDTH HEIGHT TITLE\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "wayland");
  QApplication app(argc, argv);
  std::FILE* log = std::fopen(argv[1], "a");
  if (!log) return 1;
  Target target(log);
  target.setWindowTitle(QString::fromLocal8Bit(argv[4]));
  target.resize(std::atoi(argv[2]), std::atoi(argv[3]));
  QPalette palette = target.palette();
  palette.setColor(QPalette::Window, QColor(40, 120, 200));
  target.setPalette(palette);
  target.setAutoFillBackground(true);
  target.show();
  return app.exec();
}
