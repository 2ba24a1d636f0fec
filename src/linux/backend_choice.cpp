/*
 * Picks, from what a Wayland compositor offers, one backend each for clicking, for reading the
 * pointer on F6 and for the stop key, and writes the texts that tell the user what is missing or
 * why consent failed. ChooseBackends fills a BackendChoice in which a part nothing fits stays
 * kNone. MissingInputNotice reads that choice together with the same offer, and adds hints
 * specific to the desktop. ConsentNotice depends only on the portal's answer and on whether the
 * desktop remembers it.
 */
#include "linux/backend_choice.h"

#include <vector>

#include "playback/remote_desktop_portal_qt.h"

namespace tarvelin {

BackendChoice ChooseBackends(const CompositorOffer& offer) {
  BackendChoice choice;
  // The first one offered wins, in this order: wlroots virtual pointer, KWin fake input, then the
  // portal; an offer with both fakeInput and remoteDesktopPortal gives kKwin.
  if (offer.virtualPointer) {
    choice.clicks = ClickBackend::kWlroots;
  } else if (offer.fakeInput) {
    choice.clicks = ClickBackend::kKwin;
  } else if (offer.remoteDesktopPortal) {
    choice.clicks = ClickBackend::kPortal;
  }
  // The layer shell comes before the portal's nudge.
  if (offer.layerShell) {
    choice.capture = CaptureBackend::kLayerShell;
  } else if (offer.remoteDesktopPortal) {
    choice.capture = CaptureBackend::kPortalNudge;
  }
  // Precedence is sway IPC, kglobalaccel, the shortcuts portal, then GNOME's media-keys daemon.
  if (offer.swayIpc) {
    choice.stopKey = StopKeyBackend::kSwayIpc;
  } else if (offer.kGlobalAccel) {
    choice.stopKey = StopKeyBackend::kKGlobalAccel;
  } else if (offer.shortcutsPortal) {
    choice.stopKey = StopKeyBackend::kPortalShortcuts;
  } else if (offer.gnomeMediaKeys) {
    choice.stopKey = StopKeyBackend::kGnomeShortcut;
  }
  return choice;
}

// Returns an empty string when all three parts were chosen.
std::string MissingInputNotice(const BackendChoice& choice, const CompositorOffer& offer) {
  std::vector<std::string> missing;
  if (choice.clicks == ClickBackend::kNone) missing.push_back("move the pointer and click in other programs");
  if (choice.capture == CaptureBackend::kNone) missing.push_back("read the pointer's position when you press F6");
  if (choice.stopKey == StopKeyBackend::kNone) {
    missing.push_back("see Ctrl + Alt + S typed into other programs");
  }
  if (missing.empty()) return {};
  std::string text = "This Wayland desktop does not let Tarvelin ";
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // Joins the phrases with ", " and puts ", or " before the last one: three missing gives "A, B,
    // or C", two give "A, or B", one gives just "A".
    if (i > 0) text += i + 1 == missing.size() ? ", or " : ", ";
    text += missing[i];
  }
  text += ".";
  // Each desktop's hint is added only when the part it concerns is missing.
  if (offer.kwin && choice.clicks == ClickBackend::kNone) {
    text +=
        "\n\nKDE Plasma lets a program click only when its desktop entry asks for it: start Tarvelin from its "
        "menu entry, which does.";
  }
  if (offer.labwc && choice.stopKey == StopKeyBackend::kNone) {
    text +=
        "\n\nlabwc runs key bindings of its own: add <keybind key=\"C-A-s\"><action name=\"Execute\" "
        "command=\"tarvelin --stop\"/></keybind> to the <keyboard> section of ~/.config/labwc/rc.xml and run "
        "\"labwc --reconfigure\"; then Ctrl + Alt + S stops a run.";
  }
  // The "What works" paragraph names runs and the stop key only when their backends were chosen.
  text += "\n\nWhat works: making, saving and loading lists";
  if (choice.clicks != ClickBackend::kNone) text += ", and runs";
  text += "; \"tarvelin --stop\" from a shell or a desktop shortcut stops a run";
  if (choice.stopKey != StopKeyBackend::kNone) text += ", as Ctrl + Alt + S does";
  text += ". Everything works in an X11 session, on sway, on KDE Plasma and on GNOME.";
  return text;
}

std::string ConsentNotice(PortalConsent consent, bool remembers) {
  // GNOME's dialog as the user sees it: GNOME 45 and later name it in title
  // case and can remember the answer.
  const std::string dialog = remembers ? "\"Remote Desktop\"" : "\"Remote desktop\"";
  const std::string allow = remembers ? "\"Allow Remote Interaction\"" : "\"Allow remote interaction\"";
  // Appended to the refused and no-pointer texts only, since those are the cases where pressing
  // Start again can lead to consent.
  const std::string howToAllow =
      "\n\nTo allow it, press Start (or F6) again; in the " + dialog + " window that opens, switch on " + allow +
      (remembers ? ", leave \"Remember This Selection\" ticked and choose \"Share\". GNOME then remembers the "
                   "answer and does not ask again when Tarvelin starts."
                 : " and choose \"Share\". GNOME asks once each time Tarvelin starts.");
  switch (consent) {
    case PortalConsent::kGranted:
    // Granted, or an earlier dialog still open, needs no text.
    case PortalConsent::kBusy: return {};
    case PortalConsent::kRefused:
      return "Tarvelin may not control the pointer: the " + dialog +
             " request was cancelled. Nothing was clicked and no position was read." + howToAllow;
    case PortalConsent::kNoPointer:
      return "Tarvelin may not control the pointer: " + allow + " was left off in the " + dialog +
             " window. Nothing was clicked and no position was read." + howToAllow;
    // Breaks to the final return, which also serves any value not listed here.
    case PortalConsent::kFailed: break;
  }
  return "The desktop's remote desktop service did not answer, so Tarvelin cannot control the pointer here. "
         "Nothing was clicked and no position was read.\n\nWhat works: making, saving and loading lists. Everything "
         "works in an X11 session.";
}

}  // namespace tarvelin
