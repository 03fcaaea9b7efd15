// File: qstl/game_hooks.h
//
// The points of the game's own flow where the harness and the lockstep
// clock act: the early update that runs a game section's update right after
// the frame wait (before its draw), the loading passes that run frames
// without simulating, and the synchronous wait for a disc job. The game sits
// above this library, so it hands in what only it can judge (whether a
// section may update early, how to read the pads). Game thread only.
#pragma once

#include <cstdint>

namespace qstl::game_hooks {

// The game's judgement of an armed section: runs the section's update when
// it is the running play section (single-player or versus) of the game's
// flow, and answers whether it ran.
using EarlyUpdateRunner = bool (*)(void* section);
void set_early_update_runner(EarlyUpdateRunner runner);

// At the start of each frame of a section loop, after the pads are read:
// arms the section and clears both ran-early flags.
void arm_early_update(void* section);
// Called by the kit's display right after the frame wait: takes (and
// clears) the armed section and, when the pacer lets the update run before
// the draw, hands it to the runner. When the runner ran it, both ran-early
// flags are set.
void run_early_update();
// The consumed ran-early flag, cleared by the call: the section loop skips
// its own update when it is set.
bool take_ran_early();
// Whether an early update ran this frame.
bool ran_early();
// True while the runner runs an early update.
bool inside_early_update();

// A loading pass: enter before a loop that runs frames without simulating.
// The first pass entered inside an early update tells the end-of-frame hook
// to skip its next run once.
void section_nonsim_enter();
// Whether leaving now must read the pads once first: a running harness
// session (not stopped by the crash screen) leaving its outermost span.
bool section_nonsim_leave_reads_pads();
void section_nonsim_leave();

// Called after the game's main thread posted a disc job. While a harness
// session runs, waits until `done(request)` answers true, leaving the
// emulated scheduler for 50 us sleeps, and prints
// "qstl: net: DVD wait over 30 s (deadlock?)" once per run after 30 s.
// Otherwise returns at once. `on_main_thread` is the caller's judgement of
// whether it is the game's main thread.
void dvd_wait(bool (*done)(void* request), void* request, bool on_main_thread);

// The host's high-resolution counter in seconds. `counter_seconds` is its
// conversion: the whole seconds and the remainder are taken apart first, so
// nothing overflows for counters of any rate that have run for years.
double now_seconds();
double counter_seconds(std::uint64_t counts, std::uint64_t frequency);

// QSTL_VS_HANDICAP read once: a whole number from 1 to 10 is taken (and
// announced once on standard output, since checksums then differ from a
// run without it); anything else gives 0.
int vs_handicap_aid();
// The handicaps a forced versus stage stores: each positive harness
// handicap for its team; with neither and no online match, a positive aid
// for both teams. Other entries keep the stage's values.
void apply_handicaps(std::int32_t team_handicap[2]);
// Whether a 2D scene id is one of the game's own menu screens (pause,
// cave pause, items, map, versus pause, continue): the port's menu bar
// then stays closed.
bool is_game_menu_scene(int scene_id);

// The title's auto-start of a run with a versus or challenge stage: while
// such a stage is configured and no choice was reported yet, counts title
// frames and answers true from the 30th on.
bool title_autostart_poll();
// Once the auto-start fired: reports it (once) and answers the challenge
// choice (1) when a challenge stage is set, else the versus choice (2).
// Otherwise answers `choice` unchanged.
int title_autostart_choice(int choice);

// Sleeps n nanoseconds with the precise sleep until now + n.
void sleep_ns(std::int64_t n);

// A forced stage's target: the versus or challenge title state and its
// section, as the game lets the hooks reach them. `context` is null when
// the section or the state is missing.
struct StageTarget {
  void* context = nullptr;
  // The size of the section's stage (or course) list; -1 without one.
  int (*list_size)(void* context) = nullptr;
  void (*set_game_mode)(void* context, int mode) = nullptr;
  // Stores the stage at the index in the section with its names, plant
  // creature counts and (versus) spray stocks; false when the list holds
  // no data there.
  bool (*store_stage)(void* context, int index) = nullptr;
  // The section's two team handicaps (versus only).
  std::int32_t* (*handicaps)(void* context) = nullptr;
  // The battle timer (versus: the stage's time + 0.999; challenge: 0) and
  // the stage-select direction -2.
  void (*start_timer)(void* context) = nullptr;
  // The state change to the loading state with an empty argument.
  void (*enter_loading)(void* context) = nullptr;
};
// Asked when the versus (or challenge) title state would open its stage
// menu: applies the harness's forced stage and answers true, or false when
// none is forced. A stage that cannot be applied ends the run with
// status 2.
bool apply_vs_stage(const StageTarget& target);
bool apply_ch_stage(const StageTarget& target);

// What the start of a game tick's update and the port's menus ask of the
// game. Any entry may be null.
struct FlowOps {
  // The captain manager (its identity; null for none), the number of
  // captains it was created for, and captain i: false when missing.
  void* (*captain_mgr)() = nullptr;
  int (*captain_mgr_size)() = nullptr;
  bool (*captain)(int i, float* x, float* z, bool* alive, int* squad) = nullptr;
  // Captain i, when present and alive, takes 10,000 damage without hit
  // effects.
  void (*kill_captain)(int i) = nullptr;
  // The camera manager's update for the tick (with the pause's input lock
  // lifted around it) and the view-matrix copies.
  void (*update_cameras)() = nullptr;
  // Whether a game is under way that a quit would lose.
  bool (*game_in_progress)() = nullptr;
  // The game's 2D screen manager's current scene id; -1 for none.
  int (*current_scene)() = nullptr;
};
void set_flow_ops(const FlowOps& ops);
// The start of each game tick's update: the perf sampler's tick start,
// the replay's kill event, the camera update and the stats step.
void section_update_begin();
// QSTL_NPLAYER_STATS is exactly "1" (read once).
bool stats_enabled();
// The stats step: walked distance and largest formation per captain, and
// a line per captain every 1800 harness ticks.
void stats_tick();
// The port menus' questions.
bool game_in_progress();
bool game_menu_open();

// Puts every record back to its start state (tests).
void reset_for_test();

}  // namespace qstl::game_hooks
