/*
 * Tests SysTrayModel, the tray logic apart from any window system: it works through a SysTrayPort
 * that installs and restores a window procedure, sends add, modify and delete records to the shell
 * and reports property changes. A recording port turns each call into a log line, so each case
 * compares the whole sequence of calls. The helpers that map mouse messages to tray events and fit
 * a tooltip into 63 bytes follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tray/sys_tray_events.h"
#include "tray/sys_tray_model.h"

namespace tarvelin {
namespace {

// Writes every call as one line, so a case reads as the conversation with
// the window and the shell.
class RecordingPort : public SysTrayPort {
 public:
  std::vector<std::string> log;
  void InstallTrayProcedure() override { log.push_back("install"); }
  void RestoreProcedure() override { log.push_back("restore"); }
  void SendToShell(const TrayRecord& r) override {
    // The names are indexed by the record's message value, so they must stay in the order of those
    // values.
    static const char* const kNames[] = {"add", "modify", "delete"};
    std::string line = std::string(kNames[static_cast<int>(r.message)]) + " flags=" + std::to_string(r.flags);
    if (r.flags & kNifIcon) line += " icon=" + std::to_string(r.icon);
    if (r.flags & kNifTip) line += " tip=\"" + r.tip + "\"";
    log.push_back(line);
  }
  void ReportChange(std::string_view property) override { log.push_back("changed " + std::string(property)); }
};

constexpr TrayPicture kIcon7{PictureKind::kIcon, 7};
constexpr TrayPicture kIcon9{PictureKind::kIcon, 9};

struct ModelCase {
  const char* name;
  std::function<void(SysTrayModel&)> run;
  std::vector<std::string> expected;
};

TEST(SysTrayModel, CasesAsSeenByTheShellAndTheHost) {
  // In the expected flags an add with neither tip nor icon carries 1, with a tip 5, with an icon 3
  // and with both 7; a modify carries 4 for a tip and 2 for an icon, and a delete 0.
  const ModelCase cases[] = {
      {"in twice adds once and reports once",
       [](SysTrayModel& m) {
         m.SetInTray(true);
         m.SetInTray(true);
       },
       {"install", "add flags=1", "changed InTray"}},
      {"out when never added: unchanged, so nothing at all", [](SysTrayModel& m) { m.SetInTray(false); }, {}},
      {"tip and icon out of the tray are stored and used by the next add",
       [](SysTrayModel& m) {
         m.SetTrayTip("Tarvelin");
         m.SetTrayIcon(kIcon7);
         m.SetInTray(true);
       },
       {"changed TrayTip", "changed TrayIcon", "install", "add flags=7 icon=7 tip=\"Tarvelin\"", "changed InTray"}},
      {"in the tray, changes go to the shell before the report",
       [](SysTrayModel& m) {
         m.SetInTray(true);
         m.SetTrayTip("a");
         // An empty tip is still sent and reported.
         m.SetTrayTip("");
         m.SetTrayIcon(kIcon9);
       },
       {"install", "add flags=1", "changed InTray", "modify flags=4 tip=\"a\"", "changed TrayTip",
        "modify flags=4 tip=\"\"", "changed TrayTip", "modify flags=2 icon=9", "changed TrayIcon"}},
      {"a picture that is not an icon changes nothing",
       [](SysTrayModel& m) {
         m.SetTrayIcon(kIcon7);
         m.SetInTray(true);
         // A bitmap, no picture and an icon numbered 0 are each ignored without a report.
         m.SetTrayIcon({PictureKind::kBitmap, 5});
         m.SetTrayIcon({PictureKind::kNone, 0});
         m.SetTrayIcon({PictureKind::kIcon, 0});
         m.OnTaskbarCreated();  // shows the stored icon is still 7
       },
       {"changed TrayIcon", "install", "add flags=3 icon=7", "changed InTray", "add flags=3 icon=7"}},
      {"out of the tray removes, then restores the procedure",
       [](SysTrayModel& m) {
         m.SetTrayTip("t");
         m.SetInTray(true);
         // Leaving the tray deletes the icon before restoring the procedure, then reports.
         m.SetInTray(false);
         m.SetTrayTip("u");  // out again: only stored
         m.SetInTray(true);
       },
       {"changed TrayTip", "install", "add flags=5 tip=\"t\"", "changed InTray", "delete flags=0", "restore",
        "changed InTray", "changed TrayTip", "install", "add flags=5 tip=\"u\"", "changed InTray"}},
      {"a new taskbar gets the icon again, only while it is added",
       [](SysTrayModel& m) {
         // Before any add a new taskbar gets nothing; after one, the icon is added again with no
         // install and no report.
         m.OnTaskbarCreated();
         m.SetTrayTip("t");
         m.SetInTray(true);
         m.OnTaskbarCreated();
       },
       {"changed TrayTip", "install", "add flags=5 tip=\"t\"", "changed InTray", "add flags=5 tip=\"t\""}},
      {"terminating in the tray removes the icon; out of it does nothing",
       [](SysTrayModel& m) {
         // Out of the tray Terminate does nothing; in it, it removes the icon as leaving does, and
         // the next call finds nothing to remove.
         m.Terminate();
         m.SetInTray(true);
         m.Terminate();
         m.Terminate();
       },
       {"install", "add flags=1", "changed InTray", "delete flags=0", "restore", "changed InTray"}},
  };
  for (const auto& c : cases) {
    RecordingPort port;
    SysTrayModel model(port);
    c.run(model);
    EXPECT_EQ(port.log, c.expected) << c.name;
  }
}

TEST(SysTrayModel, PropertiesReadBackWhatWasStored) {
  RecordingPort port;
  SysTrayModel model(port);
  EXPECT_FALSE(model.InTray());
  EXPECT_EQ(model.TrayTip(), "");
  EXPECT_EQ(model.TrayIcon(), TrayPicture{});
  model.SetTrayIcon(kIcon7);
  model.SetTrayIcon({PictureKind::kBitmap, 5});
  model.SetTrayTip("x");
  model.SetInTray(true);
  EXPECT_TRUE(model.InTray() && model.Added());
  // The bitmap was ignored, so the icon read back is still 7.
  EXPECT_EQ(model.TrayIcon(), kIcon7);
  EXPECT_EQ(model.TrayTip(), "x");
  model.SetInTray(false);
  EXPECT_FALSE(model.InTray() || model.Added());
}

TEST(TrayMouseFor, MapsTheMouseMessagesOfBothButtonsOnly) {
  const struct {
    std::intptr_t lParam;
    TrayMouseEvent event;
    std::int16_t button;
  } cases[] = {
      {0x200, TrayMouseEvent::kMouseMove, 0},     {0x201, TrayMouseEvent::kMouseDown, 1},
      {0x202, TrayMouseEvent::kMouseUp, 1},       {0x203, TrayMouseEvent::kMouseDblClick, 1},
      {0x204, TrayMouseEvent::kMouseDown, 2},     {0x205, TrayMouseEvent::kMouseUp, 2},
      {0x206, TrayMouseEvent::kMouseDblClick, 2}, {0x207, TrayMouseEvent::kNone, 0},  // middle button down
      {0x208, TrayMouseEvent::kNone, 0},          {0x209, TrayMouseEvent::kNone, 0},
      {0x1FF, TrayMouseEvent::kNone, 0},          {0, TrayMouseEvent::kNone, 0},
      {0x400 + 0x202, TrayMouseEvent::kNone, 0},  {0x10202, TrayMouseEvent::kNone, 0},  // not just the low bits
  };
  for (const auto& c : cases) {
    // The whole value is compared, so a known message with higher bits set maps to no event, as do
    // middle-button and other messages.
    const TrayMouse m = TrayMouseFor(c.lParam);
    EXPECT_EQ(m.event, c.event) << std::hex << c.lParam;
    EXPECT_EQ(m.button, c.button) << std::hex << c.lParam;
  }
}

TEST(FitTip, KeepsAtMost63BytesAndNeverHalfACharacter) {
  // The predicate marks bytes 0x81 to 0x9F as lead bytes of two-byte characters.
  const auto dbcs = [](unsigned char c) { return c >= 0x81 && c <= 0x9F; };
  const std::string seventy(70, 'x');
  EXPECT_EQ(FitTip(seventy), std::string(63, 'x'));
  EXPECT_EQ(FitTip(std::string(63, 'y')), std::string(63, 'y'));
  EXPECT_EQ(FitTip(""), "");
  // The tip ends at an embedded null byte.
  EXPECT_EQ(FitTip(std::string("ab\0cd", 5)), "ab");
  // 62 single bytes then a double-byte character: it does not fit whole.
  const std::string split = std::string(62, 'a') + "\x82\xA0" + "b";
  // With the predicate, the lead byte at position 62 would need a 64th byte, so the pair is
  // dropped; with 61 letters the pair ends exactly at 63 and fits.
  EXPECT_EQ(FitTip(split, dbcs), std::string(62, 'a'));
  EXPECT_EQ(FitTip(split), std::string(62, 'a') + "\x82");  // single-byte code page: a byte is a character
  const std::string pairs = std::string(61, 'a') + "\x82\xA0" + "b";
  EXPECT_EQ(FitTip(pairs, dbcs), std::string(61, 'a') + "\x82\xA0");
}

}  // namespace
}  // namespace tarvelin
