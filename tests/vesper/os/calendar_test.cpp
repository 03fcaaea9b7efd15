// Console ticks to and from calendar time, in fixed time zones.
#include "vesper/os/calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace vesper::os {
namespace {

// This makes 40.5 ticks to the microsecond, so an odd number of microseconds is not a whole number
// of ticks.
constexpr std::int64_t kTicksPerSecond = 40'500'000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86'400;

// Sets TZ for the test and restores it after. POSIX zone strings need no
// zone database.
class ZoneScope {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // not survive the change. tzset makes the C library pick up the new zone.
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty means TZ was not set at all, which differs from being set to an empty string; the
  // destructor unsets it in that case.
  std::optional<std::string> old_;
};

// ticks counts from midnight UTC on 2000-01-01 and may be negative. The year is written in full,
// while mon and yday start at 0, so March 1 has yday 59 in an ordinary year.
struct Date {
  const char* why;
  const char* zone;
  std::int64_t ticks;
  // year, mon (0-11), mday, hour, min, sec, wday, yday
  std::int32_t year, mon, mday, hour, min, sec, wday, yday;
};

class CalendarDates : public testing::TestWithParam<Date> {};

TEST_P(CalendarDates, ConvertBothWays) {
  const Date& d = GetParam();
  // POSIX zone strings count hours west of UTC as positive. Tick 0 therefore reads 19:00 on the
  // previous day under "EST5" and 09:00 under "JST-9"; the tick value is the same, and the fields
  // alone differ.
  ZoneScope zone(d.zone);
  CalendarTime td{};
  ticks_to_calendar(d.ticks, &td);
  EXPECT_EQ(td.year, d.year);
  EXPECT_EQ(td.mon, d.mon);
  EXPECT_EQ(td.mday, d.mday);
  EXPECT_EQ(td.hour, d.hour);
  EXPECT_EQ(td.min, d.min);
  EXPECT_EQ(td.sec, d.sec);
  EXPECT_EQ(td.wday, d.wday);
  EXPECT_EQ(td.yday, d.yday);
  EXPECT_EQ(td.msec, 0);
  EXPECT_EQ(td.usec, 0);

  // The fields run from seconds up to the year. The impossible weekday -5 and day of year 999 show
  // that the result depends on the date and time alone.
  CalendarTime back{d.sec, d.min, d.hour, d.mday, d.mon, d.year, -5, 999, 0, 0};  // wday, yday ignored
  EXPECT_EQ(calendar_to_ticks(&back), d.ticks);
}

// Days from 2000-01-01 counted by hand (366 for leap years 2000, 2004, ...).
INSTANTIATE_TEST_SUITE_P(
    Dates, CalendarDates,
    testing::Values(
        Date{"the epoch, a Saturday", "UTC0", 0, 2000, 0, 1, 0, 0, 0, 6, 0},
        Date{"one day later", "UTC0", kTicksPerDay, 2000, 0, 2, 0, 0, 0, 0, 1},
        Date{"leap day of a 400-year leap year", "UTC0", 59 * kTicksPerDay, 2000, 1, 29, 0, 0, 0, 2, 59},
        Date{"last day of a leap year", "UTC0", 365 * kTicksPerDay + 86'399 * kTicksPerSecond,
             2000, 11, 31, 23, 59, 59, 0, 365},
        Date{"2001 is not a leap year", "UTC0", (366 + 59) * kTicksPerDay, 2001, 2, 1, 0, 0, 0, 4, 59},
        Date{"before the epoch", "UTC0", -kTicksPerSecond, 1999, 11, 31, 23, 59, 59, 5, 364},
        Date{"host epoch, a Thursday", "UTC0", -10'957 * kTicksPerDay, 1970, 0, 1, 0, 0, 0, 4, 0},
        Date{"2100 is not a leap year", "UTC0", 36'584 * kTicksPerDay, 2100, 2, 1, 0, 0, 0, 1, 59},
        Date{"past the 32-bit time_t limit", "UTC0", (13'898 * 86'400 + 11'648) * kTicksPerSecond,
             2038, 0, 19, 3, 14, 8, 2, 18},
        Date{"a 2026 save", "UTC0", (9'849 * 86'400 + 45'296) * kTicksPerSecond, 2026, 11, 19, 12, 34, 56, 6, 352},
        Date{"west of UTC", "EST5", 0, 1999, 11, 31, 19, 0, 0, 5, 364},
        Date{"east of UTC", "JST-9", 0, 2000, 0, 1, 9, 0, 0, 6, 0},
        Date{"half-hour zone", "IST-5:30", 0, 2000, 0, 1, 5, 30, 0, 6, 0}),
    [](const testing::TestParamInfo<Date>& info) { return "Row" + std::to_string(info.index); });

TEST(Calendar, SubSecondFieldsTruncateToMicroseconds) {
  ZoneScope zone("UTC0");
  CalendarTime td{};
  // 1.5 s + 250 µs + 40 ticks (0.99 µs, cut).
  ticks_to_calendar(kTicksPerSecond * 3 / 2 + 10'125 + 40, &td);
  EXPECT_EQ(td.sec, 1);
  EXPECT_EQ(td.msec, 500);
  EXPECT_EQ(td.usec, 250);
  // The 40 ticks below a microsecond are gone, so a round trip restores a tick count down to the
  // microsecond, not exactly.
  EXPECT_EQ(calendar_to_ticks(&td), kTicksPerSecond * 3 / 2 + 10'125);

  // -41 ticks is -1.01 µs, cut to -1 µs: the last microsecond of 1999.
  ticks_to_calendar(-41, &td);
  // The negative microsecond has to borrow from the second, and so on up to the year; plain
  // remainders would give negative fields.
  EXPECT_EQ(td.year, 1999);
  EXPECT_EQ(td.sec, 59);
  EXPECT_EQ(td.msec, 999);
  EXPECT_EQ(td.usec, 999);
}

TEST(Calendar, OutOfRangeFieldsCarryAndExtremesDoNotOverflow) {
  ZoneScope zone("UTC0");
  CalendarTime december_next{0, 0, 0, 1, 12, 1999, 0, 0, 0, 0};  // mon 12: January 2000
  EXPECT_EQ(calendar_to_ticks(&december_next), 0);
  // Day 0 of March is the day before March 1, so the 31 days of January and 28 of February lie
  // ahead of it: 59.
  CalendarTime day_zero{0, 0, 0, 0, 2, 2000, 0, 0, 0, 0};  // mday 0: Feb 29
  EXPECT_EQ(calendar_to_ticks(&day_zero), 59 * kTicksPerDay);

  CalendarTime far{0, 0, 0, 1, 0, std::numeric_limits<std::int32_t>::max(), 0, 0, 0, 0};
  // 64 bits of ticks reach roughly 7,200 years either side of 2000, so a year this far out is
  // clamped to the limit instead of wrapping.
  EXPECT_EQ(calendar_to_ticks(&far), std::numeric_limits<std::int64_t>::max());
  far.year = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(calendar_to_ticks(&far), std::numeric_limits<std::int64_t>::min());
  // A null pointer gives 0, which is also the tick value of the epoch.
  EXPECT_EQ(calendar_to_ticks(nullptr), 0);

  for (std::int64_t ticks : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    CalendarTime td{};
    ticks_to_calendar(ticks, &td);
    EXPECT_GE(td.sec, 0);
    EXPECT_LE(td.sec, 59);
    EXPECT_GE(td.wday, 0);
    EXPECT_LE(td.wday, 6);
    EXPECT_GE(td.mon, 0);
    EXPECT_LE(td.mon, 11);
    // Compared in whole seconds, because the part below a microsecond is lost on the way.
    EXPECT_EQ(calendar_to_ticks(&td) / kTicksPerSecond, ticks / kTicksPerSecond) << ticks;
  }
  ticks_to_calendar(0, nullptr);  // ignored
}

}  // namespace
}  // namespace vesper::os
