/*
 * Checks CommandRunner, which runs the numbered steps of a named handler. Each exception a step
 * throws becomes an "Application Error" warning box that names the handler and the step, and the
 * runner goes on with the next step. Test does the same for a condition and treats a failed
 * condition as true.
 */
#include "base/command_runner.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_message_box.h"

namespace tarvelin {
namespace {

// The report puts the message, then CR LF, then the handler and step. A double CR comes before the
// support line.
TEST(CommandRunner, ReportTextIsExact) {
  EXPECT_EQ(ErrorReportText("Type mismatch", "PushButton4_Click", 104),
            "Type mismatch\r\nin Tarvelin.Form1.PushButton4_Click at line 104\r\r"
            "Please email screenshot of this message to support@tarvelin.app");
}

// Both StepFailure and std::out_of_range are turned into boxes, the latter as "Subscript out of
// range", and every step after a failure still runs.
TEST(CommandRunner, FailedStepsAreReportedInOrderAndTheHandlerGoesOn) {
  FakeMessageBox boxes;
  CommandRunner run("PushButton1_Click", boxes);
  std::vector<int> ran;
  run.Step(100, [&] { ran.push_back(100); });
  run.Step(102, [&] { throw StepFailure(kTypeMismatch); });
  run.Step(104, [&] { ran.push_back(104); });
  run.Step(106, [&] { throw std::out_of_range("x"); });
  run.Step(108, [&] { ran.push_back(108); });
  EXPECT_EQ(ran, (std::vector<int>{100, 104, 108}));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, ErrorReportText("Type mismatch", "PushButton1_Click", 102));
  EXPECT_EQ(boxes.shown[1].text, ErrorReportText("Subscript out of range", "PushButton1_Click", 106));
  EXPECT_EQ(boxes.shown[0].title, "Application Error");
  EXPECT_EQ(boxes.shown[0].icon, MessageIcon::kWarning);
}

// A condition that throws counts as true, so the branch it guards runs, and the failure is
// reported. A plain false gives no box.
TEST(CommandRunner, AFailedTestRunsTheBranchItGuards) {
  FakeMessageBox boxes;
  CommandRunner run("PushButton5_Click", boxes);
  EXPECT_TRUE(run.Test(118, []() -> bool { throw StepFailure(kTypeMismatch); }));
  EXPECT_FALSE(run.Test(122, [] { return false; }));
  ASSERT_EQ(boxes.shown.size(), 1u);
}

}  // namespace
}  // namespace tarvelin
