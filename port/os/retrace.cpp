// The retrace clock's interface: retrace times from the published record,
// the retrace count and wait, slew, rebase and the retrace callbacks.
#include "qstl/os/retrace.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "os/retrace_clock.h"
#include "os/scheduler.h"
#include "os/host_clock.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/os.h"

namespace qstl::os {
namespace {

struct RetraceSnapshot {
  std::uint32_t sequence;
  std::int64_t base_time;
  std::uint32_t base_count;
  std::int64_t step;
};

RetraceSnapshot read_record() {
  const RetraceRecord& r = os_state().record;
  for (;;) {
    RetraceSnapshot snap;
    snap.sequence = r.sequence.load(std::memory_order_acquire);
    snap.base_time = r.base_time.load(std::memory_order_relaxed);
    snap.base_count = r.base_count.load(std::memory_order_relaxed);
    snap.step = r.step.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((snap.sequence & 1) == 0 && r.sequence.load(std::memory_order_relaxed) == snap.sequence) {
      return snap;
    }
  }
}

}  // namespace

std::int64_t retrace_time(std::uint32_t n) {
  OsState& s = os_state();
  RetraceSnapshot snap = read_record();
  if (snap.sequence == 0) {
    snap.base_time = host_clock().now_ns();
    snap.base_count = s.retrace_counter.load();
    snap.step = 0;
  }
  // Retrace numbers wrap at 2^32: the distance is taken modulo 2^32, signed.
  const auto a = static_cast<std::int32_t>(n - snap.base_count);
  std::int64_t t = snap.base_time + std::int64_t{a} * kRetracePeriodNs;
  if (a >= 1) {
    // The next retrace carries the step already taken; each later one can
    // take at most 1 ms more of the remaining slew.
    const std::int64_t limit = (std::int64_t{a} - 1) * kRetraceSlewStepNs;
    t += snap.step + std::clamp(s.remaining_slew.load(), -limit, limit);
  }
  return t;
}

std::uint32_t get_retrace_count() {
  run_pending_interrupts();
  return os_state().retrace_counter.load();
}

void wait_for_retrace() {
  init();
  run_pending_interrupts();
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  const std::uint32_t start = s.retrace_counter.load();
  while (s.retrace_counter.load() == start) {
    if (!sleep_on(lock, &s.retrace_queue)) return;
  }
}

void set_retrace_slew(std::int64_t ns) { os_state().remaining_slew.store(ns); }

std::int64_t get_retrace_slew() { return os_state().remaining_slew.load(); }

namespace {
// The offset the clock was asked to hold; it moves by slewing the change.
std::atomic<std::int64_t> g_retrace_offset{0};
}  // namespace

void set_retrace_offset_ns(std::int64_t ns) {
  const std::int64_t old = g_retrace_offset.exchange(ns);
  os_state().remaining_slew.fetch_add(ns - old);
}

std::int64_t retrace_offset_ns() { return g_retrace_offset.load(); }

std::uint32_t rebase_retrace_clock(std::int64_t t) {
  init();
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  const std::int64_t at = std::max(t, host_clock().now_ns());
  s.remaining_slew.store(0);
  g_retrace_offset.store(0);
  s.next_retrace_time = at;
  const std::uint32_t count = s.retrace_counter.load() + s.pending_retraces + 1;
  publish_retrace(lock, at, count, 0);
  s.retrace_cv.notify_all();
  return count;
}

RetraceCallback set_pre_retrace_callback(RetraceCallback fn) {
  SchedulerLock lock(os_state().mutex);
  return std::exchange(os_state().pre_retrace_callback, fn);
}

RetraceCallback set_retrace_callback(RetraceCallback fn) {
  SchedulerLock lock(os_state().mutex);
  return std::exchange(os_state().retrace_callback, fn);
}

void set_sched_debug(bool on) { os_state().sched_debug.store(on); }

}  // namespace qstl::os
