// The Linux edition: Form1 on Qt Widgets; input through X11, or through the
// compositor's own protocols under a Wayland session.
#include <fcntl.h>
#include <unistd.h>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSocketNotifier>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "linux/command_line.h"
#include "linux/form1.h"
#include "linux/message_boxes.h"
#include "linux/qsettings_store.h"
#include "linux/stop_control_linux.h"
#include "linux/wayland_input.h"
#include "playback/remote_desktop_portal_qt.h"
#include "playback/wait_qt.h"

namespace {

int signalPipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

bool QtHasPlatform(const char* plugin) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/");
  return QFileInfo::exists(folder + QString::fromLatin1(plugin));
}

// Qt's platform for this session: native Wayland under a Wayland session,
// X11 otherwise. Empty, with the reason printed, when neither can be had: Qt
// would abort with a message few users could act on.
bool ChoosePlatform() {
  if (Set("QT_QPA_PLATFORM")) return true;
  const bool wayland = Set("WAYLAND_DISPLAY");
  const bool x11 = Set("DISPLAY");
  if (wayland && QtHasPlatform("libqwayland-generic.so")) {
    // XWayland, where the session has it, if the compositor will not take a
    // Wayland client after all.
    qputenv("QT_QPA_PLATFORM", x11 ? "wayland;xcb" : "wayland");
    return true;
  }
  if (x11) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
  }
  if (wayland) {
    std::fputs(
        "tarvelin: this Wayland session needs Qt's Wayland platform plugin, which is not installed "
        "(Debian and Ubuntu: the package qt6-wayland).\n",
        stderr);
  } else {
    std::fputs("tarvelin: no display: start it from a desktop session (Wayland or X11).\n", stderr);
  }
  return false;
}

struct NoMouse : tarvelin::Mouse {
  void MoveMouse(std::int32_t, std::int32_t) override {}
  void SingleClick() override {}
  void DoubleClick() override {}
};

struct NoKey : tarvelin::KeyboardHook {
  void InstallKeyboardHook() override {}
  void RemoveKeyboardHook() override {}
};

}  // namespace

int main(int argc, char** argv) {
  // The options that need no window are answered before Qt looks for a
  // display.
  switch (tarvelin::ParseCommandLine(std::vector<std::string_view>(argv, argv + argc))) {
    case tarvelin::CommandLineAction::kHelp: std::fputs(tarvelin::CommandLineHelp().c_str(), stdout); return 0;
    case tarvelin::CommandLineAction::kVersion:
      std::printf("tarvelin %.*s\n", static_cast<int>(tarvelin::ProgramVersion().size()),
                  tarvelin::ProgramVersion().data());
      return 0;
    case tarvelin::CommandLineAction::kStop: return tarvelin::SendStopRequest(tarvelin::StopSocketPath());
    case tarvelin::CommandLineAction::kRun: break;
  }
  if (!ChoosePlatform()) return 1;
  QApplication app(argc, argv);
  // The Wayland app id: the installed desktop entry's id, so desktops show
  // the window with its entry's name and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("app.tarvelin.tarvelin"));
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
  // Under Wayland the compositor's protocols give the clicks, F6 and the
  // stop key; on X11 Form1 makes its own X11 ones.
  std::unique_ptr<tarvelin::WaylandInput> wayland;
  NoMouse noMouse;
  NoKey noKey;
  tarvelin::Form1* formForBoxes = nullptr;
  if (QGuiApplication::platformName() == QLatin1String("wayland")) {
    wayland = std::make_unique<tarvelin::WaylandInput>(&settings);
    deps.mouse = wayland->ClickMouse() ? wayland->ClickMouse() : &noMouse;
    deps.hook = wayland->StopKey() ? wayland->StopKey() : &noKey;
    // GNOME asks the user once, at the first Start or F6, whether the
    // program may control the pointer; nothing runs without it.
    const auto prepareInput = [&wayland, &formForBoxes]() {
      const tarvelin::PortalConsent consent = wayland->PrepareInput();
      if (consent == tarvelin::PortalConsent::kGranted) return true;
      const std::string notice = tarvelin::ConsentNotice(consent, wayland->ConsentRemembered());
      if (!notice.empty() && formForBoxes && !tarvelin::EventLoopsEnded()) {
        formForBoxes->Boxes().Show(notice, tarvelin::kAppTitle, tarvelin::MessageIcon::kNone);
      }
      return false;
    };
    deps.prepareInput = prepareInput;
    deps.pointerPosition = [&wayland, &formForBoxes, prepareInput]() -> std::optional<tarvelin::PointerPosition> {
      if (wayland->Choice().capture == tarvelin::CaptureBackend::kPortalNudge) {
        if (!prepareInput()) return std::nullopt;
        if (wayland->InputJustGranted()) {
          if (formForBoxes) {
            formForBoxes->Boxes().Show(tarvelin::kPointAgain, tarvelin::kAppTitle, tarvelin::MessageIcon::kNone);
          }
          return std::nullopt;
        }
      }
      if (wayland->Choice().capture == tarvelin::CaptureBackend::kNone) {
        if (formForBoxes) {
          formForBoxes->Boxes().Show(tarvelin::kNoPositionCapture, tarvelin::kAppTitle, tarvelin::MessageIcon::kNone);
        }
        return std::nullopt;
      }
      std::optional<tarvelin::PointerPosition> position = wayland->PointerPositionNow();
      if (!position && formForBoxes && !tarvelin::EventLoopsEnded()) {
        formForBoxes->Boxes().Show(tarvelin::kPositionNotRead, tarvelin::kAppTitle, tarvelin::MessageIcon::kNone);
      }
      return position;
    };
  }
  tarvelin::Form1 form(std::move(deps));
  formForBoxes = &form;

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
  // One plain box at start where part of the input side is missing.
  std::string notice;
  if (wayland) {
    notice = tarvelin::MissingInputNotice(wayland->Choice(), wayland->Offer());
  } else if (Set("WAYLAND_DISPLAY")) {
    notice = std::string(tarvelin::kXWaylandNotice);
  }
  if (!notice.empty()) form.Boxes().Show(notice, tarvelin::kAppTitle, tarvelin::MessageIcon::kNone);
  if (tarvelin::EventLoopsEnded()) return 0;
  return app.exec();
}
