// The start-up argument scan.
#include "qstl/runtime/startup_args.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qstl::startup {
namespace {

// Turns the command line into one process-wide record that later code reads through args(). A
// first argument that is neither empty nor an option becomes the disc path, and QSTL_DISC fills
// the gap otherwise. Every scan starts from a fresh record, so scan_args must run before
// set_disc_path or the new path is lost.
StartupArgs& state() {
  static StartupArgs* s = new StartupArgs();  // lives until exit
  return *s;
}

}  // namespace

std::vector<std::string> scan_args(int argc, char** argv) {
  StartupArgs& s = state();
  s = StartupArgs{};
  auto arg_at = [&](int i) -> const char* { return argv[i] != nullptr ? argv[i] : ""; };
  if (argc > 1 && arg_at(1)[0] != '\0' && arg_at(1)[0] != '-') {
    s.disc_path = arg_at(1);
  }
  for (int i = 1; i < argc; ++i) {
    const char* arg = arg_at(i);
    if (std::strcmp(arg, "--cvar") == 0) {
      if (i + 1 < argc) {
        // The increment consumes the value, so in "--cvar --play" the second word is stored as a
        // cvar.
        s.cvars.emplace_back(arg_at(++i));
      } else {
        std::fprintf(stderr, "qstl: --cvar needs key=value\n");
      }
    } else if (std::strcmp(arg, "--play") == 0) {
      s.play = true;
    } else if (std::strlen(arg) > 6 && std::strncmp(arg, "--cvar=", 7) == 0) {
      s.cvars.emplace_back(arg + 7);
    } else if (std::strcmp(arg, "--launcher") == 0) {
      s.launcher = true;
    }
  }
  if (s.disc_path.empty()) {
    if (const char* disc = std::getenv("QSTL_DISC"); disc != nullptr && disc[0] != '\0') {
      s.disc_path = disc;
    }
  }
  s.disc_from_command_line = !s.disc_path.empty();
  // The launcher wins when both options are given.
  if (s.play && s.launcher) {
    s.play = false;
  }
  return s.cvars;
}

const StartupArgs& args() { return state(); }

void set_disc_path(const std::string& path) { state().disc_path = path; }

}  // namespace qstl::startup
