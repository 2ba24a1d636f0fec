#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/action_list.h"
#include "base/command_runner.h"
#include "base/message_box.h"
#include "base/numbers.h"
#include "base/settings_store.h"

namespace tarvelin {

// Which of the option buttons Option1..Option3 is chosen.
enum class KindOption { kNone, kNoAction, kSingleClick, kDoubleClick };

// The entry controls of Form1 that add and insert read a new row from.
class EntryControls {
 public:
  virtual ~EntryControls() = default;
  virtual std::string XCaption() const = 0;  // lblXPosition
  virtual std::string YCaption() const = 0;  // lblYPosition
  virtual std::string WaitText() const = 0;  // Text1
  virtual KindOption ChosenKind() const = 0;
};

// The sample button's rows, in the order they are appended.
const std::vector<Action>& SampleActions();

// The handlers of Form1 that edit the list, show help and look after the
// wait field. Each button handler numbers its steps for the error report.
class EditCommands {
 public:
  EditCommands(ActionList& list, const EntryControls& entry, MessageBoxPort& boxes, SettingsStore& settings)
      : list_(list), entry_(entry), boxes_(boxes), settings_(settings) {}

  void PushButton1_Click();  // add at the end
  void PushButton2_Click();  // help
  void PushButton3_Click();  // remove the selected row
  void PushButton4_Click();  // clear
  void PushButton6_Click();  // the three sample rows
  void PushButton7_Click();  // insert above the selected row
  void ListView1_KeyDown(int keyCode);

  // Stores the wait field's text as "Wait", whatever it holds.
  void Text1_Change(std::string_view text);
  // Returns true when the text was rejected (after the box was closed): the
  // caller then puts the focus back into the field.
  bool Text1_LostFocus(std::string_view text, const NumberFormat& format);

 private:
  // Fills the kind of the row at `position` by the option chain that starts
  // at step `firstStep`.
  void FillKind(CommandRunner& runner, int firstStep, const std::optional<std::size_t>& row);

  ActionList& list_;
  const EntryControls& entry_;
  MessageBoxPort& boxes_;
  SettingsStore& settings_;
};

// The virtual key code of the Delete key.
inline constexpr int kDeleteKey = 46;

}  // namespace tarvelin
