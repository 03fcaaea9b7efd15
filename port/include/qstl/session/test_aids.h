// File: qstl/session/test_aids.h
//
// Developer aids beside the harness: the self-test of the three-stream
// random-number generator that lockstep play relies on, and the per-tick
// performance summary of the simulation. Both report on standard error and
// never change what the game simulates.
//
// Threads: the self-test runs on the main thread before anything else (it
// starts and joins short-lived threads of its own); the perf sampler runs
// on the game thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/os/rng.h"

namespace qstl::harness {

// The generator operations the self-test drives; `real_rng_ops` gives the
// program's own generator.
struct RngOps {
  void (*srand)(std::uint32_t seed);
  int (*rand)();
  std::uint32_t (*mix32)(std::uint32_t x);
  std::uint32_t (*get_state)(int stream);
  void (*set_sim_state)(std::uint32_t state);
  void (*pres_scope_enter)();
  std::int32_t (*pres_scope_leave)();
  void (*draw_scope_enter)();
  std::int32_t (*draw_scope_leave)();
  void (*set_handoff)(bool on);
  void (*set_session)(bool on);
  void (*get_counters)(qstl::rng::Counters* out);
  void (*set_perturbation)(std::uint32_t pres, std::uint32_t other);
};
const RngOps& real_rng_ops();

// Runs every check against `ops`, printing "qstl: net: rng selftest:
// FAILED: <check>" for each failure and then the PASS or FAIL line. True
// when nothing failed.
bool run_rng_selftest(const RngOps& ops);
// Runs the checks, flushes every stream and ends the process: status 0 on a
// pass, 1 on a failure.
[[noreturn]] void rng_selftest(const RngOps& ops);
[[noreturn]] void rng_selftest();

// QSTL_PERF, read once.
bool perf_enabled();
// Start of each game-section update and end of its simulation.
void perf_tick_begin();
void perf_sim_end();
// Marks the current pass as interrupted by a non-simulated span: its time
// is not counted as a pass.
void perf_mark_interrupted();
// Prints the perf summary line when perf is on (session end).
void perf_summary();
// The summary line for these samples (ms) and pass totals, without the
// "qstl: net: " prefix.
std::string perf_summary_text(const std::vector<float>& sim_ms, double pass_total_ms,
                              std::uint64_t pass_count);

// Perf state back to its start (tests).
void reset_perf_for_test();

}  // namespace qstl::harness
