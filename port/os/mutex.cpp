// The console's recursive mutexes and conditions on thread queues.
#include "qstl/os/sync.h"

#include <cstring>

#include "os/interrupt_dispatch.h"
#include "os/scheduler.h"
#include "qstl/os/interrupt.h"

namespace qstl::os {
namespace {

// The caller's console record; null off an emulated thread, where mutexes
// have no owner to record and every operation does nothing.
Thread* me() {
  HostThread* self = this_host_thread();
  return self != nullptr ? self->thread : nullptr;
}

}  // namespace

// The locking and unlocking on an emulated thread, kept out of line so that
// the calls off the emulated threads (the host record is null; the safe
// point does nothing there either) return after one record lookup.
void detail::lock_on_emulated_thread(HostThread* self, Mutex* mutex) {
  run_pending_interrupts(self);
  Thread* owner = self->thread;  // read after the handlers ran
  if (owner == nullptr) return;
  SchedulerLock lock(os_state().mutex);
  for (;;) {
    if (mutex->owner == nullptr) {
      mutex->owner = owner;
      mutex->count = 1;
      return;
    }
    if (mutex->owner == owner) {
      ++mutex->count;
      return;
    }
    sleep_on(lock, &mutex->queue);
  }
}

void detail::unlock_on_emulated_thread(HostThread* self, Mutex* mutex) {
  Thread* owner = self->thread;
  if (owner == nullptr) return;
  {
    SchedulerLock lock(os_state().mutex);
    if (mutex->owner != owner) return;
    const std::int32_t previous = mutex->count--;
    if (previous <= 1) {
      mutex->count = 0;
      mutex->owner = nullptr;
      wake_all(lock, &mutex->queue);
      reschedule(lock);
    }
  }
  run_pending_interrupts(self);
}

void init_mutex(Mutex* mutex) { std::memset(mutex, 0, sizeof *mutex); }

bool try_lock_mutex(Mutex* mutex) {
  Thread* owner = me();
  if (owner == nullptr) return false;
  SchedulerLock lock(os_state().mutex);
  if (mutex->owner == nullptr) {
    mutex->owner = owner;
    mutex->count = 1;
    return true;
  }
  if (mutex->owner == owner) {
    ++mutex->count;
    return true;
  }
  return false;
}

void init_cond(Cond* cond) { init_thread_queue(cond); }

void wait_cond(Cond* cond, Mutex* mutex) {
  Thread* owner = me();
  if (owner == nullptr) return;
  SchedulerLock lock(os_state().mutex);
  if (mutex->owner != owner) return;
  const std::int32_t count = mutex->count;
  mutex->count = 0;
  mutex->owner = nullptr;
  wake_all(lock, &mutex->queue);  // no preemption check: the caller sleeps next
  sleep_on(lock, cond);
  while (mutex->owner != nullptr && mutex->owner != owner) sleep_on(lock, &mutex->queue);
  mutex->owner = owner;
  mutex->count = count;
}

void signal_cond(Cond* cond) { wakeup_thread(cond); }

}  // namespace qstl::os
