#include "splash/splash_qt.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <fstream>

#include "fake_settings_store.h"
#include "qt_test_support.h"

namespace tarvelin {
namespace {

std::string Make(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name).toStdString(); }

TEST(SplashQt, FindsTheFirstOrdinaryFileAndPassesOverHiddenOnesAndFolders) {
  QTemporaryDir dir;
  EXPECT_EQ(FindSplashPicture(Make(dir, QStringLiteral("Splash"))), "");
  QDir(dir.path()).mkpath(QStringLiteral("Splash/sub"));
  EXPECT_EQ(FindSplashPicture(Make(dir, QStringLiteral("Splash"))), "");
  std::ofstream(Make(dir, QStringLiteral("Splash/.hidden.png"))) << "x";
  EXPECT_EQ(FindSplashPicture(Make(dir, QStringLiteral("Splash"))), "");
  std::ofstream(Make(dir, QStringLiteral("Splash/picture.png"))) << "x";
  EXPECT_EQ(FindSplashPicture(Make(dir, QStringLiteral("Splash"))), Make(dir, QStringLiteral("Splash/picture.png")));
  EXPECT_EQ(FindSplashPicture(""), "");
}

TEST(SplashQt, ShowsThePictureForFourSecondsUnlessTurnedOffAndTheBoxStoresTheChoice) {
  TestApp();
  QTemporaryDir program, data;
  QDir(data.path()).mkpath(QStringLiteral("Splash"));
  // 4000 x 3000 twips at 96 dots per inch.
  QImage picture(267, 200, QImage::Format_RGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(data.filePath(QStringLiteral("Splash/splash.png"))));

  struct Case {
    std::string showAgain;  // "" for none stored
    bool shown;
  } const cases[] = {{"", true}, {"0", true}, {"1", false}, {"2", false}, {"abc", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.showAgain);
    FakeSettingsStore settings;
    if (!c.showAgain.empty()) settings.values["ShowAgain"] = c.showAgain;
    std::vector<double> waits;
    bool visibleDuringWait = false;
    Splash* splashPtr = nullptr;
    Splash splash(settings, [&](double seconds) {
      waits.push_back(seconds);
      visibleDuringWait = splashPtr->isVisible() && splashPtr->HasPicture();
      splashPtr->Check1()->click();  // ticked: stores "1"
      splashPtr->Check1()->click();  // cleared again: stores "0"
    });
    splashPtr = &splash;
    // The program folder has no Splash folder: the data folder's is used.
    splash.ShowFrom({program.path().toStdString(), data.path().toStdString()});
    EXPECT_EQ(waits, c.shown ? std::vector<double>{4.0} : std::vector<double>{});
    EXPECT_EQ(visibleDuringWait, c.shown);
    EXPECT_FALSE(splash.isVisible());
    if (c.shown) {
      EXPECT_EQ(splash.Layout().windowWidth, 4005);
      EXPECT_EQ(splash.Layout().windowHeight, 3300);
      EXPECT_EQ(splash.Layout().check.top, 2905);
      EXPECT_EQ(splash.windowTitle().toStdString(), "Tarvelin");
      EXPECT_EQ(settings.writes,
                (std::vector<std::pair<std::string, std::string>>{{"ShowAgain", "1"}, {"ShowAgain", "0"}}));
    }
  }
}

}  // namespace
}  // namespace tarvelin
