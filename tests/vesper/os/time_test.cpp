// The console time base: tick conversions and the running clock.
#include "vesper/os/time.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vesper::os {
namespace {

struct Conversion {
  std::int64_t in;
  std::int64_t ticks;
};

TEST(ConsoleTime, NanosecondsRoundTowardMinusInfinity) {
  const Conversion rows[] = {
      {0, 0},
      {1, 0},                        // less than one tick
      {-1, -1},                      // floor, not truncation
      {24, 0},                       // one tick is 24.69 ns
      {25, 1},
      {1'000'000'000, 40'500'000},   // one second
      {-1'000'000'000, -40'500'000},
      {1'500'000'000, 60'750'000},
      {INT64_C(9'000'000'000'000'000'000), INT64_C(364'500'000'000'000'000)},  // no overflow
  };
  for (const Conversion& row : rows) EXPECT_EQ(ns_to_ticks(row.in), row.ticks) << row.in;
}

TEST(ConsoleTime, WallClockCountsFrom2000) {
  constexpr std::int64_t k2000 = INT64_C(9'466'848'000'000'000);  // 100-ns units since 1970
  const Conversion rows[] = {
      {k2000, 0},
      {k2000 + 10'000'000, 40'500'000},  // one second later
      {k2000 + 1, 4},                    // 100 ns: 4.05 ticks, cut
      {k2000 + 10, 40},                  // 1 us: 40.5 ticks, cut
      {k2000 - 1, -5},                   // -4.05 ticks: rounded toward minus infinity
      {k2000 + 864'000'000'000, 40'500'000LL * 86'400},  // one day
  };
  for (const Conversion& row : rows) {
    EXPECT_EQ(wall_units_to_ticks(row.in), row.ticks) << row.in - k2000;
  }
}

TEST(ConsoleTime, StartsAtTheWallClockAndNeverGoesBack) {
  const auto wall = std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
  const std::int64_t first = get_time();
  EXPECT_NEAR(static_cast<double>(first), static_cast<double>(wall_units_to_ticks(wall)),
              static_cast<double>(kTicksPerSecond));
  std::int64_t last = first;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t now = get_time();
    ASSERT_GE(now, last);
    last = now;
  }
}

TEST(ConsoleTime, TickAndRawTicksRunWithTheTime) {
  // Each raw reading is taken between two readings of the time, so that a
  // thread switched out between two reads widens the bracket instead of
  // failing the comparison.
  const std::int64_t time0 = get_time();
  const std::int64_t raw0 = get_raw_ticks();
  const std::int64_t time0_after = get_time();
  std::int64_t raw = raw0;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t next = get_raw_ticks();
    ASSERT_GE(next, raw);
    raw = next;
  }
  // Long enough for a clock running at another rate to leave the slack.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::int64_t tick = get_tick();
  const std::int64_t time1 = get_time();
  EXPECT_GE(tick, time0);
  EXPECT_LE(tick, time1);
  // Nothing pauses the clock here: both advance alike, within a millisecond
  // of the bracket.
  const std::int64_t raw1 = get_raw_ticks();
  const std::int64_t time1_after = get_time();
  constexpr std::int64_t kSlack = kTicksPerSecond / 1000;
  EXPECT_GE(raw1 - raw0, time1 - time0_after - kSlack);
  EXPECT_LE(raw1 - raw0, time1_after - time0 + kSlack);
}

}  // namespace
}  // namespace vesper::os
