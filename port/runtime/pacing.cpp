// The frame pacer's host clock and pacing rules.
#include "qstl/runtime/pacing.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "qstl/os/retrace.h"
#include "qstl/os/thread.h"
#include "vesper/vesper.h"

namespace qstl::frame {
namespace {

// The pacer compares its now with retrace times, so it reads the clock the
// retrace clock runs on (the steady clock); SDL's performance counter is
// another monotonic clock on some hosts (CLOCK_MONOTONIC_RAW on Linux) and
// drifts away from it by up to seconds.
class SteadyClock final : public HostClock {
 public:
  std::int64_t now_ns() override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  void sleep_until_ns(std::int64_t t) override {
    const std::int64_t left = t - now_ns();
    if (left > 0) SDL_DelayPrecise(static_cast<Uint64>(left));
  }
};

SteadyClock& default_clock() {
  static SteadyClock clock;
  return clock;
}

HostClock* g_clock = nullptr;

class VesperRuntime final : public FrameRuntime {
 public:
  bool begin_frame() override { return vesper::begin_frame(); }
  void end_frame(bool present) override { vesper::end_frame(present); }
  void end_unseen_frame() override { vesper::end_unseen_frame(); }
  bool hold_frame() override { return vesper::hold_frame(); }
  bool can_present() override { return vesper::can_present(); }
  int presents_in_flight() override { return vesper::presents_in_flight(); }
  const VesperEvent* update() override { return vesper::update(); }
  void pump_events() override { SDL_PumpEvents(); }
  void wait_events(std::int64_t timeout_ns) override {
    const std::int64_t ms = std::clamp<std::int64_t>((timeout_ns + 999'999) / 1'000'000, 0, 60'000);
    SDL_WaitEventTimeout(nullptr, static_cast<Sint32>(ms));
  }
};

VesperRuntime& vesper_runtime() {
  static VesperRuntime runtime;
  return runtime;
}

FrameRuntime* g_runtime = nullptr;

// 200 us: the shortest sleep of a deadline wait.
constexpr std::int64_t kMinSleepNs = 200'000;
// 250 us: the sleep of an unpaced loop.
constexpr std::int64_t kUnpacedSleepNs = 250'000;
// 2 s: how long a quit request waits for an online match's frame end.
constexpr std::int64_t kQuitGraceNs = 2'000'000'000;

}  // namespace

HostClock::~HostClock() = default;
FrameRuntime::~FrameRuntime() = default;

void set_frame_runtime(FrameRuntime* runtime) { g_runtime = runtime; }
FrameRuntime& frame_runtime() { return g_runtime != nullptr ? *g_runtime : vesper_runtime(); }

void set_host_clock(HostClock* clock) { g_clock = clock; }
HostClock& host_clock() { return g_clock != nullptr ? *g_clock : default_clock(); }
std::int64_t now_ns() { return host_clock().now_ns(); }

std::int64_t counter_to_ns(std::uint64_t ticks, std::uint64_t frequency) {
  if (frequency == 24'000'000) return static_cast<std::int64_t>(ticks * 41 + ticks * 2 / 3);
  if (frequency == 10'000'000) return static_cast<std::int64_t>(ticks * 100);
  if (frequency == 0) return 0;
  return static_cast<std::int64_t>((ticks / frequency) * 1'000'000'000 +
                                   (ticks % frequency) * 1'000'000'000 / frequency);
}

void sleep_until(std::int64_t t) {
  HostClock& clock = host_clock();
  const std::int64_t until = std::max(t, clock.now_ns() + kMinSleepNs);
  qstl::os::leave_for_host_work();
  clock.sleep_until_ns(until);
  qstl::os::return_from_host_work();
}

void sleep_for(std::int64_t ns) {
  HostClock& clock = host_clock();
  const std::int64_t until = clock.now_ns() + ns;
  qstl::os::leave_for_host_work();
  clock.sleep_until_ns(until);
  qstl::os::return_from_host_work();
}

std::int64_t next_loop_deadline(std::int64_t previous, std::int64_t period, std::int64_t now) {
  if (period <= 0) return now;
  const std::int64_t next = previous + period;
  return next < now - period ? now : next;
}

std::int64_t paced_loop_sleep(std::int64_t previous, std::int64_t period) {
  HostClock& clock = host_clock();
  const std::int64_t now = clock.now_ns();
  if (period <= 0) {
    sleep_for(kUnpacedSleepNs);
    return now;
  }
  const std::int64_t deadline = next_loop_deadline(previous, period, now);
  if (deadline > now) {
    qstl::os::leave_for_host_work();
    clock.sleep_until_ns(deadline);
    qstl::os::return_from_host_work();
  }
  return deadline;
}

bool pace_deadline(std::int64_t& deadline, std::int64_t period, std::int64_t now) {
  if (period <= 0) return true;
  if (now + period / 4 < deadline) return false;
  deadline += period;
  if (deadline < now) deadline = now + period;
  return true;
}

std::int32_t next_tick_target(std::int32_t c, std::int32_t d, int n, int adjustment,
                              bool lockstep_schedule, int& extra_delay) {
  // Retrace numbers wrap: the arithmetic runs on unsigned values and the
  // differences are read back as signed.
  const auto add = [](std::int32_t a, std::int64_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  };
  const std::int32_t fallback = add(c, n);
  if (!lockstep_schedule || n <= 0) return fallback;
  const std::int32_t scheduled = add(d, static_cast<std::int64_t>(n) - static_cast<std::int64_t>(n) * adjustment);
  if (adjustment > 0) extra_delay = adjustment;
  const std::int32_t lag = add(fallback, -static_cast<std::int64_t>(scheduled));
  if (static_cast<std::int64_t>(lag) < static_cast<std::int64_t>(n) * (extra_delay + 4)) {
    if (lag <= 0) extra_delay = 0;
    return scheduled;
  }
  extra_delay = 0;
  return fallback;
}

long long parse_late_sample_us(const char* late_sample, const char* late_sample_us) {
  if (late_sample != nullptr && std::string_view(late_sample) == "0") return 0;
  if (late_sample_us == nullptr || *late_sample_us == '\0') return 1000;
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(late_sample_us, &end, 10);
  // Text that names no number counts as 0 and ends at the lower bound; an
  // out-of-range number saturates and is clamped like any other.
  return std::clamp(end == late_sample_us ? 0LL : value, 100LL, 30000LL);
}

double interpolation_alpha(std::int64_t now, std::int64_t tick_time, int n,
                           std::optional<double> override_alpha) {
  if (override_alpha) return std::clamp(*override_alpha, -8.0, 1.0);
  const double span = static_cast<double>(std::max(n, 1)) * static_cast<double>(qstl::os::kRetracePeriodNs);
  return std::clamp(static_cast<double>(now - tick_time) / span, 0.0, 1.0);
}

bool QuitRequest::on_request(std::int64_t now, bool online_match) {
  if (!online_match) return true;
  if (time_ns_ == 0) time_ns_ = now != 0 ? now : 1;
  return false;
}

bool QuitRequest::expired(std::int64_t now) const {
  return time_ns_ != 0 && now - time_ns_ > kQuitGraceNs;
}

}  // namespace qstl::frame
