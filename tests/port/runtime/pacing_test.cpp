// Pacing rules: host clock conversion, loop deadlines, present pacing, the
// lockstep tick schedule, the late-sampling margin and quit requests.
#include "qstl/runtime/pacing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "qstl/os/retrace.h"

namespace {

using namespace qstl::frame;

constexpr std::int64_t kMs = 1'000'000;

TEST(Pacing, CounterToNanoseconds) {
  EXPECT_EQ(counter_to_ns(24'000'000, 24'000'000), 1'000'000'000);
  EXPECT_EQ(counter_to_ns(3, 24'000'000), 125);
  EXPECT_EQ(counter_to_ns(10'000'000, 10'000'000), 1'000'000'000);
  EXPECT_EQ(counter_to_ns(1'500'000'001, 1'000'000'000), 1'500'000'001);
  // A 3 GHz counter after a year does not overflow.
  const std::uint64_t year = 3'000'000'000ULL * 86'400 * 365;
  EXPECT_EQ(counter_to_ns(year + 3, 3'000'000'000ULL), 86'400LL * 365 * 1'000'000'000 + 1);
}

// The pacer measures its waits against retrace times, so its own clock must
// be the one the retrace clock runs on: a retrace restarted at now lies
// between two reads of the pacer's clock. (SDL's performance counter runs
// apart from it by up to seconds on some hosts.)
TEST(Pacing, TheHostClockIsTheRetraceClocksClock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_host_clock(nullptr);
        const std::int64_t before = now_ns();
        const std::uint32_t n = qstl::os::rebase_retrace_clock(0);
        const std::int64_t after = now_ns();
        const std::int64_t at = qstl::os::retrace_time(n);
        std::_Exit(at >= before && at <= after ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Pacing, LoopDeadlineAdvancesByPeriodOrRestartsWhenFarBehind) {
  const std::int64_t p = 16 * kMs;
  EXPECT_EQ(next_loop_deadline(100 * kMs, p, 105 * kMs), 116 * kMs);
  EXPECT_EQ(next_loop_deadline(100 * kMs, p, 130 * kMs), 116 * kMs) << "less than a period behind";
  EXPECT_EQ(next_loop_deadline(100 * kMs, p, 133 * kMs), 133 * kMs) << "more than a period behind";
  EXPECT_EQ(next_loop_deadline(100 * kMs, 0, 133 * kMs), 133 * kMs);
}

TEST(Pacing, PresentIsSkippedOnlyWhenMoreThanAQuarterPeriodEarly) {
  struct Case {
    std::int64_t period, ahead;
    bool presented;
  };
  const Case cases[] = {
      {16'666'667, 3 * kMs, true},   // 60 Hz: 3 ms is less than 4.17 ms
      {6'944'444, 3 * kMs, false},   // 144 Hz: 3 ms is more than 1.74 ms
      {0, 50 * kMs, true},           // no cap
  };
  for (const Case& c : cases) {
    std::int64_t deadline = 1000 * kMs;
    const bool presented = pace_deadline(deadline, c.period, 1000 * kMs - c.ahead);
    EXPECT_EQ(presented, c.presented) << c.period;
    EXPECT_EQ(deadline, 1000 * kMs + (presented ? c.period : 0));
  }
  std::int64_t behind = 10 * kMs;
  EXPECT_TRUE(pace_deadline(behind, 5 * kMs, 100 * kMs));
  EXPECT_EQ(behind, 105 * kMs) << "a deadline that fell behind restarts from now";
}

TEST(Pacing, TickTargetKeepsTheLockstepSchedule) {
  int extra = 0;
  // Outside a lockstep schedule the tick follows the retrace message.
  EXPECT_EQ(next_tick_target(105, 100, 1, 0, false, extra), 106);
  // On schedule: the old target plus the interval, even when the message is late.
  EXPECT_EQ(next_tick_target(102, 100, 1, 0, true, extra), 101);
  // Too far behind (4 ticks of slack): back to the message.
  EXPECT_EQ(next_tick_target(105, 100, 1, 0, true, extra), 106);
  // A positive input-delay change moves the schedule back and widens the slack.
  EXPECT_EQ(next_tick_target(100, 100, 1, 2, true, extra), 99);
  EXPECT_EQ(extra, 2);
  EXPECT_EQ(next_tick_target(104, 99, 1, 0, true, extra), 100) << "slack of 2 + 4 ticks";
  EXPECT_EQ(next_tick_target(99, 100, 1, 0, true, extra), 101);
  EXPECT_EQ(extra, 0) << "cleared once the schedule caught up";
  // Retrace numbers wrap.
  EXPECT_EQ(next_tick_target(INT32_MAX, INT32_MAX - 1, 2, 0, true, extra), INT32_MIN);
}

TEST(Pacing, LateSampleMargin) {
  struct Case {
    const char* late;
    const char* us;
    long long margin;
  };
  const Case cases[] = {
      {nullptr, nullptr, 1000}, {nullptr, "", 1000},     {"1", "2500", 2500}, {nullptr, "50", 100},
      {nullptr, "99999", 30000}, {nullptr, "x", 100},    {"0", "2500", 0},    {"00", nullptr, 1000},
      {nullptr, "99999999999999999999", 30000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_late_sample_us(c.late, c.us), c.margin)
        << (c.late ? c.late : "unset") << " / " << (c.us ? c.us : "unset");
  }
}

TEST(Pacing, InterpolationAlpha) {
  const std::int64_t tick = 1000 * kMs;
  EXPECT_DOUBLE_EQ(interpolation_alpha(tick, tick, 1, std::nullopt), 0.0);
  EXPECT_NEAR(interpolation_alpha(tick + 16'683'333 / 2, tick, 1, std::nullopt), 0.5, 1e-6);
  EXPECT_NEAR(interpolation_alpha(tick + 16'683'333 / 2, tick, 2, std::nullopt), 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(interpolation_alpha(tick + 100 * kMs, tick, 1, std::nullopt), 1.0);
  EXPECT_DOUBLE_EQ(interpolation_alpha(tick - kMs, tick, 1, std::nullopt), 0.0);
  EXPECT_DOUBLE_EQ(interpolation_alpha(tick, tick, 1, -20.0), -8.0);
  EXPECT_DOUBLE_EQ(interpolation_alpha(tick, tick, 1, 0.3), 0.3);
}

TEST(Pacing, QuitRequestOutsideAndInsideAnOnlineMatch) {
  QuitRequest offline;
  EXPECT_TRUE(offline.on_request(5 * kMs, false));
  EXPECT_FALSE(offline.pending());

  QuitRequest online;
  EXPECT_FALSE(online.on_request(5 * kMs, true));
  EXPECT_FALSE(online.on_request(900 * kMs, true)) << "a second request keeps the first time";
  EXPECT_EQ(online.time_ns(), 5 * kMs);
  EXPECT_TRUE(online.pending());
  EXPECT_FALSE(online.expired(2005 * kMs));
  EXPECT_TRUE(online.expired(2006 * kMs));
}

}  // namespace
