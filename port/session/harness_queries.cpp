// The effective match values: an online match's configuration first, then
// a loaded replay's header, then the harness options; and the setters of
// the published state.
#include <algorithm>
#include <cstdio>
#include <new>

#include "qstl/harness.h"
#include "qstl/session/game_thread.h"
#include "session/harness_testing.h"
#include "session/run_state.h"

namespace qstl::harness {
namespace {

// Resolves the match values in force from an online match, a loaded replay and the options, and
// owns the single RunState that the harness code shares. The precedence is not uniform: the stage
// queries put a replay before the options, whereas sim_k and tick_order let a given option beat
// the replay. harness_seed and seed_option read the state without calling ensure_config, so their
// callers must have done so. An absent value comes back as -1, an empty optional or a default.
const char* order_word(int order) { return order == 1 ? "update" : "draw"; }

}  // namespace

RunState& run_state() {
  static RunState state;
  return state;
}

bool settings_locked() {
  RunState& s = run_state();
  // A set lock answers at once, without ensure_config; otherwise settings are locked only when the
  // harness is both active and on.
  if (s.settings_lock.load() != 0) return true;
  ensure_config();
  return s.harness_active && s.harness_on;
}

bool session_locked() { return settings_locked(); }

bool headless() {
  ensure_config();
  return run_state().harness_active && run_state().config.headless;
}

bool tick_trace() {
  ensure_config();
  return run_state().harness_active && run_state().config.tick_trace;
}

bool latency_probe() {
  ensure_config();
  return run_state().harness_active && run_state().config.latency_probe;
}

int vs_stage() {
  ensure_config();
  const RunState& s = run_state();
  if (!s.harness_active) return -1;
  if (qstl::session::match_started()) {
    const auto config = qstl::session::match_config();
    // A mode 2 stage belongs to ch_stage, so for a started match at most one of the two queries
    // yields a stage.
    return config.mode == 2 ? -1 : config.stage;
  }
  // A header stage of 255 stands for no stage and becomes -1, while 7 stays 7.
  if (s.replay.loaded && s.replay.h.start_mode == 1) return s.replay.h.stage == 255 ? -1 : s.replay.h.stage;
  if (s.replay.loaded && s.replay.h.start_mode == 2) return -1;
  return s.config.vs_stage;
}

int ch_stage() {
  if (qstl::session::match_started()) {
    const auto config = qstl::session::match_config();
    return config.mode == 2 ? config.stage : -1;
  }
  ensure_config();
  const RunState& s = run_state();
  if (!s.harness_active) return -1;
  if (s.replay.loaded && s.replay.h.start_mode == 2) return s.replay.h.stage;
  if (s.replay.loaded && s.replay.h.start_mode == 1) return -1;
  return s.config.ch_stage;
}

int captains() {
  if (qstl::session::match_started()) {
    const auto config = qstl::session::match_config();
    return config.mode == 2 ? 2 : config.seats;
  }
  ensure_config();
  const RunState& s = run_state();
  // Without a versus stage the count is 2, whatever the replay header or the player option holds.
  if (!s.harness_active || vs_stage() < 0) return 2;
  if (s.replay.loaded) return s.replay.h.captains;
  return s.config.vs_players > 0 ? s.config.vs_players : 2;
}

float sim_k(float fallback) {
  // The caller's fallback applies only while settings are unlocked; once they are locked, the last
  // resort is 3.6 instead.
  if (!settings_locked()) return fallback;
  if (qstl::session::match_started()) return qstl::session::match_config().simK;
  const RunState& s = run_state();
  if (s.config.sim_k > 0.0f) return s.config.sim_k;
  if (s.replay.loaded && s.replay.h.sim_k > 0.0f) return s.replay.h.sim_k;
  return 3.6f;
}

int tick_order() {
  ensure_config();
  RunState& s = run_state();
  if (qstl::session::match_started()) return qstl::session::match_config().tickOrder;
  if (s.replay.loaded) {
    if (s.config.tick_order < 0) return s.replay.h.tick_order;
    // With the option at 0 and the header at 1, this logs once and returns 0; the flag stops later
    // queries from repeating the line.
    if (s.config.tick_order != s.replay.h.tick_order && !s.tick_order_warned) {
      s.tick_order_warned = true;
      net_log("tick order %s overrides the replay header's %s", order_word(s.config.tick_order),
              order_word(s.replay.h.tick_order));
    }
    return s.config.tick_order;
  }
  return s.config.tick_order >= 0 ? s.config.tick_order : 1;
}

int handicap(int team) {
  if (team < 0 || team > 1) return 0;
  if (qstl::session::match_started()) {
    const auto config = qstl::session::match_config();
    return config.handicap[static_cast<std::size_t>(team)];
  }
  ensure_config();
  const RunState& s = run_state();
  if (s.harness_active && s.replay.loaded && s.replay.h.version == 5) return s.replay.h.handicap[team];
  return 0;
}

int view_captain() {
  ensure_config();
  RunState& s = run_state();
  const bool online = qstl::session::match_started();
  // A two-captain online match forces -1 even when the option is set. With more captains the
  // option wins, then the local seat, where a negative seat is raised to 0.
  if (online && captains() <= 2) {
    if (s.config.view_captain >= 0 && !s.view_captain_warned) {
      s.view_captain_warned = true;
      net_log("--view-captain is ignored in a 2-seat online session (stock split)");
    }
    return -1;
  }
  if (s.config.view_captain >= 0) return s.config.view_captain;
  if (online) return std::max(qstl::session::local_seat(), 0);
  return -1;
}

std::optional<std::uint32_t> harness_seed() {
  const RunState& s = run_state();
  if (s.replay.loaded) return s.replay.h.seed;
  if (s.config.seed_given) return s.config.seed;
  return std::nullopt;
}

std::uint32_t boot_seed(std::uint32_t game_seed) {
  ensure_config();
  RunState& s = run_state();
  if (!s.harness_active) return game_seed;
  // Keeps only the first game seed. choose_seed falls back to it when neither a replay nor the
  // option supplies one.
  if (!s.boot_seed_known) {
    s.boot_seed_known = true;
    s.boot_seed = game_seed;
  }
  return harness_seed().value_or(game_seed);
}

std::uint32_t seed_option() {
  const RunState& s = run_state();
  return s.config.seed_given ? s.config.seed : 0;
}

bool online_match_running() { return qstl::session::match_started() && !qstl::session::ended(); }

int local_seat() { return qstl::session::match_started() ? qstl::session::local_seat() : -1; }

bool tick_inputs_ready(std::uint32_t tick) {
  return qstl::session::match_started() ? qstl::session::inputs_ready(tick) : true;
}

void poll_online() { qstl::session::poll(true); }

void force_active() {
  RunState& s = run_state();
  s.built = true;
  s.harness_active = true;
}

void set_settings_lock(bool locked) { run_state().settings_lock.store(locked ? 1 : 0); }
void clear_settings_lock() { run_state().settings_lock.store(0); }
void set_synced_hash(std::uint32_t hash) { run_state().synced_hash = hash; }
std::uint32_t synced_hash() { return run_state().synced_hash; }

std::string record_path() {
  RunState& s = run_state();
  // start_session assigns this string under the same mutex, so the copy is made while holding it.
  // Code that already holds the mutex must not call this.
  const std::lock_guard<std::mutex> lock(s.mutex);
  return s.record_file_path;
}

}  // namespace qstl::harness

namespace qstl::harness::testing {

void reset() {
  RunState& s = run_state();
  for (std::FILE* file : {s.record_file, s.checksum_file, s.verify_file}) {
    if (file != nullptr) std::fclose(file);
  }
  // Rebuilding in place keeps references from run_state() on the same storage. The mutex is
  // destroyed too, so no other thread may be using the state; the files are closed first because
  // their handles go with the old object.
  s.~RunState();
  new (&s) RunState();
}

}  // namespace qstl::harness::testing
