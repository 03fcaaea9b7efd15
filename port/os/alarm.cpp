// The console's alarms: the alarm list that the dispatcher and the
// retrace-clock thread read.
#include "qstl/os/alarm.h"

#include <algorithm>
#include <cstring>

#include "os/scheduler.h"
#include "os/host_clock.h"
#include "qstl/os/os.h"

namespace qstl::os {
namespace {

// Appends the alarm unless it is listed already (it then keeps its place),
// and lets the retrace thread recompute its wake-up time.
void arm(const SchedulerLock& lock, Alarm* alarm) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  if (std::find(s.alarms.begin(), s.alarms.end(), alarm) == s.alarms.end()) {
    s.alarms.push_back(alarm);
  }
  s.retrace_cv.notify_one();
}

}  // namespace

void init_alarm(Alarm* alarm) { std::memset(alarm, 0, sizeof *alarm); }

void set_alarm(Alarm* alarm, std::int64_t ticks, AlarmHandler handler) {
  init();
  SchedulerLock lock(os_state().mutex);
  alarm->handler = handler;
  alarm->period = 0;
  alarm->fire_time = host_clock().console_ticks() + ticks;
  arm(lock, alarm);
}

void set_periodic_alarm(Alarm* alarm, std::int64_t start, std::int64_t period,
                        AlarmHandler handler) {
  init();
  SchedulerLock lock(os_state().mutex);
  alarm->handler = handler;
  alarm->period = period;
  alarm->start = start;
  const std::int64_t now = host_clock().console_ticks();
  alarm->fire_time =
      period > 0 && start < now ? start + period * ((now - start) / period + 1) : start;
  arm(lock, alarm);
}

void cancel_alarm(Alarm* alarm) {
  SchedulerLock lock(os_state().mutex);
  std::erase(os_state().alarms, alarm);
  alarm->handler = nullptr;
}

}  // namespace qstl::os
