#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelin {

// What the program was asked to do from its command line. Anything else on
// it is left to Qt (its -platform, -style and the like).
enum class CommandLineAction { kRun, kHelp, kVersion, kStop };

CommandLineAction ParseCommandLine(const std::vector<std::string_view>& args);

// The text of --help, and the one version the build was given.
std::string CommandLineHelp();
std::string_view ProgramVersion();

// What `tarvelin --stop` exits with.
inline constexpr int kStopExitStopped = 0;
inline constexpr int kStopExitNoRun = 1;
inline constexpr int kStopExitNoInstance = 2;

}  // namespace tarvelin
