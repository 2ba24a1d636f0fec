#include "linux/qsettings_store.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "qt_test_support.h"
#include "actions/settings_codec.h"

namespace tarvelin {
namespace {

TEST(QSettingsStoreTest, KeepsEveryTextExactlyAndGivesDefaultsForMissingOnes) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  const std::string actions = EncodeActions({{" 1 ", "2", "0,5", "Café"}, {"", "=", "#;x", "@Invalid()"}});
  const std::string texts[] = {"", " 2 ", "a,b", "\"quoted\"", "[General]", "line\nbreak", actions};
  for (const std::string& text : texts) {
    QSettingsStore(file).WriteSetting("Wait", text);
    EXPECT_EQ(QSettingsStore(file).ReadSetting("Wait", "2"), text);
  }
  QSettingsStore store(file);
  EXPECT_EQ(store.ReadSetting("ShowAgain", "0"), "0");
  // A second store (another copy of the program) sees a write at once.
  QSettingsStore other(file);
  other.WriteSetting("ShowAgain", "1");
  EXPECT_EQ(store.ReadSetting("ShowAgain", "0"), "1");
}

TEST(QSettingsStoreTest, ADamagedOrUnreadableFileGivesTheDefaults) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  {
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\xFF\xFE\x00garbage[[[\n=Wait\nActions=a,b,c\n", 33);
  }
  QSettingsStore store(file);
  EXPECT_EQ(store.ReadSetting("Wait", "2"), "2");
  EXPECT_EQ(store.ReadSetting("Actions", ""), "");  // a list, not a text: as good as missing
  EXPECT_EQ(QSettingsStore(dir.filePath(QStringLiteral("none/Tarvelin.conf"))).ReadSetting("Wait", "2"), "2");
}

TEST(QSettingsStoreTest, LivesInTheUsersConfigurationFolder) {
  TestApp();
  QTemporaryDir dir;
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  QSettingsStore store;
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(store.FileName(), dir.filePath(QStringLiteral("Brennick/Tarvelin.conf")));
}

}  // namespace
}  // namespace tarvelin
