/*
 * Checks QSettingsStore, the Linux settings store kept in a Qt settings file. Tests cover exact
 * round trips of text, fallback to defaults for missing, damaged or unreadable files, replacement
 * of the whole file on write, a failed write that is retried, byte-for-byte agreement with the
 * file QSettings writes, and where the file lives. Each test first makes sure the one QApplication
 * exists through TestApp. Each test works in its own QTemporaryDir, so no state crosses between
 * tests.
 */
#include "linux/qsettings_store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "actions/settings_codec.h"
#include "qt_test_support.h"

namespace tarvelin {
namespace {

TEST(QSettingsStoreTest, KeepsEveryTextExactlyAndGivesDefaultsForMissingOnes) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  // Action fields that hold spaces, commas, '=', '#', ';' and '@' prefixes, so the encoded list is
  // itself a hard text to store.
  const std::string actions = EncodeActions({{" 1 ", "2", "0,5", "Café"}, {"", "=", "#;x", "@Invalid()"}});
  // Each text uses characters that mean something in the file format or to Qt's value prefixes, or
  // control characters, or non-BMP characters. "\x01" and "a2" are split into two literals because
  // otherwise the hex escape would take in "a2".
  const std::string texts[] = {"",
                               " 2 ",
                               "a,b",
                               "\"quoted\"",
                               "[General]",
                               "line\nbreak",
                               "@ByteArray(x)",
                               "@@",
                               "tab\tthen\x01"
                               "a2",
                               "back\\slash",
                               "ü€𝄞",
                               actions};
  for (const std::string& text : texts) {
    // A fresh store writes each text and another fresh store reads it, so the value has to survive
    // a trip through the file.
    QSettingsStore(file).WriteSetting("Wait", text);
    EXPECT_EQ(QSettingsStore(file).ReadSetting("Wait", "2"), text);
  }
  QSettingsStore store(file);
  EXPECT_EQ(store.ReadSetting("ShowAgain", "0"), "0");
  // A second store (another copy of the program) sees a write at once.
  QSettingsStore other(file);
  other.WriteSetting("ShowAgain", "1");
  // store reads the value that other wrote, without being reopened.
  EXPECT_EQ(store.ReadSetting("ShowAgain", "0"), "1");
}

TEST(QSettingsStoreTest, ADamagedOrUnreadableFileGivesTheDefaults) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  {
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The length is given explicitly, so every byte of the literal is written.
    damaged.write("\xFF\xFE\x00garbage[[[\n=Wait\nActions=a,b,c\n", 33);
  }
  QSettingsStore store(file);
  EXPECT_EQ(store.ReadSetting("Wait", "2"), "2");
  EXPECT_EQ(store.ReadSetting("Actions", ""), "");  // a list, not a text: as good as missing
  // The file's folder does not exist, so nothing can be read.
  EXPECT_EQ(QSettingsStore(dir.filePath(QStringLiteral("none/Tarvelin.conf"))).ReadSetting("Wait", "2"), "2");
}

ino_t InodeOf(const QString& file) {
  struct stat info {};
  // Returns 0 when stat fails, which no existing file can match.
  return ::stat(file.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

QByteArray Bytes(const QString& file) {
  QFile in(file);
  // Returns an empty array if the file cannot be opened.
  return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

TEST(QSettingsStoreTest, AWriteReplacesTheFileWholeOrNotAtAll) {
  TestApp();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("Tarvelin.conf"));
  QSettingsStore store(file);
  store.WriteSetting("Actions", EncodeActions({{"1", "2", "3", "No Action"}}));
  const ino_t first = InodeOf(file);
  store.WriteSetting("Actions", EncodeActions({{"4", "5", "6", "No Action"}}));
  // Renamed over the old file, not rewritten in it: a reader (or a crash)
  // sees the old file or the new one.
  EXPECT_NE(InodeOf(file), first);
  // Only the settings file remains, so no temporary file is left behind by the replacement.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tarvelin.conf")});

  // A disk that takes no more (a file size limit stands in for a full one),
  // in a child so that the limit stays there.
  const QByteArray before = Bytes(file);
  // 2000 actions encode to well over 4096 bytes, so this write must run into the file size limit
  // set below.
  const std::string big = EncodeActions(std::vector<Action>(2000, {"100", "200", "2", "Single Click"}));
  // The limit is set in a child process, so it never affects the test process. The exit status
  // carries the result back.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
    // killing the child.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rlimit tight = limit;
    tight.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &tight);
    QSettingsStore full(file);
    full.WriteSetting("Actions", big);
    // Exit 1 if the file's bytes changed after the failed write.
    if (Bytes(file) != before) _exit(1);  // half a file, or none
    setrlimit(RLIMIT_FSIZE, &limit);
    // The next write takes the one that failed with it.
    full.WriteSetting("Wait", "5");
    _exit(QSettingsStore(file).ReadSetting("Actions", "") == big ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // Exit 0 means both checks passed.
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the failed write changed the file; 2: it was not retried";
}

TEST(QSettingsStoreTest, TheFileIsTheOneQtWritesAndHandEditsBeyondItAreKept) {
  TestApp();
  QTemporaryDir dir;
  const QString ours = dir.filePath(QStringLiteral("ours.conf"));
  const QString qts = dir.filePath(QStringLiteral("qts.conf"));
  const std::pair<const char*, std::string> values[] = {
      {"Actions", EncodeActions({{"100", "200", "2", "Single Click"}, {"1", "2", "0.5", "Café ü"}})},
      {"Wait", "2"},
      {"ShowAgain", "1"}};
  {
    QSettingsStore store(ours);
    // QSettings writes the same values in the same order to a second file. The scope ends before
    // the comparison, so both files are flushed.
    QSettings qt(qts, QSettings::NativeFormat);
    for (const auto& [name, text] : values) {
      store.WriteSetting(name, text);
      qt.setValue(QString::fromLatin1(name), QString::fromStdString(text));
    }
  }
  EXPECT_EQ(Bytes(ours), Bytes(qts));

  // A section and a list added by hand: written by Qt, and kept.
  {
    QFile edited(ours);
    ASSERT_TRUE(edited.open(QIODevice::Append));
    // "a, b" is a list to QSettings, which the store never writes itself.
    edited.write("\n[Extra]\nnames=a, b\n");
  }
  QSettingsStore(ours).WriteSetting("Wait", "3");
  QSettings check(ours, QSettings::NativeFormat);
  EXPECT_EQ(check.value(QStringLiteral("Wait")).toString(), QStringLiteral("3"));
  // The hand-added section survives the store's write and still reads as a two-item list.
  EXPECT_EQ(check.value(QStringLiteral("Extra/names")).toStringList(),
            (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
  EXPECT_EQ(QSettingsStore(ours).ReadSetting("Actions", ""), values[0].second);
}

TEST(QSettingsStoreTest, LivesInTheUsersConfigurationFolder) {
  TestApp();
  QTemporaryDir dir;
  // The variable is set only while the store is constructed, so the store fixes its file path when
  // it is built.
  qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
  QSettingsStore store;
  qunsetenv("XDG_CONFIG_HOME");
  // The file sits under an organisation folder inside the configuration folder.
  EXPECT_EQ(store.FileName(), dir.filePath(QStringLiteral("Brennick/Tarvelin.conf")));
}

}  // namespace
}  // namespace tarvelin
