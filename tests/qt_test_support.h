#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

namespace tarvelin {

// The one QApplication of a test program, made on first use, on the X
// display the test runs under.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "tarvelin_linux_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* made = new QApplication(argc, argv);
    made->setQuitOnLastWindowClosed(false);
    return made;
  }();
  return *app;
}

// Handles events until `condition` holds or `seconds` have passed; returns
// whether it held. For what the window system does in its own time.
inline bool PollFor(const std::function<bool()>& condition, double seconds = 15.0) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tarvelin
