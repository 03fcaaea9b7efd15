// The retrace-clock thread: counts retraces on the host's monotonic clock,
// wakes in time for alarms, publishes the last retrace and delivers the
// interrupts when no emulated thread is current.
#include "os/retrace_clock.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "os/interrupt_dispatch.h"
#include "os/scheduler.h"
#include "os/host_clock.h"
#include "vesper/os/time.h"

namespace qstl::os {
namespace {

// 2 s: the least time between two scheduler dumps.
constexpr std::int64_t kDumpIntervalNs = 2'000'000'000;
constexpr double kNsPerTick = 1e9 / static_cast<double>(vesper::os::kTicksPerSecond);

// Takes one retrace's share of the remaining slew: at most 1 ms either way.
// The setter may replace the slew meanwhile; a lost race retries with it.
std::int64_t take_slew_step() {
  std::atomic<std::int64_t>& slew = os_state().remaining_slew;
  std::int64_t remaining = slew.load();
  for (;;) {
    if (remaining == 0) return 0;
    const std::int64_t step = std::clamp(remaining, -kRetraceSlewStepNs, kRetraceSlewStepNs);
    if (slew.compare_exchange_weak(remaining, remaining - step)) return step;
  }
}

// The earlier of the next retrace and the next alarm, in host ns. An alarm
// already due while a thread is current is that thread's to deliver at its
// next safe point, so it does not end the wait: were it counted, the wait
// would end at once on every pass and this thread would keep the scheduler
// lock for ever, shutting out the current thread that is to deliver it.
// Only an alarm already marked pending is left so: one that came due
// unmarked (while this thread ran the interrupts itself, say, before handing
// the processor on) still ends the wait, so that the pass marks it.
std::int64_t next_deadline(const SchedulerLock& lock, HostClock& clock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  std::int64_t deadline = s.next_retrace_time;
  if (s.alarms.empty()) return deadline;
  const std::int64_t now_ticks = clock.console_ticks();
  const std::int64_t now = clock.now_ns();
  for (const Alarm* alarm : s.alarms) {
    const std::int64_t ticks = alarm->fire_time - now_ticks;
    if (ticks < 1 && s.current != nullptr && s.pending.load()) continue;
    const std::int64_t wait =
        ticks < 1 ? 0 : static_cast<std::int64_t>(static_cast<double>(ticks) * kNsPerTick);
    deadline = std::min(deadline, now + wait);
  }
  return deadline;
}

bool alarm_due(const SchedulerLock& lock, HostClock& clock) {
  assert_scheduler_locked(lock);
  const OsState& s = os_state();
  if (s.alarms.empty()) return false;
  const std::int64_t now_ticks = clock.console_ticks();
  return std::any_of(s.alarms.begin(), s.alarms.end(),
                     [now_ticks](const Alarm* a) { return a->fire_time <= now_ticks; });
}

void dump_scheduler(const SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  const OsState& s = os_state();
  std::string text;
  char line[256];
  std::snprintf(line, sizeof line, "sched: current=%p pending=%d hostirqs=%zu\n",
                static_cast<void*>(s.current), s.pending.load() ? 1 : 0,
                s.host_interrupts.size());
  text += line;
  for (const auto& [thread, r] : s.threads) {
    std::snprintf(line, sizeof line,
                  "  thread %p tid %d prio %d state %d ints %d waitq %p entry %p arg %p\n",
                  static_cast<void*>(r), static_cast<int>(r->host_tid),
                  static_cast<int>(r->thread->priority), static_cast<int>(r->state),
                  static_cast<int>(r->interrupts_enabled.load()),
                  static_cast<void*>(r->wait_queue), reinterpret_cast<void*>(r->entry),
                  r->argument);
    text += line;
  }
  std::fputs(text.c_str(), stderr);
}

}  // namespace

void start_retrace_schedule(const SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  const std::int64_t now = host_clock().now_ns();
  s.next_retrace_time = now + kRetracePeriodNs;
  s.last_dump_time = now;
}

void publish_retrace(const SchedulerLock& lock, std::int64_t base_time, std::uint32_t base_count,
                     std::int64_t step) {
  assert_scheduler_locked(lock);
  RetraceRecord& r = os_state().record;
  // A sequence lock: readers retry while the sequence is odd or changed.
  const std::uint32_t seq = r.sequence.load(std::memory_order_relaxed);
  r.sequence.store(seq + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  r.base_time.store(base_time, std::memory_order_relaxed);
  r.base_count.store(base_count, std::memory_order_relaxed);
  r.step.store(step, std::memory_order_relaxed);
  r.sequence.store(seq + 2, std::memory_order_release);
}

bool retrace_pass(SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  HostClock& clock = host_clock();

  // A notification (raised interrupt, new alarm, rebase, shutdown) ends the
  // wait early; the next pass then recomputes the deadline.
  clock.wait_until(lock, s.retrace_cv, next_deadline(lock, clock));

  std::int64_t now = clock.now_ns();
  if (s.sched_debug.load() && now - s.last_dump_time > kDumpIntervalNs) {
    s.last_dump_time = now;
    dump_scheduler(lock);
  }
  if (s.shutdown) return false;

  bool counted = false;
  if (now >= s.next_retrace_time) {
    counted = true;
    ++s.pending_retraces;
    const std::int64_t step = take_slew_step();
    const std::int64_t due = s.next_retrace_time;
    publish_retrace(lock, due, s.retrace_counter.load() + s.pending_retraces, step);
    s.next_retrace_time = due + step + kRetracePeriodNs;
    // Up to 5 periods behind, the missed retraces are counted one per pass
    // without waiting; further behind, the schedule restarts from now so no
    // burst of catch-up retraces follows a long host stall.
    if (now > due + step + kRetraceRestartLagNs) s.next_retrace_time = now + kRetracePeriodNs;
  }

  if (counted || alarm_due(lock, clock) || !s.host_interrupts.empty()) s.pending.store(true);
  // A current thread delivers the interrupts itself at its next safe point.
  // With none current they run here, and the processor goes to the best
  // eligible thread (one that became ready from a host thread, too).
  if (s.current == nullptr) {
    dispatch_interrupts(lock);
    s.deferred_reschedule = false;
    if (s.current == nullptr) switch_thread(lock, nullptr);
  }
  return true;
}

void deliver_retrace(SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  const std::uint32_t n = s.retrace_counter.fetch_add(1) + 1;
  const RetraceCallback pre = s.pre_retrace_callback;
  const RetraceCallback main = s.retrace_callback;
  lock.unlock();
  if (pre != nullptr) pre(n);
  if (main != nullptr) main(n);
  lock.lock();
  wake_all(lock, &s.retrace_queue);
}

void retrace_thread_main() {
  SchedulerLock lock(os_state().mutex);
  while (retrace_pass(lock)) {
  }
}

}  // namespace qstl::os
