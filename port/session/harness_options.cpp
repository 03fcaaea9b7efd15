// Reading the harness options from the environment and the command line,
// and publishing the configuration with its start-up checks and summary.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "qstl/fatal.h"
#include "qstl/harness.h"
#include "qstl/session/game_thread.h"
#include "qstl/session/harness_options.h"
#include "qstl/session/test_aids.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Builds the harness configuration once per process and publishes it in the shared RunState.
// Environment variables are read first and command-line options are laid over them; then
// apply_config() stores the result, checks the log paths, loads a replay and prints a summary.
// Normally read_options() drives this from the program's arguments. A query that comes earlier
// goes through ensure_config(), which uses the environment alone.
constexpr std::uint32_t kMaxVsStage = 254;
constexpr std::uint32_t kMaxChStage = 29;

// A text variable: any non-empty value.
void env_text(const char* name, std::string& out) {
  const char* value = std::getenv(name);
  if (value != nullptr && value[0] != '\0') out = value;
}

// A value variable that is set and not empty, else null.
const char* env_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0' ? value : nullptr;
}

enum class Opt {
  kRecord,
  kReplay,
  kChecksumLog,
  kChecksumVerify,
  kSeed,
  kVsStage,
  kHeadless,
  kExitAfter,
  kLatencyProbe,
  kTickTrace,
  kTickOrder,
  kSimK,
  kVsPlayers,
  kViewCaptain,
  kChStage,
};

// One row of the option table, which parse_args() and has_harness_option() share through
// find_option(), so both recognise the same names.
struct OptionName {
  const char* name;
  Opt opt;
  bool takes_value;  // false: a value only after "="
};

constexpr OptionName kOptions[] = {
    {"record", Opt::kRecord, true},
    {"replay", Opt::kReplay, true},
    {"checksum-log", Opt::kChecksumLog, true},
    {"checksum-verify", Opt::kChecksumVerify, true},
    {"seed", Opt::kSeed, true},
    {"vs-stage", Opt::kVsStage, true},
    {"headless-ticks", Opt::kHeadless, false},
    {"exit-after-ticks", Opt::kExitAfter, true},
    {"latency-probe", Opt::kLatencyProbe, false},
    {"tick-trace", Opt::kTickTrace, false},
    {"tick-order", Opt::kTickOrder, true},
    {"sim-k", Opt::kSimK, true},
    {"vs-players", Opt::kVsPlayers, true},
    {"view-captain", Opt::kViewCaptain, true},
    {"ch-stage", Opt::kChStage, true},
};

const OptionName* find_option(const std::string& name) {
  for (const OptionName& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

// Stores one parsed option. The value is null only for options that don't require one, as
// parse_args() makes sure. Most bad values are logged and leave the field as it was, so a setting
// from the environment survives a bad option.
void apply_option(Config& c, Opt opt, const char* value) {
  switch (opt) {
    case Opt::kRecord:
      c.record_path = value;
      return;
    case Opt::kReplay:
      c.replay_path = value;
      return;
    case Opt::kChecksumLog:
      c.checksum_path = value;
      return;
    case Opt::kChecksumVerify:
      c.verify_path = value;
      return;
    case Opt::kSeed:
      if (const auto seed = parse_u32(value)) {
        c.seed_given = true;
        c.seed = *seed;
      } else {
        net_log("bad --seed '%s'", value);
      }
      return;
    case Opt::kVsStage:
      if (const auto stage = parse_u32(value); stage && *stage <= kMaxVsStage) {
        c.vs_stage = static_cast<std::int32_t>(*stage);
      } else {
        net_log("bad --vs-stage '%s' (0 to %u); ignored", value, kMaxVsStage);
      }
      return;
    case Opt::kHeadless:
      // A bare option switches on and "=0" switches off, which also cancels the environment
      // variable. Any other text, even an empty one, means on.
      c.headless = value == nullptr || std::strcmp(value, "0") != 0;
      return;
    case Opt::kLatencyProbe:
      c.latency_probe = value == nullptr || std::strcmp(value, "0") != 0;
      return;
    case Opt::kTickTrace:
      c.tick_trace = value == nullptr || std::strcmp(value, "0") != 0;
      return;
    case Opt::kExitAfter:
      if (const auto ticks = parse_u32(value)) {
        c.exit_after_given = true;
        c.exit_after = *ticks;
      } else {
        net_log("bad --exit-after-ticks '%s'", value);
      }
      return;
    case Opt::kTickOrder:
      if (const int order = parse_tick_order(value); order >= 0) {
        c.tick_order = order;
      } else {
        net_log("bad --tick-order '%s' (update or draw); ignored", value);
      }
      return;
    case Opt::kSimK:
      if (const auto k = parse_sim_k(value)) {
        c.sim_k = *k;
      } else {
        net_log("bad --sim-k '%s' (1.0 to 3.6); ignored", value);
      }
      return;
    case Opt::kVsPlayers:
      // Stored without a check here, so the field takes whatever parse_players() returns; the name
      // passed along is the source of the text.
      c.vs_players = parse_players(value, "--vs-players");
      return;
    case Opt::kViewCaptain:
      if (const int captain = parse_view_captain(value, "--view-captain"); captain >= 0) {
        c.view_captain = captain;
      }
      return;
    case Opt::kChStage:
      if (const auto course = parse_u32(value); course && *course <= kMaxChStage) {
        c.ch_stage = static_cast<std::int32_t>(*course);
      } else {
        net_log("bad --ch-stage '%s' (0 to %u); exiting 2", value, kMaxChStage);
        // Stricter than the other options and than QSTL_CH_STAGE, which is merely ignored when
        // bad: the process ends here with status 2.
        std::exit(2);
      }
      return;
  }
}

// Starts from a fresh struct, so unset variables leave the defaults and nothing from an earlier
// call remains.
void read_net_test_values(NetTestValues& values) {
  values = NetTestValues{};
  values.desync_tick = parse_u32(std::getenv("QSTL_NET_TEST_DESYNC")).value_or(0);
  values.leave_tick = parse_u32(std::getenv("QSTL_NET_TEST_LEAVE_AT")).value_or(0);
  parse_hang(std::getenv("QSTL_NET_TEST_HANG_AT"), &values.hang_tick, &values.hang_ms);
  if (const char* slew = std::getenv("QSTL_NET_TEST_SLEW_NS")) {
    // strtoll gives 0 for text without a leading number, and read_options() treats 0 as no slew.
    values.slew_ns = std::strtoll(slew, nullptr, 10);
  }
}

const char* path_or_dash(const std::string& path) { return path.empty() ? "-" : path.c_str(); }

// Opens and closes a path to prove it usable before the game starts.
void check_openable(const std::string& path, const char* mode, const char* message) {
  // An empty path means that the log was not asked for.
  if (path.empty()) return;
  // Logs read back are outside files: never block on a FIFO or device.
  std::FILE* file = mode[0] == 'r' ? open_input_file(path, mode) : std::fopen(path.c_str(), mode);
  // fail_with() must not return, as the fclose below needs an open file.
  if (file == nullptr) qstl::net::fail_with(message, path);
  std::fclose(file);
}

}  // namespace

// Fills in only what the environment sets; the rest of the configuration keeps its defaults. It
// has to run before parse_args(), so that the command line has the last word.
void read_environment(Config& c) {
  env_text("QSTL_RECORD", c.record_path);
  env_text("QSTL_REPLAY", c.replay_path);
  env_text("QSTL_CHECKSUM_LOG", c.checksum_path);
  env_text("QSTL_CHECKSUM_VERIFY", c.verify_path);
  if (const auto seed = parse_u32(env_value("QSTL_SEED"))) {
    c.seed_given = true;
    c.seed = *seed;
  }
  if (const char* text = env_value("QSTL_VS_STAGE")) {
    if (const auto stage = parse_u32(text); stage && *stage <= kMaxVsStage) {
      c.vs_stage = static_cast<std::int32_t>(*stage);
    } else {
      net_log("bad QSTL_VS_STAGE '%s' (0 to %u); ignored", text, kMaxVsStage);
    }
  }
  // A variable can only switch these three on. Switching one off again takes "=0" on the command
  // line.
  if (env_flag("QSTL_HEADLESS_TICKS")) c.headless = true;
  if (env_flag("QSTL_LATENCY_PROBE")) c.latency_probe = true;
  if (env_flag("QSTL_TICK_TRACE")) c.tick_trace = true;
  if (const auto ticks = parse_u32(env_value("QSTL_EXIT_AFTER_TICKS"))) {
    c.exit_after_given = true;
    c.exit_after = *ticks;
  }
  // An interval of 0 is passed over and the default stays. The option table has no entry for this
  // setting, so the environment is its only source.
  if (const auto interval = parse_u32(env_value("QSTL_CHECKSUM_INTERVAL")); interval && *interval != 0) {
    c.checksum_interval = *interval;
  }
  if (const char* text = env_value("QSTL_TICK_ORDER")) {
    if (const int order = parse_tick_order(text); order >= 0) {
      c.tick_order = order;
    } else {
      net_log("bad QSTL_TICK_ORDER '%s' (update or draw); ignored", text);
    }
  }
  if (const char* text = env_value("QSTL_SIM_K")) {
    if (const auto k = parse_sim_k(text)) {
      c.sim_k = *k;
    } else {
      net_log("bad QSTL_SIM_K '%s' (1.0 to 3.6); ignored", text);
    }
  }
  if (const char* text = env_value("QSTL_VS_PLAYERS")) c.vs_players = parse_players(text, "QSTL_VS_PLAYERS");
  if (const char* text = env_value("QSTL_VIEW_CAPTAIN")) {
    if (const int captain = parse_view_captain(text, "QSTL_VIEW_CAPTAIN"); captain >= 0) {
      c.view_captain = captain;
    }
  }
  if (const char* text = env_value("QSTL_CH_STAGE")) {
    if (const auto course = parse_u32(text); course && *course <= kMaxChStage) {
      c.ch_stage = static_cast<std::int32_t>(*course);
    } else {
      net_log("bad QSTL_CH_STAGE '%s' (0 to %u); ignored", text, kMaxChStage);
    }
  }
}

// Accepts "--name=value" and, for options that need a value, "--name value". Unknown options are
// skipped without a message, since the session reads the same arguments for its own.
void parse_args(Config& c, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr || std::strncmp(arg, "--", 2) != 0) continue;
    const char* equals = std::strchr(arg + 2, '=');
    // Cuts at the first equals sign only: "--record=a=b" gives the name "record" and the value
    // "a=b".
    const std::string name = equals != nullptr ? std::string(arg + 2, equals) : std::string(arg + 2);
    const OptionName* option = find_option(name);
    if (option == nullptr) continue;
    const char* value = equals != nullptr ? equals + 1 : nullptr;
    // An option whose value is optional never takes the next argument: in "--headless-ticks 0" the
    // 0 is skipped as a stray word and the mode is on.
    if (value == nullptr && option->takes_value) {
      if (i + 1 < argc && argv[i + 1] != nullptr) {
        // Moves the loop past the value so that it isn't read as an option itself. It is taken as
        // it stands, even if it begins with two dashes.
        value = argv[++i];
      } else {
        net_log("--%s needs a value", option->name);
        continue;
      }
    }
    apply_option(c, option->opt, value);
  }
}

// Looks for names only and parses no values; read_options() uses it to tell whether an early build
// has missed something.
bool has_harness_option(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg == nullptr || std::strncmp(arg, "--", 2) != 0) continue;
    const char* equals = std::strchr(arg + 2, '=');
    const std::string name = equals != nullptr ? std::string(arg + 2, equals) : std::string(arg + 2);
    if (find_option(name) != nullptr) return true;
  }
  return false;
}

// Tells whether two paths lead to one file. Empty paths never match, so two unused logs are no
// clash.
bool same_path(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code error;
  // For files that both exist, this also finds links to the same file, whose names may have
  // nothing in common.
  if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error) &&
      std::filesystem::equivalent(a, b, error)) {
    return true;
  }
  // An output log often doesn't exist yet, so the names are compared in resolved form:
  // "/logs/./run.log" and "/logs/run.log" are equal. If resolving fails, the paths count as
  // different.
  const auto ca = std::filesystem::weakly_canonical(a, error);
  if (error) return false;
  const auto cb = std::filesystem::weakly_canonical(b, error);
  return !error && ca == cb;
}

// Publishes the configuration, then runs the start-up checks in an order that matters: path
// clashes before any file is opened, and the replay before the seed is reported.
void apply_config(const Config& config) {
  RunState& s = run_state();
  // Set before anything else, so that an ensure_config() call made while this runs returns at once
  // instead of building a second configuration.
  s.built = true;
  s.config = config;
  // Refers to the stored copy rather than the argument, so later changes to the stored
  // configuration show up here too.
  const Config& c = s.config;
  // Two levels: "on" needs a log, a replay, a stage or the tick trace, while "active" also covers
  // plain flags. With only "--seed 7" the harness is active but not on, and the summary says
  // "harness off, flags only". Without either, no check runs and nothing is printed.
  s.harness_on = !c.record_path.empty() || !c.replay_path.empty() || !c.checksum_path.empty() ||
                 !c.verify_path.empty() || c.vs_stage >= 0 || c.ch_stage >= 0 || c.tick_trace;
  s.harness_active = s.harness_on || c.seed_given || c.headless || c.latency_probe || c.exit_after_given;
  if (!s.harness_active) return;

  constexpr const char* kClash = "an output log is on the path of another log";
  // Each output log is compared with every other log. The replay and verify logs are not compared
  // with each other, since both are only read.
  if (same_path(c.record_path, c.checksum_path) || same_path(c.record_path, c.replay_path) ||
      same_path(c.record_path, c.verify_path)) {
    qstl::net::fail_with(kClash, c.record_path);
  }
  if (same_path(c.checksum_path, c.replay_path) || same_path(c.checksum_path, c.verify_path)) {
    qstl::net::fail_with(kClash, c.checksum_path);
  }
  if (c.vs_stage >= 0 && c.ch_stage >= 0) {
    qstl::net::fail_with("--vs-stage and --ch-stage exclude each other", "--ch-stage");
  }
  if (!c.replay_path.empty()) load_replay(c.replay_path);
  // Needs the replay loaded above, whose header seed wins over a given one. The warning appears
  // only when the two differ.
  if (s.replay.loaded && c.seed_given && c.seed != s.replay.h.seed) {
    net_log("warning: --seed %u ignored: the replay header's seed %u is used", c.seed, s.replay.h.seed);
  }
  // Append mode creates a missing file but keeps the contents of an existing one, which "wb" would
  // wipe during a mere check.
  check_openable(c.record_path, "ab", "cannot create output log");
  check_openable(c.checksum_path, "ab", "cannot create output log");
  check_openable(c.verify_path, "rb", "cannot open checksum verify log");
  warn_replay_overrides();
  // Logs written later carry the build hash: hash the executable now, at
  // start-up, rather than on the game thread when the session starts.
  if (s.harness_on) build_hash();

  char seed_text[32];
  if (s.replay.loaded) {
    std::snprintf(seed_text, sizeof seed_text, "%u(replay)", s.replay.h.seed);
  } else if (c.seed_given) {
    std::snprintf(seed_text, sizeof seed_text, "%u", c.seed);
  } else {
    std::snprintf(seed_text, sizeof seed_text, "clock");
  }
  std::string suffix;
  if (captains() >= 3) suffix += ", players=" + std::to_string(captains());
  if (ch_stage() >= 0) suffix += ", ch-stage=" + std::to_string(ch_stage());
  net_log("%s (record=%s, replay=%s, checksum=%s, verify=%s, vs-stage=%d, seed=%s, headless=%d%s)",
          s.harness_on ? "harness on" : "harness off, flags only", path_or_dash(c.record_path),
          path_or_dash(c.replay_path), path_or_dash(c.checksum_path), path_or_dash(c.verify_path), vs_stage(),
          seed_text, c.headless ? 1 : 0, suffix.c_str());
}

// For queries that may come before read_options(). The first call builds from the environment;
// later ones return at once.
void ensure_config() {
  RunState& s = run_state();
  if (s.built) return;
  Config config;
  read_environment(config);
  // Lets read_options() tell this early build from its own and refuse command-line options that
  // came too late.
  s.built_lazily = true;
  apply_config(config);
}

void read_options(int argc, char** argv) {
  // The self-test reads nothing but the environment and ends the process.
  if (env_flag("QSTL_RNG_SELFTEST")) rng_selftest();
  RunState& s = run_state();
  if (s.built) {
    // A query that ran before main built the configuration from the
    // environment alone. Dropping the command line's harness options would
    // turn a record or verify run into a plain one that still reports
    // success, so refuse to go on.
    if (s.built_lazily && has_harness_option(argc, argv)) {
      qstl::net::fail(
          "harness options on the command line cannot apply: the harness "
          "configuration was built from the environment before they were read");
    }
    return;
  }
  Config config;
  read_environment(config);
  // Must follow read_environment(), so that options replace variables: with QSTL_SEED=5 and
  // "--seed 7" the seed is 7.
  parse_args(config, argc, argv);
  apply_config(config);
  const Config& c = s.config;
  // Comes after apply_config() because it passes on the stored settings. The third argument is
  // true for a replay or a headless run.
  qstl::session::read_options(argc, argv, !c.replay_path.empty() || c.headless, c.vs_stage, c.ch_stage);
  // An online session needs the harness active even when no harness option was given, so this adds
  // to what apply_config() decided.
  if (qstl::session::online_configured()) s.harness_active = true;
  // Passed on only if given, so an explicit 0 is still forwarded while an absent option leaves the
  // limit untouched.
  if (c.exit_after_given) qstl::session::set_tick_limit(c.exit_after);
  read_net_test_values(s.net_test);
  // A slew asked for by the test variable also makes the harness active; the other test values
  // don't.
  if (s.net_test.slew_ns != 0) s.harness_active = true;
}

}  // namespace qstl::harness
