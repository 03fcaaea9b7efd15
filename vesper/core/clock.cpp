// The runtime clock over the host's performance counter.
#include "vesper/clock.h"

#include <SDL3/SDL_timer.h>

#include <mutex>
#include <shared_mutex>

namespace vesper::clock {

// Turns performance-counter ticks into nanoseconds and runs a pausable clock on them. Each pause
// reason is a bit; the clock advances only while no bit is set. A change to the bits folds the
// elapsed time into a new base pair under the exclusive lock, and readers compute from that pair
// under the shared one. The free functions at the end use one process-wide instance.
int64_t counter_to_ns(uint64_t count, uint64_t frequency) {
  if (frequency == 24'000'000) {
    // 41 2/3 ns per tick.
    return static_cast<int64_t>(count * 41 + count * 2 / 3);
  }
  if (frequency == 10'000'000) {
    return static_cast<int64_t>(count * 100);
  }
  if (frequency == 0) {
    return 0;
  }
  // Whole seconds are split off so that the multiplication cannot overflow on a large count. At
  // 3,000,000 Hz, 7,500,000 ticks give 2 s plus 500,000,000 ns.
  return static_cast<int64_t>((count / frequency) * 1'000'000'000 +
                              (count % frequency) * 1'000'000'000 / frequency);
}

// Guarded by mutex: the three fields; now() takes it shared.
struct Clock::State {
  HostSource host;
  mutable std::shared_mutex mutex;
  int64_t base_host = 0;
  int64_t base_clock = 0;
  uint32_t reasons = 0;

  int64_t value_at(int64_t host_now) const {
    return reasons == 0 ? base_clock + (host_now - base_host) : base_clock;
  }
};

Clock::Clock(HostSource host) : state_(std::make_unique<State>()) {
  state_->host = host;
  state_->base_host = host();
}

Clock::~Clock() = default;

int64_t Clock::now() const {
  std::shared_lock lock(state_->mutex);
  // The host is read under the lock, so the sample cannot predate a base_host set by another
  // thread.
  return state_->value_at(state_->host());
}

void Clock::set_paused(uint32_t reason, bool on) {
  std::unique_lock lock(state_->mutex);
  const uint32_t next = on ? (state_->reasons | reason) : (state_->reasons & ~reason);
  if (next == state_->reasons) {
    return;
  }
  const int64_t host_now = state_->host();
  // Must run before reasons changes, because value_at depends on the old bits. Paused at host 500
  // and resumed at 800, a clock based at 0 stays at 500 and reads 600 at host 900.
  state_->base_clock = state_->value_at(host_now);
  state_->base_host = host_now;
  state_->reasons = next;
}

uint32_t Clock::reasons() const {
  std::shared_lock lock(state_->mutex);
  return state_->reasons;
}

namespace {

int64_t host_now_ns() {
  return counter_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency());
}

Clock& process_clock() {
  // Thread-safe one-time creation; never destroyed, so threads still
  // running at exit can read it.
  static Clock* clock = new Clock(host_now_ns);
  return *clock;
}

}  // namespace

int64_t now() { return process_clock().now(); }
void set_paused(uint32_t reason, bool on) { process_clock().set_paused(reason, on); }

}  // namespace vesper::clock
