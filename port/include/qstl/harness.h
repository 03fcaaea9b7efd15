// File: qstl/harness.h
//
// The test harness as the rest of the program sees it: the options that
// turn a run into a recorded, replayed, checksummed or headless one, the
// effective match values (an online match's configuration first, then a
// loaded replay's header, then the options), the tick input hook that the
// kit's pad read calls once per read, and the end of a harness run with its
// exit status.
//
// Threads: everything runs on the game thread except `on_crash_screen`
// (any emulated thread), the settings lock (any thread) and `build_hash`
// (any thread). The configuration is built once, by `read_options` in main
// before other threads start, and is read-only afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PadStatus;

namespace qstl::checksum {
struct StateHashes;
}

namespace qstl::harness {

// Reads the harness environment and command line, publishes the
// configuration (printing the summary line of an active run) and reads the
// online options. Runs the random-number self-test when asked. An option
// that cannot be honoured ends the process with status 2.
void read_options(int argc, char** argv);

// Builds the configuration from the environment alone when `read_options`
// has not run yet; every query below calls it first. A configuration built
// this way is kept: a later `read_options` does not read its command line,
// and ends the process with status 2 when that command line holds harness
// options it would otherwise drop.
void ensure_config();

// Effective values.
bool settings_locked();
// True while a replay, record or checksum run or an online session lock is
// in force: the kit then ignores its soft-reset combination.
bool session_locked();
bool headless();
// --tick-trace / QSTL_TICK_TRACE: the game prints one line per tick.
bool tick_trace();
bool latency_probe();
int vs_stage();
int ch_stage();
int captains();
float sim_k(float fallback);
int tick_order();
int handicap(int team);
int view_captain();
std::uint32_t boot_seed(std::uint32_t game_seed);
std::optional<std::uint32_t> harness_seed();
std::uint32_t seed_option();
bool online_match_running();
int local_seat();
bool tick_inputs_ready(std::uint32_t tick);
void poll_online();

// Setters of the online match start and the settings start-up.
void force_active();
void set_settings_lock(bool locked);
void clear_settings_lock();
void set_synced_hash(std::uint32_t hash);
std::uint32_t synced_hash();

// The harness session: start (also from stage starts), reseed of later
// stage starts (n counts stage starts of the process, from 0).
void start_session();
void floor_reseed(std::uint32_t n);
bool session_running();
std::uint32_t current_tick();

// The end of a harness run: whether it must end now, the end-of-run step
// and the process's exit status (0 outside a harness run).
bool run_should_end();
void finish_run();
int exit_code();
void end_session();
void close_logs();
// Notes a failed write to the "record" or "checksum" log once.
void check_write(bool ok, const char* log_name);

// Called whenever the kit's crash screen polls the pads. In a headless run
// it ends the process with status 5.
void on_crash_screen();
// A stage option that cannot be applied: in a harness run, ends the
// process with status 2 after closing the logs; otherwise returns.
void fail_start(const char* message);

// The tick input hook: called by the kit's pad read with the four pad
// statuses of ports 0 to 3, which it may replace. May end the process.
void tick_input_hook(PadStatus* status);
// The event code of the current replayed tick (0 when none).
std::uint8_t replay_event();

// Replay logs: this run's content (called by the mods loader), the path of
// the log being written, and the hash of this program's executable.
void set_content(const std::array<std::uint8_t, 32>* mods_digest, const std::string* mods_text);
std::string record_path();
// Whether this game-section tick is checksummed, and the C line of a
// filled state record (nothing for null).
bool checksum_due();
void log_checksum(const qstl::checksum::StateHashes* hashes);
// The checksum lines an online match keeps in memory, oldest first.
std::vector<std::string> last_lines();
std::uint64_t build_hash();

}  // namespace qstl::harness

// Non-simulated spans (loading passes) keep the tick still and the pads
// neutral. Called by the game's section hooks.
extern "C" {
void t2_net_nonsim_enter();
void t2_net_nonsim_leave();
int t2_net_nonsim_depth();
}
