// Interrupt state, the dispatcher and its safe points.
#include "qstl/os/interrupt.h"

#include <algorithm>
#include <cstdio>

#include "os/interrupt_dispatch.h"
#include "os/retrace_clock.h"
#include "os/scheduler.h"
#include "os/host_clock.h"
#include "qstl/os/os.h"

namespace qstl::os {
namespace {

// One trace line per 50 raised host interrupts.
constexpr std::uint32_t kRaiseTraceInterval = 50;

// The due alarm with the smallest fire time, the earlier-set one on a tie.
Alarm* next_due_alarm(const SchedulerLock& lock, std::int64_t now) {
  assert_scheduler_locked(lock);
  Alarm* chosen = nullptr;
  for (Alarm* alarm : os_state().alarms) {
    if (alarm->fire_time <= now && (chosen == nullptr || alarm->fire_time < chosen->fire_time)) {
      chosen = alarm;
    }
  }
  return chosen;
}

void run_due_alarms(SchedulerLock& lock) {
  OsState& s = os_state();
  const std::int64_t now = host_clock().console_ticks();
  // The list is examined again after every handler, so alarms that a handler
  // sets or cancels take effect at once.
  while (Alarm* alarm = next_due_alarm(lock, now)) {
    const AlarmHandler handler = alarm->handler;
    if (alarm->period <= 0) {
      std::erase(s.alarms, alarm);
      alarm->handler = nullptr;
    } else {
      // The first point of the period grid after now: an alarm that fell
      // several periods behind fires once, not once per missed period.
      alarm->fire_time += alarm->period * ((now - alarm->fire_time) / alarm->period + 1);
    }
    if (handler != nullptr) {
      Context context{};  // handlers get an all-zero context of their own
      lock.unlock();
      handler(alarm, &context);
      lock.lock();
    }
  }
}

}  // namespace

void dispatch_interrupts(SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  if (s.in_dispatch) return;
  s.in_dispatch = true;
  while (s.pending.exchange(false)) {
    run_due_alarms(lock);
    while (s.pending_retraces > 0) {
      --s.pending_retraces;
      deliver_retrace(lock);
    }
    // Interrupts raised while a handler runs are run in this same loop.
    while (!s.host_interrupts.empty()) {
      const HostInterrupt irq = s.host_interrupts.front();
      s.host_interrupts.pop_front();
      lock.unlock();
      irq.fn(irq.argument);
      lock.lock();
    }
  }
  s.in_dispatch = false;
}

void raise_host_interrupt(HostInterruptFn fn, void* argument) {
  init();
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  if (s.shutdown) return;
  s.host_interrupts.push_back({fn, argument});
  ++s.raised_count;
  if (s.raised_count % kRaiseTraceInterval == 0 && s.audio_debug.load()) {
    std::fprintf(stderr, "qstl irq: raised %d, queued %zu, current %p inInt %d\n",
                 static_cast<int>(s.raised_count), s.host_interrupts.size(),
                 static_cast<void*>(s.current), s.in_dispatch ? 1 : 0);
  }
  s.pending.store(true);
  // A current thread runs it at its next safe point, and one that gives up
  // the processor with none to follow wakes the retrace thread then
  // (switch_thread): only with none current is that thread's to run now.
  // Waking it for every interrupt would let it take the scheduler lock
  // from the thread that raised it, an extra hand-over each time.
  if (s.current == nullptr) s.retrace_cv.notify_all();
}

void run_pending_interrupts() { run_pending_interrupts(this_host_thread()); }

void run_pending_interrupts(HostThread* self) {
  if (self == nullptr) return;
  OsState& s = os_state();
  if (!s.pending.load() || self->interrupts_enabled.load(std::memory_order_relaxed) == 0) return;
  SchedulerLock lock(s.mutex);
  if (s.current != self) return;
  dispatch_interrupts(lock);
  if (s.deferred_reschedule) {
    s.deferred_reschedule = false;
    reschedule(lock);
  }
}

std::uint8_t disable_interrupts() {
  HostThread* self = this_host_thread();
  if (self == nullptr) return 0;
  return self->interrupts_enabled.exchange(0, std::memory_order_relaxed);
}

std::uint8_t enable_interrupts() {
  HostThread* self = this_host_thread();
  if (self == nullptr) return 0;
  const std::uint8_t previous = self->interrupts_enabled.exchange(1, std::memory_order_relaxed);
  run_pending_interrupts(self);
  return previous;
}

std::uint8_t restore_interrupts(std::uint8_t level) {
  HostThread* self = this_host_thread();
  if (self == nullptr) return 0;
  const std::uint8_t previous =
      self->interrupts_enabled.exchange(level != 0 ? 1 : 0, std::memory_order_relaxed);
  if (level != 0) run_pending_interrupts(self);
  return previous;
}

void set_audio_debug(bool on) { os_state().audio_debug.store(on); }

}  // namespace qstl::os
