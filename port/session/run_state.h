// File: session/run_state.h
//
// The harness run's program-wide state: the published configuration, the
// session's counters and log files, and the loaded replay. One instance,
// zero-initialised at start. The configuration part is written once on the
// main thread before other threads start; the session part belongs to the
// game thread, and `mutex` guards the log files, the record writes, the
// checksum chain, a local tick's advance and the session start and end.
// `crash_stopped` is exchanged atomically by the crash stop, which runs on
// whichever emulated thread shows the crash screen and only tries the mutex.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "qstl/session/harness_options.h"
#include "qstl/session/replay_log.h"

namespace qstl::harness {

// The loaded replay: its header (before any load the defaults: stage 255,
// tick order 1, captains 2, everything else 0) and its records.
struct ReplayState {
  bool loaded = false;
  ReplayHeader h;
  std::vector<std::uint8_t> records;  // h.tick_count x 48 bytes
};

struct RunState {
  // Published configuration.
  bool built = false;
  bool built_lazily = false;
  bool harness_active = false;
  bool harness_on = false;
  Config config;
  std::atomic<int> settings_lock{0};
  std::uint32_t synced_hash = 0;
  NetTestValues net_test;

  // This run's content, set by the mods loader.
  std::array<std::uint8_t, 32> mods_digest{};
  std::string mods_text;
  bool mods_off = true;

  ReplayState replay;

  // Session.
  std::mutex mutex;
  bool session_running = false;
  bool session_ended = false;
  std::atomic<bool> crash_stopped{false};
  std::uint32_t tick = 0;
  std::uint64_t hook_calls = 0;
  std::int32_t end_calls = 0;
  std::uint8_t event = 0;
  std::uint32_t session_seed = 0;
  bool boot_seed_known = false;
  std::uint32_t boot_seed = 0;
  std::int32_t nonsim_depth = 0;
  std::uint32_t last_logged_tick = 0xFFFFFFFFu;
  std::uint32_t running_crc = 0xFFFFFFFFu;
  std::uint32_t lines = 0;
  std::FILE* record_file = nullptr;  // guarded by mutex
  std::string record_file_path;
  std::uint32_t records_written = 0;
  std::FILE* checksum_file = nullptr;  // guarded by mutex
  std::FILE* verify_file = nullptr;    // guarded by mutex
  // An online match's last checksum lines, oldest first (at most 64), for
  // its desync report; guarded by mutex.
  std::deque<std::string> match_lines;
  bool verify_mismatch = false;
  bool write_error = false;
  bool left_by_test = false;
  bool online_end_done = false;
  bool nonsim_leave_warned = false;
  bool tick_order_warned = false;
  bool view_captain_warned = false;
  // The slew test step.
  bool slew_pending = false;
  bool slew_done = false;
  std::uint32_t slew_target = 0;
  std::int64_t slew_t0 = 0;
};

RunState& run_state();

// Runs with the harness mutex held: the L line when due (checksum log).
void log_light_line();
// Appends a line to the checksum log and verifies it; mutex held.
void write_log_line(const std::string& line);
// The checksum log's header lines; mutex held.
void write_checksum_header(std::FILE* file);
// The E line at session end; mutex held.
void write_end_line();
// CRC-32 (IEEE, reflected) over two 32-bit little-endian words.
std::uint32_t crc32_words(std::uint32_t a, std::uint32_t b);

// Opens an outside file for reading without blocking on a FIFO or device:
// only a regular file opens. Null when it cannot be opened.
std::FILE* open_input_file(const std::string& path, const char* mode);

// Prints "qstl: net: " and the formatted text (cut to 1,023 bytes) and a
// line break to standard error, and flushes it.
void net_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Bytes outside 32 to 126 become "?"; an empty text reads "none".
std::string printable(const std::string& text);
// 64 lower-case hexadecimal characters.
std::string hex_digest(const std::array<std::uint8_t, 32>& digest);

// The replay log: header writer (false on a short write), reader (exits 2
// on any refusal), the header-wins warnings of apply_config.
bool write_replay_header(std::FILE* file);
void load_replay(const std::string& path);
void warn_replay_overrides();
// The record path of an online session (pruning the sessions folder).
std::string online_record_path();

// Ends the process at once with the status, after flushing every stream.
[[noreturn]] void exit_now(int status);

}  // namespace qstl::harness
