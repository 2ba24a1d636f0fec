/*
 * Shows the start-up splash with Qt. ShowFrom reads the ShowAgain setting, takes the first
 * ordinary, non-hidden file in the first folder whose Splash subfolder has one, decodes it, and
 * builds the twip layout from its size at 15 twips per pixel. It then centres and shows the
 * window, runs the wait callback for kSplashSeconds, and on leaving hides the window and drops the
 * picture. The check box writes "1" or "0" back to the same setting. Px turns twips into pixels at
 * the widget's logical DPI, and both LayOut and paintEvent use it.
 */
#include "splash/splash_qt.h"

#include <dirent.h>
#include <sys/stat.h>
#include <QFont>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include "base/message_box.h"

namespace tarvelin {
namespace {

constexpr double kCheck1FontPoints = 9.0;

// Like stat, this follows links, and a path that stat cannot read counts as no ordinary file.
bool IsOrdinaryFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string FindSplashPicture(const std::string& folder) {
  if (folder.empty()) return {};
  DIR* dir = opendir(folder.c_str());
  if (!dir) return {};
  std::string found;
  // Entries come in the file system's order. The first one that passes ends the scan, so the
  // picture shown is not chosen by name.
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // A leading dot is what hides a file here ("." and ".." too).
    if (name.empty() || name[0] == '.') continue;
    if (IsOrdinaryFile(folder + "/" + name)) {
      found = folder + "/" + name;
      break;
    }
  }
  closedir(dir);
  return found;
}

Splash::Splash(SettingsStore& settings, SplashWait wait, NumberFormat format)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      settings_(settings),
      wait_(std::move(wait)),
      format_(std::move(format)),
      check1_(new QCheckBox(QString::fromUtf8(kSplashCheckCaption.data(), kSplashCheckCaption.size()), this)) {
  // The window is shown without taking the focus from the active window.
  setAttribute(Qt::WA_ShowWithoutActivating);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);
  // With its own background filled, the check box paints the white it inherits from this widget's
  // palette.
  check1_->setAutoFillBackground(true);
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(kCheck1FontPoints);
  font.setBold(true);
  check1_->setFont(font);
  // clicked fires on the user's clicks, not on setChecked, so only the user's choice is stored.
  QObject::connect(check1_, &QCheckBox::clicked,
                   [this](bool checked) { settings_.WriteSetting(kSettingShowAgain, ShowAgainText(checked)); });
}

// There are 1440 twips to an inch. At 96 DPI, 300 twips gives 300*96/1440 = 20 pixels; the integer
// division truncates.
int Splash::Px(int twips) const { return twips * logicalDpiX() / 1440; }

void Splash::ShowFrom(const std::vector<std::string>& folders) {
  if (!SplashWanted(settings_.ReadSetting(kSettingShowAgain, kShowAgainDefault), format_)) return;
  std::string path;
  for (const std::string& folder : folders) {
    // Empty entries are skipped, so that "/Splash" at the file system root is never searched.
    if (folder.empty()) continue;
    path = FindSplashPicture(folder + "/Splash");
    if (!path.empty()) break;
  }
  if (path.empty()) return;
  // A file that no decoder reads is passed over as quietly as a missing one.
  QImageReader reader(QString::fromStdString(path));
  QImage picture = reader.read();
  if (picture.isNull() || picture.width() * kTwipsPerPixelAt96Dpi > 0x3fffffff ||
      picture.height() * kTwipsPerPixelAt96Dpi > 0x3fffffff)
    return;
  picture_ = std::move(picture);
  setWindowTitle(QString::fromUtf8(kAppTitle.data(), kAppTitle.size()));
  // For example, a 400x300 picture gives 6000x4500 twips, and the window becomes 6000x4800 with
  // the strip below the picture.
  layout_ = LayOutSplash(picture_.width() * kTwipsPerPixelAt96Dpi, picture_.height() * kTwipsPerPixelAt96Dpi);
  LayOut();
  // Centred while still hidden, so it never appears at the corner first.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  show();
  raise();

  // The guard runs on a normal return and also when wait_ throws, so in both cases the window is
  // hidden and the picture released.
  struct HideOnExit {
    Splash& splash;
    ~HideOnExit() {
      splash.hide();
      splash.picture_ = QImage();
    }
  } hideOnExit{*this};
  // Without a wait callback, the guard hides the window as soon as it is shown.
  if (wait_) wait_(kSplashSeconds);
}

void Splash::LayOut() {
  setFixedSize(Px(layout_.windowWidth), Px(layout_.windowHeight));
  check1_->setGeometry(Px(layout_.check.left), Px(layout_.check.top), Px(layout_.check.width),
                       Px(layout_.check.height));
  update();
}

void Splash::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Bottom to top: the four lines, then the picture over them.
  painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
  // The lines are drawn first, so the picture covers them where they cross it. They stay visible
  // mainly in the strip below the picture, for example the bottom line at h - 10 twips.
  for (const TwipLine& line : layout_.lines) painter.drawLine(Px(line.x1), Px(line.y1), Px(line.x2), Px(line.y2));
  // Between showings picture_ is null, and only the lines are painted.
  if (!picture_.isNull()) {
    painter.drawImage(
        QRect(0, 0, Px(picture_.width() * kTwipsPerPixelAt96Dpi), Px(picture_.height() * kTwipsPerPixelAt96Dpi)),
        picture_);
  }
}

}  // namespace tarvelin
