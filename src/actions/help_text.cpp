/*
 * Builds the help button's message once, on the first call, and hands out a reference to that
 * single string for the rest of the run.
 */
#include "actions/help_text.h"

#include "base/command_runner.h"

namespace tarvelin {

const std::string& HelpText() {
  // The support address is joined at run time because it is a string_view constant; C++ makes this
  // static's first-call initialisation thread-safe.
  static const std::string text =
      "Move your mouse to the desired location on the screen and then press F6 to set the X and Y "
      "coordinate/position of the mouse.\r\r"
      "Important: Press Ctrl+Alt+S to stop this program once started. Please remember this now because you may "
      "not be able to see this reminder once program is started.\r\r"
      "Load Actions From File = You can only load actions files that have been saved with 'Save Actions To File' "
      "feature.\r\r"
      "Please email " +
      std::string(kSupportAddress) + " if you have any questions.";
  return text;
}

}  // namespace tarvelin
