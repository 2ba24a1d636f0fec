// A native Wayland window of our own for the outside-in tests: logs what it
// receives, one line each, to a file:
//   ready                    shown (the compositor then places it by its app id)
//   focus 1 | focus 0        the keyboard focus came or went
//   enter | leave            the pointer came or went (a surface mapped over
//                            the window takes it, for instance)
//   press X Y                a left press at surface position X Y
//   release X Y
//   key NAME MODIFIERS       a key press: NAME as Qt spells it (S, F6,
//                            Control), MODIFIERS a+-joined list or "-"
// Usage: wayland_click_target LOGFILE APP_ID WIDTH HEIGHT
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

class Target : public QRasterWindow {
 public:
  explicit Target(std::FILE* log) : log_(log) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
  void exposeEvent(QExposeEvent* event) override {
    QRasterWindow::exposeEvent(event);
    if (isExposed() && !ready_) {
      ready_ = true;
      Log("ready");
    }
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Enter) Log("enter");
    if (event->type() == QEvent::Leave) Log("leave");
    return QRasterWindow::event(event);
  }
  void focusInEvent(QFocusEvent*) override { Log("focus 1"); }
  void focusOutEvent(QFocusEvent*) override { Log("focus 0"); }
  void mousePressEvent(QMouseEvent* event) override { LogButton("press", event); }
  void mouseReleaseEvent(QMouseEvent* event) override { LogButton("release", event); }
  void keyPressEvent(QKeyEvent* event) override {
    QString name;
    switch (event->key()) {
      case Qt::Key_Control: name = QStringLiteral("Control"); break;
      case Qt::Key_Alt: name = QStringLiteral("Alt"); break;
      case Qt::Key_Shift: name = QStringLiteral("Shift"); break;
      case Qt::Key_Meta: name = QStringLiteral("Meta"); break;
      default: name = QKeySequence(event->key()).toString(QKeySequence::PortableText);
    }
    QStringList modifiers;
    if (event->modifiers() & Qt::ControlModifier) modifiers << QStringLiteral("ctrl");
    if (event->modifiers() & Qt::AltModifier) modifiers << QStringLiteral("alt");
    if (event->modifiers() & Qt::ShiftModifier) modifiers << QStringLiteral("shift");
    Log(QStringLiteral("key %1 %2").arg(name, modifiers.isEmpty() ? QStringLiteral("-") : modifiers.join('+')));
  }

 private:
  void LogButton(const char* what, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    Log(QStringLiteral("%1 %2 %3")
            .arg(QLatin1String(what))
            .arg(std::lround(event->position().x()))
            .arg(std::lround(event->position().y())));
  }
  void Log(const QString& line) {
    std::fprintf(log_, "%s\n", line.toUtf8().constData());
    std::fflush(log_);
  }
  std::FILE* log_;
  bool ready_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s LOGFILE APP_ID WIDTH HEIGHT\n", argv[0]);
    return 2;
  }
  // Native, and no decoration of Qt's own: the surface is the window.
  qputenv("QT_QPA_PLATFORM", "wayland");
  qputenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1");
  std::FILE* log = std::fopen(argv[1], "a");
  if (!log) return 1;
  QGuiApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QString::fromLocal8Bit(argv[2]));  // the app id
  Target target(log);
  const QSize size(std::atoi(argv[3]), std::atoi(argv[4]));
  target.setMinimumSize(size);
  target.setMaximumSize(size);
  target.resize(size);
  target.setTitle(QString::fromLocal8Bit(argv[2]));
  target.show();
  return app.exec();
}
