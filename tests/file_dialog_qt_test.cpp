/*
 * Checks that QtNameFilters turns pipe-separated dialog filters into Qt name filters: "*.*"
 * becomes "*", a semicolon list becomes space-separated, and an empty filter gives none.
 */
#include "files/file_dialog_qt.h"

#include <gtest/gtest.h>

namespace tarvelin {
namespace {

TEST(FileDialogQt, TurnsTheFiltersIntoQtsWithAStarForAllFiles) {
  EXPECT_EQ(QtNameFilters(kSaveFilter), (QStringList{"Text Files (*.txt)", "All Files (*)"}));
  EXPECT_EQ(QtNameFilters(kLoadFilter), QStringList{"All Files (*)"});
  EXPECT_EQ(QtNameFilters("Lists|*.txt;*.lst"), QStringList{"Lists (*.txt *.lst)"});
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

}  // namespace
}  // namespace tarvelin
