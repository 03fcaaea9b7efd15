// File: tests/support/rng_script.h
//
// Scripting the game's simulation generator (state * 1103515245 + 12345,
// draws from bits 16-30): the state from which the next draw gives a
// chosen value, and the state n draws on.
#pragma once

#include <cstdint>

#include "qstl/os/rng.h"

namespace test_support {

inline std::uint32_t rngStep(std::uint32_t state) { return state * 1103515245u + 12345u; }

// The multiplier's inverse modulo 2^32 (Newton's iteration).
inline std::uint32_t rngInverseMultiplier() {
  std::uint32_t x = 1103515245u;
  for (int i = 0; i < 5; ++i) x *= 2u - 1103515245u * x;
  return x;
}

// Sets the simulation state so that the next draw gives r (0 to 32767).
inline void scriptNextDraw(int r) {
  const std::uint32_t after = static_cast<std::uint32_t>(r & 0x7FFF) << 16;
  qstl::rng::set_sim_state((after - 12345u) * rngInverseMultiplier());
}

// Sets the simulation state so that the next two draws give r1 then r2
// (0 to 32767): the first fixes bits 16-30 of the state it leaves, and of
// the 2^17 such states one whose step gives r2 is taken. False when none
// does (rare: some four are expected a pair).
inline bool scriptNextDraws(int r1, int r2) {
  const std::uint32_t high = static_cast<std::uint32_t>(r1 & 0x7FFF) << 16;
  const std::uint32_t want = static_cast<std::uint32_t>(r2 & 0x7FFF);
  for (std::uint32_t free = 0; free < (1u << 17); ++free) {
    const std::uint32_t after = high | (free & 0xFFFFu) | ((free >> 16) << 31);
    if (((rngStep(after) >> 16) & 0x7FFFu) != want) continue;
    qstl::rng::set_sim_state((after - 12345u) * rngInverseMultiplier());
    return true;
  }
  return false;
}

// The draw r whose fraction r / 32768 is the greatest not above f (f in
// [0, 1)).
inline int drawAt(double fraction) { return static_cast<int>(fraction * 32768.0); }

inline std::uint32_t rngAfterDraws(std::uint32_t state, int n) {
  for (int i = 0; i < n; ++i) state = rngStep(state);
  return state;
}

}  // namespace test_support
