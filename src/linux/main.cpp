// The Linux edition: Form1 on Qt Widgets, input through X11.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "linux/command_line.h"
#include "linux/form1.h"
#include "linux/message_boxes.h"
#include "linux/qsettings_store.h"
#include "linux/stop_control_linux.h"
#include "linux/wayland_notice.h"
#include "playback/wait_qt.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  // The options that need no window are answered before Qt looks for a
  // display.
  switch (tarvelin::ParseCommandLine(std::vector<std::string_view>(argv, argv + argc))) {
    case tarvelin::CommandLineAction::kHelp: std::fputs(tarvelin::HelpText().c_str(), stdout); return 0;
    case tarvelin::CommandLineAction::kVersion:
      std::printf("tarvelin %.*s\n", static_cast<int>(tarvelin::ProgramVersion().size()),
                  tarvelin::ProgramVersion().data());
      return 0;
    case tarvelin::CommandLineAction::kStop: return tarvelin::SendStopRequest(tarvelin::StopSocketPath());
    case tarvelin::CommandLineAction::kRun: break;
  }
  // Pointer, clicks and the stop key go through X11: under a Wayland session
  // the program runs on XWayland.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QCoreApplication::setOrganizationName(QString::fromLatin1(tarvelin::kSettingsOrganisation));
  QCoreApplication::setApplicationName(QString::fromLatin1(tarvelin::kSettingsApplication));
  // The window hides into the tray; a box closed meanwhile must not end the
  // program.
  app.setQuitOnLastWindowClosed(false);

  tarvelin::ActionList list;
  tarvelin::QSettingsStore settings;
  tarvelin::Form1Deps deps(list, settings);
  deps.dataFolder =
      QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tarvelin")).absolutePath().toStdString();
  tarvelin::Form1 form(std::move(deps));

  // Logging off or a plain kill: the same close steps as the close box.
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [&form] {
      char drain[16];
      while (read(signalPipe[0], drain, sizeof drain) > 0) {
      }
      form.Close();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
  }
  QObject::connect(&app, &QGuiApplication::commitDataRequest, [&form] { form.Close(); });

  // `tarvelin --stop` from a shell or a desktop shortcut.
  tarvelin::StopControlServer stopControl(tarvelin::StopSocketPath(), [] {
    tarvelin::PlaybackState& state = tarvelin::SharedPlaybackState();
    if (!state.running) return false;
    state.stopRequested = true;
    return true;
  });
  if (stopControl.Fd() >= 0) {
    auto* notifier = new QSocketNotifier(stopControl.Fd(), QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, [&stopControl] { stopControl.HandlePending(); });
  }

  form.Load();
  if (tarvelin::EventLoopsEnded()) return 0;
  form.ShowForm();
  tarvelin::ShowWaylandNoticeIfNeeded(form.Boxes());
  if (tarvelin::EventLoopsEnded()) return 0;
  return app.exec();
}
