#include "actions/edit_commands.h"

#include <optional>

#include "actions/help_text.h"
#include "base/texts.h"

namespace tarvelin {
namespace {

// A step that works on a row that an earlier, failed step never made.
constexpr std::string_view kObjectNotSet = "Object variable or With block variable not set";

std::size_t RowOrFail(const std::optional<std::size_t>& row) {
  if (!row) throw StepFailure(kObjectNotSet);
  return *row;
}

}  // namespace

const std::vector<Action>& SampleActions() {
  static const std::vector<Action> rows = {
      {"0", "0", "2", std::string(kNoAction)},
      {"1200", "350", "1", std::string(kNoAction)},
      {"1600", "750", "3", std::string(kNoAction)},
  };
  return rows;
}

void EditCommands::FillKind(CommandRunner& runner, int firstStep, const std::optional<std::size_t>& row) {
  // One chain: the first chosen option sets the kind and ends it. A test
  // that fails lets its setting step run.
  const auto set = [&](int step, std::string_view kind) {
    runner.Step(step, [&] { list_.SetField(RowOrFail(row), ActionField::kKind, std::string(kind)); });
  };
  if (runner.Test(firstStep, [&] { return entry_.ChosenKind() == KindOption::kNoAction; })) {
    set(firstStep + 2, kNoAction);
  } else if (runner.Test(firstStep + 4, [&] { return entry_.ChosenKind() == KindOption::kSingleClick; })) {
    set(firstStep + 6, kSingleClick);
  } else if (runner.Test(firstStep + 8, [&] { return entry_.ChosenKind() == KindOption::kDoubleClick; })) {
    set(firstStep + 10, kDoubleClick);
  }
}

void EditCommands::PushButton1_Click() {
  CommandRunner runner("PushButton1_Click", boxes_);
  std::optional<std::size_t> row;
  runner.Step(100, [&] {
    list_.Append(Action{entry_.XCaption(), {}, {}, {}});
    row = list_.Count();
  });
  // Later steps find the row by position; a failed append leaves none, and
  // each of them reports that on its own.
  runner.Step(102, [&] { list_.SetField(RowOrFail(row), ActionField::kY, entry_.YCaption()); });
  runner.Step(104, [&] { list_.SetField(RowOrFail(row), ActionField::kWait, entry_.WaitText()); });
  FillKind(runner, 106, row);
}

void EditCommands::PushButton7_Click() {
  CommandRunner runner("PushButton7_Click", boxes_);
  if (!runner.Test(100, [&] { return list_.Selected().has_value(); })) return;
  std::optional<std::size_t> row;
  runner.Step(102, [&] {
    const std::size_t position = RowOrFail(list_.Selected());
    // Insert moves the selection down with its row, so it stays where it was.
    list_.Insert(position, Action{entry_.XCaption(), {}, {}, {}});
    row = position;
  });
  runner.Step(104, [&] { list_.SetField(RowOrFail(row), ActionField::kY, entry_.YCaption()); });
  runner.Step(106, [&] { list_.SetField(RowOrFail(row), ActionField::kWait, entry_.WaitText()); });
  FillKind(runner, 108, row);
}

void EditCommands::PushButton3_Click() {
  CommandRunner runner("PushButton3_Click", boxes_);
  if (runner.Test(100, [&] { return list_.Empty(); })) return;
  runner.Step(102, [&] { list_.Remove(RowOrFail(list_.Selected())); });
}

void EditCommands::PushButton4_Click() {
  CommandRunner runner("PushButton4_Click", boxes_);
  runner.Step(100, [&] { list_.Clear(); });
}

void EditCommands::PushButton6_Click() {
  CommandRunner runner("PushButton6_Click", boxes_);
  int step = 100;
  for (const Action& sample : SampleActions()) {
    std::optional<std::size_t> row;
    runner.Step(step, [&] {
      list_.Append(Action{sample.x, {}, {}, {}});
      row = list_.Count();
    });
    runner.Step(step + 2, [&] { list_.SetField(RowOrFail(row), ActionField::kY, sample.y); });
    runner.Step(step + 4, [&] { list_.SetField(RowOrFail(row), ActionField::kWait, sample.wait); });
    runner.Step(step + 6, [&] { list_.SetField(RowOrFail(row), ActionField::kKind, sample.kind); });
    step += 8;
  }
}

void EditCommands::PushButton2_Click() {
  CommandRunner runner("PushButton2_Click", boxes_);
  runner.Step(100, [&] { boxes_.Show(HelpText(), kAppTitle, MessageIcon::kNone); });
}

void EditCommands::ListView1_KeyDown(int keyCode) {
  if (keyCode != kDeleteKey) return;
  // Shift, Ctrl and Alt are not looked at; every failure is silent.
  try {
    if (const auto selected = list_.Selected()) list_.Remove(*selected);
  } catch (...) {
  }
}

void EditCommands::Text1_Change(std::string_view text) {
  try {
    settings_.WriteSetting(kSettingWait, text);
  } catch (...) {
  }
}

bool EditCommands::Text1_LostFocus(std::string_view text, const NumberFormat& format) {
  if (IsNumeric(text, format)) return false;
  boxes_.Show(kMustBeNumericEntry, kAppTitle, MessageIcon::kWarning);
  return true;
}

}  // namespace tarvelin
