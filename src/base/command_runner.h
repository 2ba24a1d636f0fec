#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/message_box.h"

namespace tarvelin {

inline constexpr std::string_view kSupportAddress = "support@tarvelin.app";
inline constexpr std::string_view kErrorTitle = "Application Error";

// Descriptions of the failures a step can meet, in the platform's wording.
inline constexpr std::string_view kTypeMismatch = "Type mismatch";
inline constexpr std::string_view kOverflow = "Overflow";
inline constexpr std::string_view kSubscriptOutOfRange = "Subscript out of range";
inline constexpr std::string_view kOutOfMemory = "Out of memory";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kFileAccessError = "Path/File access error";

// A step's failure; what() is the description shown in the report.
class StepFailure : public std::runtime_error {
 public:
  explicit StepFailure(std::string_view description) : std::runtime_error(std::string(description)) {}
};

// The "Application Error" text for a failure in step `step` of `handler`.
std::string ErrorReportText(std::string_view description, std::string_view handler, int step);

// Runs a command handler's numbered steps. A step that fails is reported in
// one message box and the handler goes on with its next step; a branch test
// that fails counts as passed, so the branch it guards runs.
class CommandRunner {
 public:
  CommandRunner(std::string_view handler, MessageBoxPort& boxes) : handler_(handler), boxes_(boxes) {}

  template <typename F>
  void Step(int number, F&& body) {
    step_ = number;
    try {
      std::forward<F>(body)();
    } catch (...) {
      ReportCurrent();
    }
  }

  template <typename F>
  bool Test(int number, F&& test) {
    step_ = number;
    try {
      return std::forward<F>(test)();
    } catch (...) {
      ReportCurrent();
      return true;
    }
  }

 private:
  void ReportCurrent();  // describes std::current_exception()

  std::string handler_;
  MessageBoxPort& boxes_;
  int step_ = 0;
};

}  // namespace tarvelin
