/*
 * Reads the command line into one action, and supplies the --help text and the version string.
 * ParseCommandLine skips args[0] and returns on the first option it knows, ignoring anything else,
 * so {"tarvelin", "--stop", "--help"} gives kStop, and no known option gives kRun.
 */
#include "linux/command_line.h"

namespace tarvelin {

CommandLineAction ParseCommandLine(const std::vector<std::string_view>& args) {
  // The first of the program's own options decides; argv[0] is the program.
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") return CommandLineAction::kHelp;
    if (arg == "--version") return CommandLineAction::kVersion;
    if (arg == "--stop") return CommandLineAction::kStop;
  }
  return CommandLineAction::kRun;
}

std::string CommandLineHelp() {
  return "Usage: tarvelin [OPTION]\n"
         "Moves the mouse pointer and clicks an ordered list of actions, over and over,\n"
         "until Ctrl+Alt+S or the Stop button ends the run.\n"
         "\n"
         "  --stop      stop the run of the Tarvelin running in this session; exits 0\n"
         "              when it stopped a run, 1 when no run was going, 2 when no\n"
         "              Tarvelin runs\n"
         "  --version   print the version and exit\n"
         "  --help      print this help and exit\n";
}

// TARVELIN_VERSION is a macro supplied by the build.
std::string_view ProgramVersion() { return TARVELIN_VERSION; }

}  // namespace tarvelin
