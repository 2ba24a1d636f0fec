/*
 * Pins the help text and two message texts character for character, so any change to their wording
 * fails here.
 */
#include "shell/help_text.h"

#include <gtest/gtest.h>

#include "base/texts.h"

namespace tarvelin {
namespace {

TEST(HelpText, IsExact) {
  // Paragraphs are separated by two bare carriage returns, not CR LF pairs, so the expected string
  // must keep "\r\r" exactly.
  EXPECT_EQ(HelpText(),
            "Move your mouse to the desired location on the screen and then press F6 to set the X and Y "
            "coordinate/position of the mouse.\r\r"
            "Important: Press Ctrl+Alt+S to stop this program once started. Please remember this now because you "
            "may not be able to see this reminder once program is started.\r\r"
            "Load Actions From File = You can only load actions files that have been saved with 'Save Actions To "
            "File' feature.\r\r"
            "Please email support@tarvelin.app if you have any questions.");
}

TEST(HelpText, MessagesAreExact) {
  EXPECT_EQ(kMustBeNumericEntry, "Must be numeric entry.");
  EXPECT_EQ(kNoItemsInTheList, "No items in the list.");
}

}  // namespace
}  // namespace tarvelin
