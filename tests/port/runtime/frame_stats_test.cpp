// Frame statistics: the per-second line, presents per second and totals.
#include "qstl/runtime/frame_stats.h"

#include <gtest/gtest.h>

namespace {

using qstl::frame::FrameKind;
using qstl::frame::FrameStats;

// Feeds FrameStats made-up times and checks its one-second window and its running totals. Ticks
// and between-tick frames count towards both; once a second has passed, per_second measures the
// presented rate, starts a new window and returns text only if logging is on.
constexpr std::int64_t kMs = 1'000'000;

TEST(FrameStats, PerSecondLineAndTotals) {
  FrameStats s;
  std::int64_t now = 0;
  // 60 ticks over 1 s: 50 shown, 10 skipped, 4 ms of work each; plus 20 UI
  // and 5 interpolated frames between ticks.
  for (int i = 0; i < 60; ++i) {
    now = i * 16'666'667LL;
    s.count_tick(i % 6 != 0, now, now - 4 * kMs, 1.0 / 60.0);
    EXPECT_EQ(s.per_second(now, true, "game"), "");
  }
  for (int i = 0; i < 20; ++i) s.count_between(FrameKind::kUi);
  for (int i = 0; i < 5; ++i) s.count_between(FrameKind::kInterp);
  EXPECT_FLOAT_EQ(s.presented_fps(), -1.0f) << "not measured before a second passed";
  EXPECT_EQ(s.per_second(1000 * kMs, true, "ui"),
            "qstl: 60 fps (ticks 60, shown 75, skipped 10, ui 20, interp 5, speed 1.000, work 4.0 ms, "
            "mode ui)");
  // 50 shown ticks plus 5 interpolated frames; the 20 UI frames count as shown in the line but not
  // in this rate.
  EXPECT_FLOAT_EQ(s.presented_fps(), 55.0f);
  EXPECT_EQ(s.window().ticks, 0);

  // A work start of 0 adds no work time, so the average stays at 4.0 ms.
  s.count_tick(true, 1000 * kMs + 16'666'667, 0, 1.0 / 60.0);
  EXPECT_EQ(s.totals_line(),
            "qstl: totals (ticks 61, shown 76, skipped 10, ui 20, interp 5, speed 0.9836 over 1.0 s, "
            "work 4.0 ms)");
}

TEST(FrameStats, HeldWindowKeepsTheLastRateAndSilentWithoutLog) {
  FrameStats s;
  s.count_tick(true, 0, 0, 0.0);
  for (int i = 0; i < 30; ++i) s.count_between(FrameKind::kInterp);
  EXPECT_EQ(s.per_second(1000 * kMs, false, "smooth"), "");
  EXPECT_FLOAT_EQ(s.presented_fps(), 31.0f);
  // Without this, the single tick that follows would pull the rate down from 31.
  s.disturb();
  s.count_tick(true, 1500 * kMs, 0, 0.0);
  s.per_second(2000 * kMs, false, "hold");
  EXPECT_FLOAT_EQ(s.presented_fps(), 31.0f) << "a held window is not measured";
}

}  // namespace
