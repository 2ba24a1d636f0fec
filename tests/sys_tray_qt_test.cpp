/*
 * Tests cSysTray, the Qt tray class, which holds a shell icon only while in the tray and reports
 * property changes and mouse buttons through the handlers set on Events(), plus the Linux message
 * box text conversion.
 */
#include "tray/sys_tray_qt.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPixmap>
#include <string>
#include <vector>

#include "linux/message_boxes.h"
#include "qt_test_support.h"

namespace tarvelin {
namespace {

QIcon SomeIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::red);
  return QIcon(pixmap);
}

TEST(SysTrayQt, GoesInAndOutOfTheTrayOnceWithTheTipAndIconItHolds) {
  TestApp();
  cSysTray tray;
  std::vector<std::string> changes;
  tray.Events().Changed = [&](std::string_view property) { changes.emplace_back(property); };
  tray.SetTrayTip("Tarvelin");
  // An empty icon is dropped without a change report, so the expected list holds a single
  // TrayIcon.
  tray.SetTrayIcon(QIcon());  // no picture: ignored without a word
  tray.SetTrayIcon(SomeIcon());
  EXPECT_EQ(tray.ShellIcon(), nullptr);
  tray.SetInTray(true);
  // Asking for the state it already has changes and reports nothing.
  tray.SetInTray(true);
  ASSERT_NE(tray.ShellIcon(), nullptr);
  EXPECT_EQ(tray.ShellIcon()->toolTip().toStdString(), "Tarvelin");
  EXPECT_FALSE(tray.ShellIcon()->icon().isNull());
  tray.SetTrayTip(std::string(70, 'x'));
  EXPECT_EQ(tray.ShellIcon()->toolTip().toStdString(), std::string(63, 'x'));
  tray.SetInTray(false);
  EXPECT_EQ(tray.ShellIcon(), nullptr);
  tray.SetInTray(false);
  EXPECT_EQ(changes, (std::vector<std::string>{"TrayTip", "TrayIcon", "InTray", "TrayTip", "InTray"}));
  // 62 letters and two two-byte characters make 64 characters, so the last character is dropped
  // whole rather than cut between its bytes.
  EXPECT_EQ(FitTipCharacters(std::string(62, 'a') + "\xC3\xA9\xC3\xA9"), std::string(62, 'a') + "\xC3\xA9");
}

TEST(SysTrayQt, ReportsTheIconsButtonsAsMouseEvents) {
  TestApp();
  cSysTray tray;
  std::vector<std::string> events;
  tray.Events().MouseDown = [&](std::int16_t b, std::int32_t id) {
    events.push_back("down " + std::to_string(b) + " " + std::to_string(id));
  };
  tray.Events().MouseUp = [&](std::int16_t b, std::int32_t id) {
    events.push_back("up " + std::to_string(b) + " " + std::to_string(id));
  };
  // The left button arrives as button 1 and the right as 2, each with id 0.
  tray.RaiseMouseEvent({TrayMouseEvent::kMouseDown, kLeftButton});
  tray.RaiseMouseEvent({TrayMouseEvent::kMouseUp, kRightButton});
  tray.RaiseMouseEvent({TrayMouseEvent::kMouseMove, 0});  // no handler: nothing
  tray.RaiseMouseEvent({TrayMouseEvent::kNone, 0});
  EXPECT_EQ(events, (std::vector<std::string>{"down 1 0", "up 2 0"}));
}

TEST(MessageBoxesLinux, ShowLineBreaksAsQtDoes) {
  // A lone carriage return and a CR LF pair each become one line feed.
  EXPECT_EQ(MessageBoxText("a\r\rb\r\nc\nd").toStdString(), "a\n\nb\nc\nd");
  EXPECT_EQ(MessageBoxText("Caf\xC3\xA9").toStdString(), "Caf\xC3\xA9");
}

}  // namespace
}  // namespace tarvelin
