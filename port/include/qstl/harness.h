// The test harness and lockstep session as the runtime core sees them:
// whether a record, replay, checksum or online run is active, its tick and
// its exit status. Outside such a run every query answers "no run".
#pragma once

#include <cstdint>

namespace qstl::harness {

// Reads the harness environment and command-line options and the online
// options. An invalid option ends the process with exit code 2.
void read_options(int argc, char** argv);

// Announces the frame-order probe when it is enabled (late-sampling margin
// in microseconds, below 1 for off).
void probe_init(long long late_sample_us);
// Whether the probe is on, and its end-of-run step.
bool probe_enabled();
void probe_end();

// A replay, record or checksum run, or a session lock, pins the settings.
bool settings_locked();
int current_tick();
bool online_lockstep();
bool headless();
bool run_finished();
// 0 outside a harness run; see the exit-code table in the README.
int exit_status();
// The end-of-run step: final logs and the session's end notice.
void end_run();
// 1 "update" (update before draw) or 0 "draw".
int tick_order();
bool online_running();
bool tick_inputs_ready(uint32_t tick);
void poll_online();
void set_synced_settings_hash(uint32_t hash);
uint32_t synced_settings_hash();
int vs_stage();
int challenge_stage();

}  // namespace qstl::harness
