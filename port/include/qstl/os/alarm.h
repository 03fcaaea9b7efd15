// File: qstl/os/alarm.h
//
// The console's alarms: handlers due at a console time (ticks of
// vesper::os::get_time, 40,500,000 per second), one-shot or periodic. Due
// alarms run in the interrupt dispatch (see interrupt.h), earliest fire
// time first and, on equal times, in the order they were first set; the
// retrace-clock thread wakes in time for the earliest one.
#pragma once

#include <cstdint>

#include "qstl/os/thread.h"

namespace qstl::os {

struct Alarm;
using AlarmHandler = void (*)(Alarm* alarm, Context* context);

struct Alarm {
  AlarmHandler handler;    // null once a one-shot alarm fired or was cancelled
  std::uint32_t tag;       // not used by the port
  std::int64_t fire_time;  // console ticks
  void* link[2];           // not used by the port
  std::int64_t period;     // console ticks; 0 or less for a one-shot alarm
  std::int64_t start;      // the start given to a periodic alarm
};

// Clears the whole record. Call it only on an alarm that is not set.
void init_alarm(Alarm* alarm);
// One-shot: due `ticks` from now. Setting an armed alarm again replaces its
// settings and keeps its place among alarms due at the same time.
void set_alarm(Alarm* alarm, std::int64_t ticks, AlarmHandler handler);
// Periodic: due at `start`, or when that has passed, at the first point of
// the grid start + k × period after now; then every period. A period of 0
// or less makes it a one-shot alarm due at `start`.
void set_periodic_alarm(Alarm* alarm, std::int64_t start, std::int64_t period,
                        AlarmHandler handler);
// Disarms the alarm (also from its own handler) and clears its handler.
void cancel_alarm(Alarm* alarm);

}  // namespace qstl::os
