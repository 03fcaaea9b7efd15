// The real host clock of the OS emulation.
#include "os/host_clock.h"

#include <chrono>
#include <thread>

#include "vesper/os/time.h"

namespace qstl::os {
namespace {

class SteadyHostClock final : public HostClock {
 public:
  std::int64_t now_ns() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  std::int64_t console_ticks() override { return vesper::os::get_time(); }

  void wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                  std::int64_t deadline_ns) override {
    // One wait to the exact deadline: finer than millisecond steps, and a
    // notification or a spurious wake-up ends it early.
    const std::chrono::steady_clock::time_point deadline{std::chrono::nanoseconds(deadline_ns)};
    if (std::chrono::steady_clock::now() < deadline) cv.wait_until(lock, deadline);
  }

  void sleep_ns(std::int64_t ns) override {
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
  }
};

}  // namespace

HostClock::~HostClock() = default;

HostClock& steady_host_clock() {
  static SteadyHostClock* clock = new SteadyHostClock;  // lives for the process
  return *clock;
}

}  // namespace qstl::os
