// File: vesper/os/time.h
//
// The console's time base: a signed 64-bit count of console ticks at
// 40,500,000 ticks per second (a quarter of the 162 MHz bus clock), counted
// from 2000-01-01 00:00:00 UTC. It starts at the host's wall clock and then
// advances with the runtime clock (vesper/clock.h), which stands still while
// the window is paused: the game does not see the time the player was away,
// and console time never goes backwards when the wall clock is changed. Any
// thread may read it.
#pragma once

#include <cstdint>

namespace vesper::os {

// 40,500,000: console ticks per second.
inline constexpr std::int64_t kTicksPerSecond = 40'500'000;

// Converts host nanoseconds to console ticks, rounding toward minus
// infinity: ns_to_ticks(1) is 0, ns_to_ticks(-1) is -1. Exact for the whole
// range of the host clock (no intermediate overflow).
std::int64_t ns_to_ticks(std::int64_t ns);

// Console ticks of a wall-clock time given in 100-ns units since
// 1970-01-01 UTC (the host's file-time unit), rounding toward minus infinity.
std::int64_t wall_units_to_ticks(std::int64_t units_since_1970);

// The console time now. The offset to the runtime clock is fixed on the
// first call (thread-safe); later calls only read the runtime clock.
std::int64_t get_time();
// The same value as get_time; its callers use the low 32 bits.
std::int64_t get_tick();
// Console ticks of the host clock without the pause handling of the
// runtime clock: ns_to_ticks of the host's performance counter.
std::int64_t get_raw_ticks();

}  // namespace vesper::os
