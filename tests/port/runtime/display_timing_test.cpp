// Display timing: cap, sleep and UI periods for the frame-rate settings.
#include "qstl/runtime/display_timing.h"

#include <gtest/gtest.h>

namespace {

using qstl::compute_display_timing;
using qstl::period_ns;

// Checks how a frame-rate setting, the vsync flag and the display's refresh become one timing
// record: a cap in Hz and periods in nanoseconds. period_ns turns rates into periods, and 0 stands
// for no cap or no sleep. The later tests cover what is decided from the record, such as frames
// between ticks, and its log line.
TEST(DisplayTiming, PeriodRoundsHalfUp) {
  // 1e9 / 60 is 16,666,666.67 and 1e9 / 151.2 is 6,613,756.6, so both round up. Rates of zero or
  // below give 0 instead of a division.
  EXPECT_EQ(period_ns(60.0), 16'666'667);
  EXPECT_EQ(period_ns(151.2), 6'613'757);
  EXPECT_EQ(period_ns(0.0), 0);
  EXPECT_EQ(period_ns(-5.0), 0);
}

TEST(DisplayTiming, RecordForEachFrameRateAndDisplay) {
  struct Case {
    const char* frame_rate;
    bool vsync;
    float refresh;
    float cap;
    std::int64_t sleep, ui;
  };
  // Where vsync sets the pace, the sleep is timed at 1.05 times the refresh: 144 gives 151.2, 60
  // gives 63 and 360 gives 378. "original" never sleeps here, yet its UI period follows the same
  // factor.
  const Case cases[] = {
      {"display", true, 144.0f, 144.0f, period_ns(151.2), period_ns(151.2)},
      {"display", true, 0.0f, 0.0f, 0, period_ns(60.0)},  // refresh unknown
      {"display", false, 0.0f, 60.0f, period_ns(60.0), period_ns(60.0)},
      {"display", false, 75.0f, 75.0f, period_ns(75.0), period_ns(75.0)},
      {"unlimited", false, 60.0f, 0.0f, 0, period_ns(240.0)},
      {"unlimited", true, 360.0f, 360.0f, period_ns(378.0), period_ns(360.0)},
      {"original", true, 144.0f, 144.0f, 0, period_ns(151.2)},
      {"original", true, 0.0f, 0.0f, 0, period_ns(60.0)},
      {"original", false, 0.0f, 0.0f, 0, period_ns(60.0)},
      // Numbers below 30 and texts that name no number give 30.
      {"24", false, 60.0f, 30.0f, period_ns(30.0), period_ns(30.0)},
      {"abc", false, 60.0f, 30.0f, period_ns(30.0), period_ns(30.0)},
      {"12345", false, 60.0f, 30.0f, period_ns(30.0), period_ns(30.0)},
      {"120", true, 144.0f, 120.0f, period_ns(120.0), period_ns(120.0)},  // display faster
      {"120", true, 60.0f, 60.0f, period_ns(63.0), period_ns(120.0)},     // display slower
      {"120", false, 144.0f, 120.0f, period_ns(120.0), period_ns(120.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame_rate << " vsync " << c.vsync << " refresh " << c.refresh);
    const qstl::DisplayTiming t = compute_display_timing(c.frame_rate, c.vsync, false, c.refresh);
    EXPECT_FLOAT_EQ(t.cap, c.cap);
    EXPECT_EQ(t.present_period_ns, period_ns(c.cap));
    EXPECT_EQ(t.sleep_period_ns, c.sleep);
    EXPECT_EQ(t.ui_sleep_period_ns, c.ui);
    // The UI period needs a value even where the sleep is 0; with "display" or "original" and an
    // unknown refresh it falls back to 60 Hz.
    EXPECT_NE(t.ui_sleep_period_ns, 0);
  }
}

TEST(DisplayTiming, SmoothNeedsAFrameRateOtherThanOriginal) {
  EXPECT_TRUE(compute_display_timing("display", true, true, 144.0f).smooth);
  const qstl::DisplayTiming original = compute_display_timing("original", true, true, 144.0f);
  EXPECT_TRUE(original.original_rate);
  EXPECT_FALSE(original.smooth);
  EXPECT_FALSE(original.allows_smooth(1));
  EXPECT_FALSE(original.allows_ui_frames(1));
}

TEST(DisplayTiming, CapMustLeaveRoomAboveTheTickRate) {
  // A cap of 0 means uncapped and passes. The second argument is the retraces per tick: with 2,
  // the limit is 29.97 + 5 = 34.97, so 60 passes and 30 does not.
  EXPECT_TRUE(qstl::cap_allows_between_ticks(0.0f, 1));
  EXPECT_FALSE(qstl::cap_allows_between_ticks(60.0f, 1));   // 60 <= 59.94 + 5
  EXPECT_TRUE(qstl::cap_allows_between_ticks(65.0f, 1));
  EXPECT_TRUE(qstl::cap_allows_between_ticks(60.0f, 2));    // 29.97 Hz ticks
  EXPECT_FALSE(qstl::cap_allows_between_ticks(30.0f, 2));
}

TEST(DisplayTiming, DescribedLine) {
  const qstl::DisplayTiming t = compute_display_timing("display", true, true, 144.0f);
  EXPECT_EQ(qstl::describe_display_timing(t, "display", true),
            "qstl: display 144.00 Hz, vsync on, frame rate display -> cap 144.0 Hz, sleep 6.61 ms, "
            "ui sleep 6.61 ms, smooth motion");
  // A refresh of 0 prints as "unknown" and a cap of 0 as "none". The UI sleep of 4.17 ms is one
  // period at 240 Hz.
  const qstl::DisplayTiming u = compute_display_timing("unlimited", true, false, 0.0f);
  EXPECT_EQ(qstl::describe_display_timing(u, "unlimited", true),
            "qstl: display unknown, vsync on, frame rate unlimited -> cap none, sleep 0.00 ms, "
            "ui sleep 4.17 ms");
}

}  // namespace
