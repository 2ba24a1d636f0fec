#include "linux/backend_choice.h"

#include <vector>

namespace tarvelin {

BackendChoice ChooseBackends(const CompositorOffer& offer) {
  BackendChoice choice;
  if (offer.virtualPointer) {
    choice.clicks = ClickBackend::kWlroots;
  } else if (offer.fakeInput) {
    choice.clicks = ClickBackend::kKwin;
  }
  if (offer.layerShell) choice.capture = CaptureBackend::kLayerShell;
  if (offer.swayIpc) {
    choice.stopKey = StopKeyBackend::kSwayIpc;
  } else if (offer.kGlobalAccel) {
    choice.stopKey = StopKeyBackend::kKGlobalAccel;
  }
  return choice;
}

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
    if (i > 0) text += i + 1 == missing.size() ? ", or " : ", ";
    text += missing[i];
  }
  text += ".";
  if (offer.kwin && choice.clicks == ClickBackend::kNone) {
    text += "\n\nKDE Plasma lets a program click only when its desktop entry asks for it: start Tarvelin from its "
            "menu entry, which does.";
  }
  text += "\n\nWhat works: making, saving and loading lists";
  if (choice.clicks != ClickBackend::kNone) text += ", and runs";
  text += "; \"tarvelin --stop\" from a shell or a desktop shortcut stops a run";
  if (choice.stopKey != StopKeyBackend::kNone) text += ", as Ctrl + Alt + S does";
  text += ". Everything works in an X11 session, on sway and on KDE Plasma.";
  return text;
}

}  // namespace tarvelin
