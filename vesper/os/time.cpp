// Console time base over the runtime clock and the host's wall clock.
#include "vesper/os/time.h"

#include <SDL3/SDL_timer.h>

#include <chrono>

#include "vesper/clock.h"

namespace vesper::os {
namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kUnitsPerSecond = 10'000'000;  // 100-ns units
// 100-ns units from 1970-01-01 to 2000-01-01 (10,957 days).
constexpr std::int64_t kUnitsTo2000 = 9'466'848'000'000'000;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::int64_t wall_units_now() {
  // system_clock counts from 1970-01-01 UTC on every supported host.
  return std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kUnitsPerSecond>>>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::int64_t time_base_offset() {
  // A magic static: the first caller computes it, concurrent callers wait.
  static const std::int64_t offset =
      wall_units_to_ticks(wall_units_now()) - ns_to_ticks(clock::now());
  return offset;
}

}  // namespace

std::int64_t ns_to_ticks(std::int64_t ns) {
  const std::int64_t s = floor_div(ns, kNsPerSecond);
  const std::int64_t r = ns - s * kNsPerSecond;  // 0 <= r < 10^9
  return s * kTicksPerSecond + (r * kTicksPerSecond) / kNsPerSecond;
}

std::int64_t wall_units_to_ticks(std::int64_t units_since_1970) {
  const std::int64_t t = units_since_1970 - kUnitsTo2000;
  const std::int64_t s = floor_div(t, kUnitsPerSecond);
  const std::int64_t r = t - s * kUnitsPerSecond;  // 0 <= r < 10^7
  // r × 4,050,000,000 / 10^9 is r × 40,500,000 / 10^7 without losing the
  // rounding the console's conversion has.
  return s * kTicksPerSecond + (r * 4'050'000'000) / kNsPerSecond;
}

std::int64_t get_time() {
  const std::int64_t offset = time_base_offset();
  return offset + ns_to_ticks(clock::now());
}

std::int64_t get_tick() { return get_time(); }

std::int64_t get_raw_ticks() {
  return ns_to_ticks(clock::counter_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()));
}

}  // namespace vesper::os
