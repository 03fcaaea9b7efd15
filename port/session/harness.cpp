// The harness state of a plain run. Record, replay, checksum and online runs
// plug in here once the session core exists; until then no run is ever
// active and every query gives the answer of a normal game.
#include "qstl/harness.h"

#include "qstl/online.h"

namespace qstl::harness {
namespace {

// Written on the main thread during start-up, read afterwards.
uint32_t g_synced_settings_hash = 0;

}  // namespace

void read_options(int argc, char** argv) {}

void probe_init(long long late_sample_us) {}
bool probe_enabled() { return false; }
void probe_end() {}

bool settings_locked() { return false; }
int current_tick() { return 0; }
bool online_lockstep() { return false; }
bool headless() { return false; }
bool run_finished() { return false; }
int exit_status() { return 0; }
void end_run() {}
int tick_order() { return 1; }
bool online_running() { return false; }
bool tick_inputs_ready(uint32_t tick) { return true; }
void poll_online() { qstl::online::poll(true); }

void set_synced_settings_hash(uint32_t hash) { g_synced_settings_hash = hash; }
uint32_t synced_settings_hash() { return g_synced_settings_hash; }

int vs_stage() { return -1; }
int challenge_stage() { return -1; }

}  // namespace qstl::harness
