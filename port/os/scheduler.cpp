// The emulated scheduler: which thread runs next and how the processor is
// handed from one host thread to another, plus start and stop of the whole
// emulation.
#include "os/scheduler.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "os/interrupt_dispatch.h"
#include "os/retrace_clock.h"
#include "os/host_clock.h"
#include "os/testing.h"
#include "qstl/os/os.h"

namespace qstl::os {
namespace {

constexpr std::int32_t kBootPriority = 16;
// Shutdown waits up to 100 × 5 ms for the current thread to stop.
constexpr int kShutdownRounds = 100;
constexpr std::int64_t kShutdownRoundNs = 5'000'000;

bool eligible(const HostThread* record) {
  return (record->state == HostState::New || record->state == HostState::Ready) &&
         record->thread->suspend_count <= 0;
}

// Makes the calling host thread the boot thread: a static console record at
// priority 16, already running and current.
void register_boot_thread(const SchedulerLock& lock) {
  OsState& s = os_state();
  std::memset(&s.boot_thread, 0, sizeof s.boot_thread);
  s.boot_thread.priority = kBootPriority;
  s.boot_thread.base_priority = kBootPriority;
  s.boot_thread.state = kThreadStateBoot;

  HostThread* record = new_host_record(lock);
  record->thread = &s.boot_thread;
  record->state = HostState::Running;
  record->host_tid = current_host_thread_id();
  record->sequence = 0;
  s.threads[&s.boot_thread] = record;
  s.current = record;
  s.last_scheduled.store(record);
  set_this_host_thread(record);
  (void)lock;
}

}  // namespace

HostThread* pick_next_thread(const SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  HostThread* best = nullptr;
  for (const auto& [thread, record] : os_state().threads) {
    if (!eligible(record)) continue;
    if (best == nullptr || record->thread->priority < best->thread->priority ||
        (record->thread->priority == best->thread->priority && record->sequence < best->sequence)) {
      best = record;
    }
  }
  return best;
}

void make_ready(const SchedulerLock& lock, HostThread* record) {
  assert_scheduler_locked(lock);
  record->state = HostState::Ready;
  record->sequence = ++os_state().sequence;
}

void wait_until_current(SchedulerLock& lock, HostThread* record) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  // Re-checked after every wake-up, so spurious wake-ups do no harm.
  while (s.current != record) record->wake.wait(lock);
}

void switch_thread(SchedulerLock& lock, HostThread* waiter) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  // A thread that is not current (host work, or a host thread during another
  // thread's turn) must not take the processor from the one that has it, or
  // two threads would run emulated code at once.
  const bool may_hand_over =
      s.current != nullptr ? s.current == this_host_thread() : !s.in_dispatch;
  if (may_hand_over) {
    if (s.shutdown) {
      s.current = nullptr;
    } else {
      HostThread* next = pick_next_thread(lock);
      s.current = next;
      // Interrupts left to the thread that was current now fall to the
      // retrace thread, which is woken for them rather than at its deadline.
      if (next == nullptr && s.pending.load()) s.retrace_cv.notify_all();
      if (next != nullptr) {
        next->state = HostState::Running;
        s.last_scheduled.store(next);
        if (next == waiter) return;
        next->wake.notify_one();
      }
    }
  }
  if (waiter != nullptr && s.current != waiter) wait_until_current(lock, waiter);
}

void reschedule(SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  if (s.in_dispatch) {
    s.deferred_reschedule = true;  // the dispatcher's caller checks afterwards
    return;
  }
  HostThread* self = this_host_thread();
  if (self == nullptr || s.current != self || s.disable_count > 0) return;
  HostThread* next = pick_next_thread(lock);
  // Equal priority never preempts.
  if (next != nullptr && next->thread->priority < self->thread->priority) {
    make_ready(lock, self);
    switch_thread(lock, self);
  }
}

void wake_all(const SchedulerLock& lock, ThreadQueue* queue) {
  assert_scheduler_locked(lock);
  OsState& s = os_state();
  auto it = s.waits.find(queue);
  if (it == s.waits.end()) return;
  for (HostThread* record : it->second) {
    if (record->state != HostState::Waiting) continue;
    record->wait_queue = nullptr;
    make_ready(lock, record);
  }
  s.waits.erase(it);
}

bool sleep_on(SchedulerLock& lock, ThreadQueue* queue) {
  assert_scheduler_locked(lock);
  HostThread* self = this_host_thread();
  if (self == nullptr) {
    std::fputs("qstl: OSSleepThread from a non-game thread\n", stderr);
    return false;
  }
  self->state = HostState::Waiting;
  self->wait_queue = queue;
  os_state().waits[queue].push_back(self);
  switch_thread(lock, self);
  return true;
}

int init() {
  OsState& s = os_state();
  if (s.initialized_fast.load(std::memory_order_acquire)) return 1;
  SchedulerLock lock(s.mutex);
  if (s.initialized) return 1;
  register_boot_thread(lock);
  start_retrace_schedule(lock);
  // Detached: it ends by itself after shutdown; it waits for this lock first.
  std::thread(retrace_thread_main).detach();
  s.initialized = true;
  s.initialized_fast.store(true, std::memory_order_release);
  return 1;
}

void shutdown() {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  s.shutdown = true;
  s.host_interrupts.clear();
  s.alarms.clear();
  s.retrace_cv.notify_all();
  HostThread* self = this_host_thread();
  for (int round = 0; round < kShutdownRounds; ++round) {
    if (s.current == nullptr || s.current == self) break;
    lock.unlock();
    host_clock().sleep_ns(kShutdownRoundNs);
    lock.lock();
  }
}

namespace testing {

void reset(HostClock* clock) {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  s.clock.store(clock != nullptr ? clock : &steady_host_clock(), std::memory_order_release);
  // Old host records are abandoned, not freed: their host threads may still
  // be blocked on them.
  s.threads.clear();
  s.waits.clear();
  s.current = nullptr;
  s.last_scheduled.store(nullptr);
  s.sequence = 0;
  s.disable_count = 0;
  s.shutdown = false;
  s.pending.store(false);
  s.in_dispatch = false;
  s.deferred_reschedule = false;
  s.host_interrupts.clear();
  s.raised_count = 0;
  s.audio_debug.store(false);
  s.alarms.clear();
  s.retrace_counter.store(0);
  s.pending_retraces = 0;
  s.remaining_slew.store(0);
  s.record.sequence.store(0);
  s.record.base_time.store(0);
  s.record.base_count.store(0);
  s.record.step.store(0);
  s.pre_retrace_callback = nullptr;
  s.retrace_callback = nullptr;
  s.retrace_queue = ThreadQueue{};
  s.sched_debug.store(false);
  register_boot_thread(lock);
  start_retrace_schedule(lock);
  s.initialized = true;
  s.initialized_fast.store(true, std::memory_order_release);
}

bool retrace_pass() {
  SchedulerLock lock(os_state().mutex);
  return qstl::os::retrace_pass(lock);
}

void set_retrace_counter(std::uint32_t count) {
  SchedulerLock lock(os_state().mutex);
  os_state().retrace_counter.store(count);
}

std::uint32_t pending_retraces() {
  SchedulerLock lock(os_state().mutex);
  return os_state().pending_retraces;
}

}  // namespace testing
}  // namespace qstl::os
