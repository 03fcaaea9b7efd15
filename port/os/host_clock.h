// File: os/host_clock.h
//
// The host clock behind the emulated OS's timing (retrace clock, alarms,
// host sleeps), as a small interface so tests run the timing logic on a fake
// clock. Private to port/os/ and its tests; other code uses the
// functions of retrace.h and alarm.h.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace qstl::os {

class HostClock {
 public:
  virtual ~HostClock();

  // Nanoseconds of the host's monotonic clock.
  virtual std::int64_t now_ns() = 0;
  // Console time in ticks (40,500,000 per second).
  virtual std::int64_t console_ticks() = 0;
  // Waits on `cv` (whose mutex `lock` holds) until now_ns() reaches
  // `deadline_ns`; a notification or a spurious wake-up may end the wait
  // early. Returns at once when the deadline has passed.
  virtual void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                          std::int64_t deadline_ns) = 0;
  // Blocks the calling host thread for `ns` nanoseconds.
  virtual void sleep_ns(std::int64_t ns) = 0;
};

// The real clock: std::chrono::steady_clock and vesper::os::get_time.
HostClock& steady_host_clock();

}  // namespace qstl::os
