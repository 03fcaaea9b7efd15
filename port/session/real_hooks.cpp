// The game link's hooks over the frame pacer and the retrace clock.
#include "qstl/session/real_hooks.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "qstl/os/retrace.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"

namespace qstl::session {

RealHooks::RealHooks(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

RealHooks::~RealHooks() = default;

// The steady clock, which the retrace clock's times are on; the frame
// pacer's own clock may run on another monotonic source.
std::int64_t RealHooks::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint32_t RealHooks::rebase_clock(std::int64_t moment) {
  // The retrace clock restarts at the moment, or now when it has passed,
  // and drops the slew still to be applied: the offset starts from zero.
  return qstl::os::rebase_retrace_clock(std::max(moment, now()));
}

void RealHooks::hold_until(std::uint32_t retrace) { qstl::frame::hold_until(retrace); }

std::int64_t RealHooks::retrace_time(std::uint32_t retrace) { return qstl::os::retrace_time(retrace); }

std::int64_t RealHooks::next_retrace_time() { return qstl::os::retrace_time(qstl::os::get_retrace_count() + 1); }

std::int64_t RealHooks::late_sample_delay() { return qstl::frame::late_sample_us() * 1000; }

void RealHooks::log(const std::string& line) {
  if (log_) {
    log_(line);
    return;
  }
  std::fprintf(stderr, "qstl: net: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace qstl::session
