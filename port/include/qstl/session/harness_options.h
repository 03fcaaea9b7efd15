// File: qstl/session/harness_options.h
//
// The harness configuration record and the parsers of its option values,
// shared by the environment and the command line. Parsers print nothing
// except `parse_players`, which ends the process on a bad value, and
// `parse_view_captain`, which reports one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qstl::harness {

struct Config {
  std::string record_path;
  std::string replay_path;
  std::string checksum_path;
  std::string verify_path;
  bool seed_given = false;
  std::uint32_t seed = 0;
  std::int32_t vs_stage = -1;  // 0 to 254, -1 none
  bool headless = false;
  bool latency_probe = false;
  bool exit_after_given = false;
  std::uint32_t exit_after = 0;
  std::uint32_t checksum_interval = 30;
  std::int32_t tick_order = -1;  // 1 update first, 0 draw first, -1 not given
  float sim_k = 0.0f;            // 1.0 to 3.6, 0 not given
  std::int32_t vs_players = 0;   // 2 or 4, 0 not given
  std::int32_t view_captain = -1;
  std::int32_t ch_stage = -1;  // 0 to 29, -1 none
  bool tick_trace = false;     // one trace line per game tick on standard output
};

// The test values of the QSTL_NET_TEST_* variables.
struct NetTestValues {
  std::uint32_t desync_tick = 0;
  std::uint32_t leave_tick = 0;
  std::uint32_t hang_tick = 0;
  std::uint32_t hang_ms = 120'000;
  std::int64_t slew_ns = 0;
};

// Unsigned 32-bit with an automatic base ("0x" hexadecimal, leading "0"
// octal); leading spaces and tabs are skipped, then a digit must follow and
// the number must use the rest of the text. Null or empty: no value.
std::optional<std::uint32_t> parse_u32(const char* text);
// The variable exists, is not empty and is not exactly "0".
bool env_flag(const char* name);
// "update", "update-first", "1" give 1; "draw", "draw-first", "0" give 0;
// anything else -1.
int parse_tick_order(const char* text);
// A decimal number from 1.0 to 3.6 (the single-precision 3.6 included),
// rounded to single precision; no value otherwise.
std::optional<float> parse_sim_k(const char* text);
// 2 or 4; any other value prints the players message and exits with 2.
int parse_players(const char* text, const char* option_name);
// 0 to 3; any other value prints the captain message and gives -1.
int parse_view_captain(const char* text, const char* option_name);
// QSTL_NET_TEST_HANG_AT: "T" or "T:MS", both decimal; MS at most 600,000
// (120,000 when not given).
void parse_hang(const char* text, std::uint32_t* tick, std::uint32_t* ms);

// The environment's part of the configuration, in the table's order.
void read_environment(Config& config);
// The command line's part: every "--name" or "--name=value" of the harness
// table after argv[0]; other arguments are left to their own readers.
void parse_args(Config& config, int argc, char** argv);
// Whether the command line holds any harness option.
bool has_harness_option(int argc, char** argv);

// Publishes a configuration: the harness flags, the output-log checks, the
// replay load, the warnings and the summary line. Ends the process with
// status 2 on a clash, an exclusion or an unusable log.
void apply_config(const Config& config);

// Whether two paths name the same file: the same text, the same existing
// file, or equal weakly canonical forms.
bool same_path(const std::string& a, const std::string& b);

}  // namespace qstl::harness
