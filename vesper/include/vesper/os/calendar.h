// File: vesper/os/calendar.h
//
// Console ticks to and from calendar time in the host's time zone. The game
// stamps its saves with these. Any thread; the time zone is read from the
// host on every call.
#pragma once

#include <cstdint>

namespace vesper::os {

// A broken-down local time, in the console's field order.
struct CalendarTime {
  std::int32_t sec;   // 0-59
  std::int32_t min;   // 0-59
  std::int32_t hour;  // 0-23
  std::int32_t mday;  // 1-31
  std::int32_t mon;   // 0-11
  std::int32_t year;  // e.g. 2026
  std::int32_t wday;  // 0-6, 0 = Sunday
  std::int32_t yday;  // 0-365, 0 = January 1
  std::int32_t msec;  // 0-999
  std::int32_t usec;  // 0-999
};

// Fills `record` with the local calendar time of `ticks` (console ticks
// since 2000-01-01 00:00:00 UTC), truncated to whole microseconds. Every
// tick value converts (no overflow); a null record is ignored.
void ticks_to_calendar(std::int64_t ticks, CalendarTime* record);

// Console ticks of a local calendar time. wday and yday are ignored; other
// fields out of their range carry over (mon 12 is January of the next
// year, mday 0 the last day of the month before). Results beyond the s64
// range saturate. A null record gives 0.
std::int64_t calendar_to_ticks(const CalendarTime* record);

}  // namespace vesper::os
