// File: qstl/runtime/restart.h
//
// Restarting the program: save the settings, stop the emulation, start a
// new instance with rebuilt arguments and end this one; and the resume text
// a relaunch hands to the new instance. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skellan::config {
class VarBase;
}

namespace qstl {

// 0 into the start menu, 1 into the game, 2 into the start menu when it is
// interactive, else into the game. Never returns: the new instance starts
// and this process ends with 0, or with 1 when the new one cannot start; in
// a harness run no new instance starts and the run ends with its status.
[[noreturn]] void restart(int mode);

// The arguments the new instance gets, without the program path. Into the
// start menu, the options that start a match ("--host", "--join",
// "--net-test-bots", "--server" and the rest, with their values) are left
// out, so the new instance does not start the match it left.
std::vector<std::string> restart_args(int mode);
// Whether a "--cvar" text should reach the new instance: no "=", an empty
// key, a key that names no setting, or the command-line layer still holds
// the setting.
bool cvar_arg_still_wanted(std::string_view text);

// The program's own arguments after its path, recorded at start-up.
void record_command_line(int argc, char** argv);
const std::vector<std::string>& command_line_args();

// Starts the program again with the arguments and ends this process with 0.
// Returns only when the new instance could not be started (after printing
// why). The arguments reach the new instance's argv exactly as given: a
// POSIX exec takes them as an array, so nothing is quoted.
void spawn_self(const std::vector<std::string>& args);
// Starts `path` with the arguments (argv[0] = path) and the current
// environment; the new process id in `pid`. Returns the spawn's error
// number, 0 on success.
int spawn_process(const std::string& path, const std::vector<std::string>& args, int* pid);

// An argument as a Windows command line carries it: unchanged when it is
// not empty and holds no blank, tab, newline, vertical tab or double quote;
// otherwise in double quotes, with each run of backslashes before a double
// quote or before the closing quote doubled and each double quote inside
// preceded by a backslash.
std::string quote_arg(std::string_view arg);
// The program path in double quotes, then a blank and the quoted form of
// each argument: the command line a Windows process start takes.
std::string windows_command_line(std::string_view path, const std::vector<std::string>& args);

// The state a relaunch hands to the new instance through QSTL_RESUME.
struct ResumeState {
  bool present = false;
  uint64_t time_ms = 0;  // wall clock when the relaunch began; 0 unknown
  int32_t x = 0, y = 0;
  bool position_valid = false;  // both "x" and "y" were given
  float scroll = 0.0f;
  std::string tab;
  std::string key;
  bool maximised = false;
};

// Items "KEY=VALUE" separated by ";"; unknown keys and items without "="
// are skipped.
ResumeState parse_resume_text(std::string_view text);

}  // namespace qstl

namespace qstl::launcher {

// Whether starting the game from the start menu needs a restart first:
// a setting waits for one, or a save of the running game's card changed.
bool restart_needed_to_play();
// Notes that card A's saves changed under the running game; kept until the
// program ends. Main thread.
void note_card_changed_in_game();
bool card_changed_in_game();

}  // namespace qstl::launcher

namespace qstl::launcher::live {

// Reads QSTL_RESUME once at start-up and removes it from the environment.
void read_resume_env();
// The resume state; cleared when the fade-in after a relaunch ends.
ResumeState& resume_state();
// "backend.graphicsBackend" as it was at the first call, which start-up
// makes.
const std::string& launch_backend();

}  // namespace qstl::launcher::live
