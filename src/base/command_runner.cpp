/*
 * Turns the exception that a CommandRunner step or test has just caught into warning-box text and
 * shows it, so a failing step is reported and its handler carries on.
 */
#include "base/command_runner.h"

#include <exception>
#include <new>

namespace tarvelin {

std::string ErrorReportText(std::string_view description, std::string_view handler, int step) {
  std::string text(description);
  text += "\r\n";
  text += "in Tarvelin.Form1.";
  text += handler;
  text += " at line ";
  text += std::to_string(step);
  text += "\r\r";
  text += "Please email screenshot of this message to ";
  text += kSupportAddress;
  return text;
}

void CommandRunner::ReportCurrent() {
  std::string description;
  // Rethrowing the exception in flight lets the clauses below sort it, so this must run only
  // inside a catch block, as Step and Test do.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    description = kOutOfMemory;
  } catch (const std::out_of_range&) {
    description = kSubscriptOutOfRange;
  } catch (const std::exception& e) {
    description = e.what();
  } catch (...) {
    description = "Unexpected error";
  }
  // The report itself must not end the handler.
  try {
    boxes_.Show(ErrorReportText(description, handler_, step_), kErrorTitle, MessageIcon::kWarning);
  } catch (...) {
  }
}

}  // namespace tarvelin
