/*
 * Checks how the Linux edition picks its click, capture and stop-key backends from what the
 * compositor offers. It also checks the notices shown when some of these are missing or when
 * remote-desktop consent does not succeed, and the command-line parsing. ChooseBackends maps a
 * CompositorOffer to a BackendChoice. MissingInputNotice and ConsentNotice turn a choice or a
 * consent result into the text shown to the user, and an empty string means nothing is shown.
 */
#include "linux/backend_choice.h"

#include <gtest/gtest.h>

#include "linux/command_line.h"
#include "playback/remote_desktop_portal_qt.h"

namespace tarvelin {
namespace {

// The cases fix these preferences. A compositor's own protocols win over the portal, and the
// wlroots pointer wins over KWin's fake input. The portal's shortcuts win over GNOME's media keys.
// Each missing piece becomes kNone on its own without changing the others. With kwin but no
// fakeInput, clicking is kNone, and with no layerShell, capture is kNone even when both pointers
// are offered. An empty offer gives a default-built BackendChoice.
TEST(BackendChoiceTest, TakesWhatTheCompositorOffersInOrder) {
  struct Case {
    const char* desktop;
    CompositorOffer offer;
    BackendChoice choice;
  } cases[] = {
      {"sway",
       {.virtualPointer = true, .layerShell = true, .swayIpc = true},
       {ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kSwayIpc}},
      {"KWin",
       {.fakeInput = true, .layerShell = true, .kGlobalAccel = true, .kwin = true},
       {ClickBackend::kKwin, CaptureBackend::kLayerShell, StopKeyBackend::kKGlobalAccel}},
      {"KWin, started without its desktop entry",
       {.layerShell = true, .kGlobalAccel = true, .kwin = true},
       {ClickBackend::kNone, CaptureBackend::kLayerShell, StopKeyBackend::kKGlobalAccel}},
      {"a wlroots compositor without sway's IPC",
       {.virtualPointer = true, .layerShell = true},
       {ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kNone}},
      {"both pointers offered: the wlroots one",
       {.virtualPointer = true, .fakeInput = true, .swayIpc = true, .kGlobalAccel = true},
       {ClickBackend::kWlroots, CaptureBackend::kNone, StopKeyBackend::kSwayIpc}},
      {"GNOME",
       {.remoteDesktopPortal = true, .gnomeMediaKeys = true},
       {ClickBackend::kPortal, CaptureBackend::kPortalNudge, StopKeyBackend::kGnomeShortcut}},
      {"GNOME 48: the portal's shortcuts before GNOME's custom ones",
       {.remoteDesktopPortal = true, .gnomeMediaKeys = true, .shortcutsPortal = true},
       {ClickBackend::kPortal, CaptureBackend::kPortalNudge, StopKeyBackend::kPortalShortcuts}},
      {"GNOME without its media-keys daemon",
       {.remoteDesktopPortal = true},
       {ClickBackend::kPortal, CaptureBackend::kPortalNudge, StopKeyBackend::kNone}},
      {"a compositor's own protocols before the portal",
       {.virtualPointer = true,
        .layerShell = true,
        .swayIpc = true,
        .remoteDesktopPortal = true,
        .gnomeMediaKeys = true},
       {ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kSwayIpc}},
      {"an unknown compositor", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseBackends(c.offer), c.choice) << c.desktop;
}

// A full choice gives an empty notice. An empty choice names all three missing inputs, says what
// still works, and lists the sessions where everything works. The GNOME portal choice together
// with its offer also gives no notice.
TEST(BackendChoiceTest, SaysOnceWhatWillNotWorkAndWhatDoes) {
  EXPECT_EQ(MissingInputNotice({ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kSwayIpc}, {}),
            "");

  const std::string none = MissingInputNotice({}, {});
  EXPECT_EQ(none,
            "This Wayland desktop does not let Tarvelin move the pointer and click in other programs, read the "
            "pointer's position when you press F6, or see Ctrl + Alt + S typed into other programs.\n\nWhat works: "
            "making, saving and loading lists; \"tarvelin --stop\" from a shell or a desktop shortcut stops a run. "
            "Everything works in an X11 session, on sway, on KDE Plasma and on GNOME.");
  EXPECT_EQ(MissingInputNotice({ClickBackend::kPortal, CaptureBackend::kPortalNudge, StopKeyBackend::kGnomeShortcut},
                               {.remoteDesktopPortal = true, .gnomeMediaKeys = true}),
            "");

  // KWin without fakeInput: the notice names only clicking, points to the desktop entry and says
  // the stop command stops a run as the key does. It says nothing of F6, because capture works.
  const std::string kwinWithoutEntry = MissingInputNotice(
      {ClickBackend::kNone, CaptureBackend::kLayerShell, StopKeyBackend::kKGlobalAccel}, {.kwin = true});
  EXPECT_NE(kwinWithoutEntry.find("does not let Tarvelin move the pointer and click in other programs."),
            std::string::npos);
  EXPECT_NE(kwinWithoutEntry.find("desktop entry"), std::string::npos);
  EXPECT_NE(kwinWithoutEntry.find("stops a run, as Ctrl + Alt + S does."), std::string::npos);
  EXPECT_EQ(kwinWithoutEntry.find("F6"), std::string::npos);

  // With no stop key on a wlroots compositor, the notice says runs still work and has no labwc
  // text. The next case gets that text by setting labwc in the offer: a keybinding for the stop
  // command and the reconfigure command.
  const std::string noKey =
      MissingInputNotice({ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kNone}, {});
  EXPECT_NE(noKey.find("does not let Tarvelin see Ctrl + Alt + S typed into other programs."), std::string::npos);
  EXPECT_NE(noKey.find("lists, and runs;"), std::string::npos);
  EXPECT_EQ(noKey.find("labwc"), std::string::npos);

  // labwc: clicks and F6, no key; the box shows the binding that runs the
  // stop command.
  const std::string labwc =
      MissingInputNotice({ClickBackend::kWlroots, CaptureBackend::kLayerShell, StopKeyBackend::kNone}, {.labwc = true});
  EXPECT_NE(labwc.find("does not let Tarvelin see Ctrl + Alt + S typed into other programs."), std::string::npos);
  EXPECT_NE(labwc.find("<keybind key=\"C-A-s\"><action name=\"Execute\" command=\"tarvelin --stop\"/></keybind>"),
            std::string::npos);
  EXPECT_NE(labwc.find("\"labwc --reconfigure\""), std::string::npos);
  EXPECT_NE(labwc.find("lists, and runs;"), std::string::npos);
}

// kGranted and kBusy give no notice. Every other result says what went wrong and that nothing was
// clicked or read. The remembers flag switches the window's wording to title case and picks the
// instructions that include the remember-selection option.
TEST(BackendChoiceTest, SaysWhatBecameOfTheConsentAndHowToGiveIt) {
  struct Case {
    PortalConsent consent;
    bool remembers;
    const char* says;  // empty: nothing to say
  } cases[] = {
      {PortalConsent::kGranted, false, ""},
      {PortalConsent::kBusy, true, ""},
      {PortalConsent::kRefused, false, "the \"Remote desktop\" request was cancelled."},
      {PortalConsent::kNoPointer, false, "\"Allow remote interaction\" was left off in the \"Remote desktop\" window."},
      {PortalConsent::kFailed, false, "remote desktop service did not answer"},
      {PortalConsent::kRefused, true, "the \"Remote Desktop\" request was cancelled."},
      {PortalConsent::kNoPointer, true, "\"Allow Remote Interaction\" was left off in the \"Remote Desktop\" window."},
      {PortalConsent::kFailed, true, "remote desktop service did not answer"},
  };
  for (const Case& c : cases) {
    const std::string notice = ConsentNotice(c.consent, c.remembers);
    // An empty expectation means the notice itself must be empty.
    if (*c.says == '\0') {
      EXPECT_EQ(notice, "") << static_cast<int>(c.consent);
      continue;
    }
    EXPECT_NE(notice.find(c.says), std::string::npos) << notice;
    EXPECT_NE(notice.find("Nothing was clicked and no position was read."), std::string::npos) << notice;
    // The how-to text must appear exactly when the result is not kFailed, in the wording that
    // matches remembers.
    const bool canAllow = c.consent != PortalConsent::kFailed;
    const char* howTo = c.remembers ? "switch on \"Allow Remote Interaction\", leave \"Remember This Selection\" "
                                      "ticked and choose \"Share\". GNOME then remembers the answer"
                                    : "switch on \"Allow remote interaction\" and choose \"Share\". GNOME asks once "
                                      "each time Tarvelin starts.";
    EXPECT_EQ(notice.find(howTo) != std::string::npos, canAllow) << notice;
  }
}

// ParseCommandLine skips argv[0] and passes over Qt's options such as -platform or -style. Given
// both --stop and --help, it yields kStop. A lone "--stop" is only argv[0], so the program runs
// normally.
TEST(CommandLineTest, TheProgramsOwnOptionsAndTheRestLeftToQt) {
  struct Case {
    std::vector<std::string_view> args;
    CommandLineAction action;
  } cases[] = {
      {{"tarvelin"}, CommandLineAction::kRun},
      {{"tarvelin", "-platform", "xcb"}, CommandLineAction::kRun},
      {{"tarvelin", "--stop"}, CommandLineAction::kStop},
      {{"tarvelin", "--version"}, CommandLineAction::kVersion},
      {{"tarvelin", "--help"}, CommandLineAction::kHelp},
      {{"tarvelin", "-h"}, CommandLineAction::kHelp},
      {{"tarvelin", "-style", "fusion", "--stop", "--help"}, CommandLineAction::kStop},
      {{"--stop"}, CommandLineAction::kRun},  // argv[0] is the program, whatever its name
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCommandLine(c.args), c.action) << c.args.back();
  // The help text must mention each of the program's own options.
  for (const char* option : {"--stop", "--version", "--help"}) {
    EXPECT_NE(CommandLineHelp().find(option), std::string::npos) << option;
  }
  EXPECT_FALSE(ProgramVersion().empty());
}

}  // namespace
}  // namespace tarvelin
