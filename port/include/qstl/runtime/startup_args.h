// What the command line and QSTL_DISC said at start-up: the disc path, the
// "--play" and "--launcher" flags and the "--cvar" texts. Written once on
// the main thread by the argument scan, read afterwards.
#pragma once

#include <string>
#include <vector>

namespace qstl::startup {

struct StartupArgs {
  std::string disc_path;            // first argument not starting with "-", else QSTL_DISC
  bool disc_from_command_line = false;  // disc_path came from the arguments or QSTL_DISC
  bool play = false;                // "--play" (cleared when "--launcher" is given too)
  bool launcher = false;            // "--launcher"
  std::vector<std::string> cvars;   // KEY=VALUE texts of "--cvar", in order
};

// Scans the arguments into the start-up state and returns the cvar texts.
// Prints "qstl: --cvar needs key=value" for a "--cvar" without a value.
std::vector<std::string> scan_args(int argc, char** argv);

const StartupArgs& args();
// Replaces the disc path (the start-menu loop's choice).
void set_disc_path(const std::string& path);

}  // namespace qstl::startup
