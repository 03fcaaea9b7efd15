// File: qstl/os/rng.h
//
// The game's random-number generator, which replaces the C library's `rand`
// and `srand`. Draws are split into three streams so that lockstep machines
// draw the same simulation numbers in the same order whatever presentation
// code and other threads do:
//
//   SIM    the simulation: the seeding thread outside every scope, and other
//          threads while the hand-off is set;
//   PRES   presentation: the seeding thread inside a presentation or draw
//          scope;
//   OTHER  every other thread outside a hand-off (guarded by a spin lock).
//
// Every stream is the console C library's linear congruential generator
// (state * 1103515245 + 12345, result bits 16-30), so a seed gives the same
// numbers on every machine. While counting is on (from the first session
// start), draws are counted per kind, and with QSTL_RNG_AUDIT set the call
// sites of presentation-looking draws outside a presentation scope and of
// other-thread draws in a session are recorded and reported when the
// session ends. QSTL_RNG_PERTURB ("pres=<u32>,other=<u32>") changes the
// PRES and OTHER seeds for tests without touching SIM.
//
// Threads: `srand`, the scopes, the session flag and the SIM state belong to
// the simulation thread; `rand` may be called from any thread; other threads
// draw SIM only during a hand-off, while the simulation thread waits.
#pragma once

#include <cstdint>

namespace qstl::rng {

// Draw counts by kind, each counted only while counting is on.
struct Counters {
  std::uint64_t sim = 0;               // simulation thread, outside every scope
  std::uint64_t handoff = 0;           // other threads during a hand-off
  std::uint64_t pres = 0;              // simulation thread, presentation scope
  std::uint64_t draw_unflagged = 0;    // simulation thread, draw scope only
  std::uint64_t other = 0;             // other threads outside a hand-off
  std::uint64_t other_in_session = 0;  // the same, while a session runs
};

// One draw, 0 to 32767, from the stream the calling thread and its scopes
// choose. Before the first `srand` every draw uses SIM.
int rand();

// Seeds SIM with seed and PRES and OTHER with mixed, perturbed versions of
// it; marks the calling thread as the simulation thread. Reads
// QSTL_RNG_PERTURB first unless the perturbation is already set.
void srand(std::uint32_t seed);

// The integer mixing function used to derive the PRES and OTHER seeds.
std::uint32_t mix32(std::uint32_t x);

// Presentation scopes of the simulation thread; on other threads these do
// nothing. leave never goes below 0 and returns the count after the call.
void pres_scope_enter();
std::int32_t pres_scope_leave();

// Draw scopes of the simulation thread, the same way.
void draw_scope_enter();
std::int32_t draw_scope_leave();

// While set, draws of other threads come from SIM.
void set_handoff(bool on);

// Session start turns counting on and reads the audit switch; session end
// writes the audit reports (when auditing) and leaves counting on.
void set_session(bool on);

// Copies the counters; null does nothing.
void get_counters(Counters* out);

std::uint32_t get_sim_state();
// 0 SIM, 1 PRES, 2 OTHER; any other stream gives 0.
std::uint32_t get_state(int stream);
void set_sim_state(std::uint32_t state);

// Sets both perturbations and stops QSTL_RNG_PERTURB from being read.
// Takes effect at the next `srand`.
void set_perturbation(std::uint32_t pres, std::uint32_t other);

}  // namespace qstl::rng
