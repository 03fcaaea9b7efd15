// File: qstl/os/retrace.h
//
// The retrace clock: the console's 59.94 Hz vertical retrace, timed on the
// host's monotonic clock by the retrace-clock thread and delivered as an
// interrupt (counter increment, the two retrace callbacks, wake-up of the
// threads waiting for a retrace). Retrace numbers are unsigned 32-bit and
// wrap; retrace times are signed 64-bit nanoseconds of the host's monotonic
// clock. The lockstep session steers the clock by a slew (at most 1 ms per
// retrace) and can restart it at a chosen time.
#pragma once

#include <cstdint>

namespace qstl::os {

// 16,683,333 ns: one retrace at 59.94 Hz (1001/60 ms, cut to whole ns).
inline constexpr std::int64_t kRetracePeriodNs = 16'683'333;
// 83,416,665 ns: a clock further behind than 5 periods restarts from now.
inline constexpr std::int64_t kRetraceRestartLagNs = 5 * kRetracePeriodNs;
// 1,000,000 ns: the most one retrace is moved by the slew.
inline constexpr std::int64_t kRetraceSlewStepNs = 1'000'000;

using RetraceCallback = void (*)(std::uint32_t count);

// The host time of retrace n, past or future, computed from the last
// published retrace: retraces up to the published one are never moved by the
// slew, later ones by as much of it as 1 ms per retrace allows. Before any
// retrace is published, retrace `get_retrace_count()` is now. Lock-free; any
// thread.
std::int64_t retrace_time(std::uint32_t n);

// Runs pending interrupts, then returns the number of retraces delivered.
std::uint32_t get_retrace_count();

// Sleeps until the next retrace has been delivered. On a host thread that
// is not an emulated thread it reports the failed sleep and returns at once.
void wait_for_retrace();

// The slew still to be applied, in ns: positive makes retraces later,
// negative earlier. The setter replaces it. Any thread.
void set_retrace_slew(std::int64_t ns);
std::int64_t get_retrace_slew();
// The offset the online session holds the clock at, in ns: setting it
// slews the change in (at most 1 ms a retrace); a rebase clears it. Any
// thread.
void set_retrace_offset_ns(std::int64_t ns);
std::int64_t retrace_offset_ns();

// Restarts the schedule at host time `t` (now when `t` has passed), drops
// the remaining slew and returns the number of the retrace due at that time.
std::uint32_t rebase_retrace_clock(std::int64_t t);

// The first and second callback of every retrace, called with the new
// retrace count on the dispatching thread without the scheduler lock.
// Return the previous callback (null when none).
RetraceCallback set_pre_retrace_callback(RetraceCallback fn);
RetraceCallback set_retrace_callback(RetraceCallback fn);

// Scheduler dump to standard error from the retrace-clock thread, at most
// every 2 s; bound to the scheduler debug setting. Any thread.
void set_sched_debug(bool on);

// Body of the retrace-clock thread that `init` starts; returns after
// `shutdown`.
void retrace_thread_main();

}  // namespace qstl::os
