// Console ticks to and from the proleptic Gregorian calendar in local time.
#include "vesper/os/calendar.h"

#include <ctime>
#include <limits>

#include "vesper/log.h"

namespace vesper::os {
namespace {

__extension__ using Wide = __int128;

constexpr Module kTimeLog{"vesper::os"};

constexpr std::int64_t kUnitsPerSecond = 10'000'000;       // 100-ns units
constexpr std::int64_t kUnitsPerDay = 864'000'000'000;
// 100-ns units from 1970-01-01 to 2000-01-01 (10,957 days).
constexpr std::int64_t kUnitsTo2000 = 9'466'848'000'000'000;
constexpr std::int64_t kUsPerSecond = 1'000'000;

std::int64_t floor_div_i64(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div_i64(year, 400);
  const std::int64_t yoe = year - era * 400;                                   // 0-399
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;  // 0-365
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // 0-146096
  return era * 146'097 + doe - 719'468;
}

struct Civil {
  std::int64_t year;
  std::int64_t month;  // 1-12
  std::int64_t day;    // 1-31
};

Civil civil_from_days(std::int64_t days) {
  days += 719'468;
  const std::int64_t era = floor_div_i64(days, 146'097);
  const std::int64_t doe = days - era * 146'097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The host time zone's offset from UTC in seconds at a UTC instant; 0 when
// the host cannot tell (instants outside its range).
std::int64_t zone_offset_at(std::int64_t utc_seconds) {
  const std::time_t when = static_cast<std::time_t>(utc_seconds);
  if (static_cast<std::int64_t>(when) != utc_seconds) return 0;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

std::int64_t saturate(Wide value) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  if (value > kMax) return kMax;
  if (value < kMin) return kMin;
  return static_cast<std::int64_t>(value);
}

}  // namespace

void ticks_to_calendar(std::int64_t ticks, CalendarTime* record) {
  if (record == nullptr) return;
  tzset();  // follow a time-zone change of the host
  // 40.5 ticks per microsecond: × 8 / 324, widened so no tick value
  // overflows; |µs| stays below 2.3 × 10^17, so the units fit in s64.
  const auto us = static_cast<std::int64_t>(static_cast<Wide>(ticks) * 8 / 324);
  const std::int64_t utc_units = us * 10 + kUnitsTo2000;
  const std::int64_t local =
      utc_units + zone_offset_at(floor_div_i64(utc_units, kUnitsPerSecond)) * kUnitsPerSecond;

  const std::int64_t days = floor_div_i64(local, kUnitsPerDay);
  const std::int64_t us_of_day = (local - days * kUnitsPerDay) / 10;  // remainder is >= 0
  const Civil date = civil_from_days(days);

  CalendarTime& td = *record;
  td.year = static_cast<std::int32_t>(date.year);
  td.mon = static_cast<std::int32_t>(date.month - 1);
  td.mday = static_cast<std::int32_t>(date.day);
  const std::int64_t weekday = (days + 4) % 7;  // 1970-01-01 was a Thursday
  td.wday = static_cast<std::int32_t>(weekday < 0 ? weekday + 7 : weekday);
  td.yday = static_cast<std::int32_t>(days - days_from_civil(date.year, 1, 1));
  td.hour = static_cast<std::int32_t>(us_of_day / (3600 * kUsPerSecond));
  td.min = static_cast<std::int32_t>(us_of_day / (60 * kUsPerSecond) % 60);
  td.sec = static_cast<std::int32_t>(us_of_day / kUsPerSecond % 60);
  td.msec = static_cast<std::int32_t>(us_of_day % kUsPerSecond / 1000);
  td.usec = static_cast<std::int32_t>(us_of_day % 1000);

  if (td.usec < 0) kTimeLog.fatal("0 <= td->usec");
  if (td.msec < 0) kTimeLog.fatal("0 <= td->msec");
  if (td.sec < 0) kTimeLog.fatal("0 <= td->sec");
}

std::int64_t calendar_to_ticks(const CalendarTime* record) {
  if (record == nullptr) return 0;
  tzset();
  const CalendarTime& td = *record;
  // Months out of 0-11 carry into the year.
  const std::int64_t year = td.year + floor_div_i64(td.mon, 12);
  const std::int64_t month = td.mon - floor_div_i64(td.mon, 12) * 12 + 1;
  const std::int64_t days = days_from_civil(year, month, 1) + (static_cast<std::int64_t>(td.mday) - 1);
  const std::int64_t local_seconds = days * 86'400 + static_cast<std::int64_t>(td.hour) * 3600 +
                                     static_cast<std::int64_t>(td.min) * 60 + td.sec;
  // The offset that applies at the UTC instant of this local time; the
  // second look settles the hours around a daylight-saving change.
  const std::int64_t offset = zone_offset_at(local_seconds - zone_offset_at(local_seconds));
  const Wide units =
      ((static_cast<Wide>(local_seconds - offset) * 1000 + td.msec) * 1000 + td.usec) * 10;
  return saturate((units - kUnitsTo2000) / 10 * 324 / 8);
}

}  // namespace vesper::os
