// Restarting the program into a new instance of itself.
#include "qstl/runtime/restart.h"

#include <spawn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qstl/exit.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/launcher/live.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/settings/settings.h"

extern char** environ;

namespace qstl {
namespace {

std::vector<std::string>& recorded_args() {
  static std::vector<std::string>* args = new std::vector<std::string>();  // lives until exit
  return *args;
}

// The options that name a match: a new instance that goes back to the start
// menu must not start that match again. Each but the flags takes a value,
// as the next argument or after "=".
struct SessionOption {
  std::string_view name;
  bool takes_value;
};
constexpr SessionOption kSessionOptions[] = {
    {"--net-test-bots", true}, {"--host", false},  {"--join", true},      {"--spectate", false},
    {"--server", true},        {"--code-file", true}, {"--ready", false},  {"--expect", true},
    {"--password", true},      {"--mode", true},   {"--stage", true},     {"--handicap", true},
    {"--slot", true},
};

// How many arguments from `at` a session option takes, 0 when `arg` is none.
size_t session_option_span(const std::vector<std::string>& args, size_t at) {
  const std::string_view arg = args[at];
  for (const SessionOption& option : kSessionOptions) {
    // A value option that is the last argument has no value to take, so it spans 1.
    if (arg == option.name) return option.takes_value && at + 1 < args.size() ? 2 : 1;
    // Requiring "=" right after the name keeps longer options apart: "--join=abc" matches,
    // "--joined" does not.
    if (option.takes_value && arg.size() > option.name.size() && arg.starts_with(option.name) &&
        arg[option.name.size()] == '=') {
      return 1;
    }
  }
  return 0;
}

// True only if the disc path is among the changed settings that need a restart, is not empty and
// passes the probe.
bool disc_path_changed_and_usable() {
  const auto& disc = settings().backend.discPath;
  for (const auto* var : restart_required_vars(true)) {
    if (var == &disc) return !disc.get().empty() && qstl::launcher::probe_disc_path(disc.get());
  }
  return false;
}

}  // namespace

void record_command_line(int argc, char** argv) {
  auto& args = recorded_args();
  args.clear();
  // Starts at 1 to leave out the program name; spawn_process() puts the path back in front.
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
}

const std::vector<std::string>& command_line_args() { return recorded_args(); }

// Takes "name=value". Text without a name or with an unknown one is kept. A known setting is kept
// only while the command-line layer still holds it; otherwise the old argument would override it
// again in the new instance.
bool cvar_arg_still_wanted(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) return true;
  const SettingBinding* binding = find_setting_binding(text.substr(0, equals));
  if (binding == nullptr) return true;
  return command_line_layer().contains(*binding->var);
}

// Mode 0 goes to the start menu, mode 2 does so only if the prelaunch is interactive, and other
// modes go straight to play.
std::vector<std::string> restart_args(int mode) {
  std::vector<std::string> args;
  for (const std::string& arg : command_line_args()) {
    // Dropped here because exactly one of the two is added at the end, to suit this restart.
    if (arg != "--play" && arg != "--launcher") args.push_back(arg);
  }
  if (disc_path_changed_and_usable()) {
    // The new instance takes the disc from the setting.
    if (!args.empty() && !args.front().empty() && args.front()[0] != '-') args.erase(args.begin());
    // Changes this process's own environment, which spawn_process() passes on to the new instance.
    setenv("QSTL_DISC", "", 1);
  }
  const bool to_menu = mode == 0 || (mode == 2 && qstl::launcher::prelaunch_interactive());
  std::vector<std::string> kept;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (const size_t span = to_menu ? session_option_span(args, i) : 0; span > 0) {
      // The loop's own step covers the last argument: for "--join abc" the span is 2, so i moves
      // by 1 here and by 1 there. Going to play, the span is 0 and the match options stay.
      i += span - 1;
    } else if (arg == "--cvar" && i + 1 < args.size()) {
      // The option and its value are kept or dropped together; a lone value would be read as an
      // argument of its own.
      if (cvar_arg_still_wanted(args[i + 1])) {
        kept.push_back(arg);
        kept.push_back(args[i + 1]);
      }
      ++i;
    } else if (arg.size() > 6 && arg.compare(0, 7, "--cvar=") == 0) {
      if (cvar_arg_still_wanted(std::string_view(arg).substr(7))) kept.push_back(arg);
    } else {
      kept.push_back(arg);
    }
  }
  kept.emplace_back(to_menu ? "--launcher" : "--play");
  return kept;
}

// Returns 0 or the error number of posix_spawn itself, which does not report through errno. `pid`
// may be null and gets 0 on failure.
int spawn_process(const std::string& path, const std::vector<std::string>& args, int* pid) {
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(path);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into `storage`, so it must be complete before this loop and must outlive the
  // spawn call.
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawn(&child, path.c_str(), nullptr, nullptr, argv.data(), environ);
  if (pid != nullptr) *pid = error == 0 ? static_cast<int>(child) : 0;
  return error;
}

// Quotes by the Windows argument rules, where backslashes are special only in front of a quote.
// They are therefore counted first and written once the next character is known: one before a
// quote becomes three, one before a letter stays one.
std::string quote_arg(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Backslashes at the end are doubled, or the last would escape the closing quote: a single one
  // in front of it becomes two.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

std::string windows_command_line(std::string_view path, const std::vector<std::string>& args) {
  // The path is quoted without escaping, since a Windows file name cannot contain a quote.
  std::string line = "\"";
  line.append(path);
  line += '"';
  for (const std::string& arg : args) {
    line += ' ';
    line += quote_arg(arg);
  }
  return line;
}

// Returns only on failure; on success this process exits with status 0.
void spawn_self(const std::vector<std::string>& args) {
  char path[PATH_MAX + 1];
  // readlink adds no terminator, and a result that fills the buffer may be cut short, so that
  // length counts as failure.
  const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
  if (length <= 0 || length >= PATH_MAX) {
    std::fprintf(stderr, "qstl: restart failed: cannot find the executable\n");
    return;
  }
  path[length] = '\0';
  const int error = spawn_process(path, args, nullptr);
  if (error != 0) {
    std::fprintf(stderr, "qstl: restart failed: posix_spawn error %d (%s)\n", error, std::strerror(error));
    return;
  }
  // _exit skips the flushing of open streams, so it is done by hand.
  std::fflush(nullptr);
  _exit(0);
}

// Never returns. Settings are saved before the spawn because restart_args() may have dropped the
// disc argument in favour of the saved setting.
void restart(int mode) {
  const std::vector<std::string> args = restart_args(mode);
  if (settings_loaded()) {
    const auto saved = skellan::config::save_if_dirty();
    if (!saved.message.empty()) std::fprintf(stderr, "qstl: settings: %s\n", saved.message.c_str());
  }
  if (qstl::harness::settings_locked()) {
    std::fprintf(stderr,
                 "qstl: net: restart requested in a harness run: ending the run and quitting instead\n");
    // The run is finished before its exit code is read, and that code becomes the process status.
    qstl::harness::finish_run();
    const int status = qstl::harness::exit_code();
    stop_emulation();
    std::fflush(nullptr);
    _exit(status);
  }
  stop_emulation();
  spawn_self(args);
  std::fflush(nullptr);
  // Reached only when the spawn failed. The emulation is already stopped, so there is nothing to
  // go back to.
  _exit(1);
}

// Reads text such as "x=40;y=-8;tab=video". Order does not matter, a repeated key takes its last
// value, and unknown keys or items without "=" are skipped. A number that cannot be read becomes
// 0.
ResumeState parse_resume_text(std::string_view text) {
  ResumeState state;
  state.present = true;
  bool have_x = false, have_y = false;
  while (!text.empty()) {
    const size_t end = text.find(';');
    const std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string key(item.substr(0, equals));
    const std::string value(item.substr(equals + 1));
    if (key == "t") {
      state.time_ms = std::strtoull(value.c_str(), nullptr, 10);
    } else if (key == "x") {
      state.x = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
      have_x = true;
    } else if (key == "y") {
      state.y = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
      have_y = true;
    } else if (key == "scroll") {
      state.scroll = std::strtof(value.c_str(), nullptr);
    } else if (key == "tab") {
      state.tab = value;
    } else if (key == "key") {
      state.key = value;
    } else if (key == "max") {
      state.maximised = value == "1";
    }
  }
  // One coordinate alone is not a usable position.
  state.position_valid = have_x && have_y;
  return state;
}

}  // namespace qstl

namespace qstl::launcher {

namespace {
// Once set it stays set until the process ends.
bool g_card_changed = false;
}  // namespace

void note_card_changed_in_game() { g_card_changed = true; }
bool card_changed_in_game() { return g_card_changed; }

bool restart_needed_to_play() {
  // The mods window reports its changes once it exists.
  if (g_card_changed) return true;
  // With an interactive prelaunch the live launcher's own relaunch state decides; otherwise one
  // changed setting that needs a restart is enough.
  if (prelaunch_interactive()) return live::relaunch_pending() || live::relaunch_started();
  return !restart_required_vars(prelaunch_done()).empty();
}

}  // namespace qstl::launcher

namespace qstl::launcher::live {
namespace {

ResumeState& resume() {
  static ResumeState* state = new ResumeState();  // lives until exit
  return *state;
}

}  // namespace

void read_resume_env() {
  const char* text = getenv_nonempty("QSTL_RESUME");
  if (text == nullptr) return;
  resume() = parse_resume_text(text);
  // Removed once read, so that a process started later does not inherit it and resume from old
  // state.
  unsetenv("QSTL_RESUME");
}

ResumeState& resume_state() { return resume(); }

const std::string& launch_backend() {
  // The first call fixes the value: later changes to the setting do not show here.
  static const std::string* value = new std::string(settings().backend.graphicsBackend.get());  // lives until exit
  return *value;
}

}  // namespace qstl::launcher::live
