// The console's thread operations on the emulated scheduler.
#include "qstl/os/thread.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <thread>

#include "os/interrupt_dispatch.h"
#include "os/scheduler.h"
#include "os/host_clock.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/os.h"

namespace qstl::os {
namespace {

// 50 us: how long a busy-wait poll sleeps when nothing else can run.
constexpr std::int64_t kPollSleepNs = 50'000;

// Uses find rather than operator[], which would insert a null record for an unknown thread and
// leave it for pick_next_thread to dereference.
HostThread* find_record(const SchedulerLock& lock, Thread* thread) {
  assert_scheduler_locked(lock);
  const auto& threads = os_state().threads;
  auto it = threads.find(thread);
  return it == threads.end() ? nullptr : it->second;
}

// Body of each created host thread. It blocks until the scheduler first makes its record current,
// and releases the lock before calling the entry, since the thread operations the entry may use
// take that lock themselves.
void run_entry(HostThread* record) {
  OsState& s = os_state();
  {
    SchedulerLock lock(s.mutex);
    record->host_tid = current_host_thread_id();
    set_this_host_thread(record);
    wait_until_current(lock, record);
    record->state = HostState::Running;
  }
  void* result = nullptr;
  // The thread body is a boundary: an exception from port code ends this
  // thread as if its entry had returned null, instead of the process.
  try {
    result = record->entry(record->argument);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qstl: os: thread %p ended by an exception: %s\n",
                 static_cast<void*>(record->thread), e.what());
  } catch (...) {
    std::fprintf(stderr, "qstl: os: thread %p ended by an unknown exception\n",
                 static_cast<void*>(record->thread));
  }
  exit_thread(result);
}

}  // namespace

int create_thread(Thread* thread, ThreadEntry entry, void* argument, void* stack_top,
                  std::uint32_t stack_size, std::int32_t priority, std::uint16_t attributes) {
  // Makes the caller the boot thread if the emulation has not started. It takes the scheduler lock
  // itself, so it must come before the lock below.
  init();
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  std::memset(thread, 0, sizeof *thread);
  thread->priority = priority;
  thread->base_priority = priority;
  thread->attributes = attributes;
  // A new thread starts suspended and cannot be picked until resume_thread brings the count to 0.
  thread->suspend_count = 1;
  thread->state = kThreadStateCreated;
  thread->stack_base = stack_top;
  // The stack grows down: top 0x10000 with size 0x1000 ends at 0xF000. The range is only recorded,
  // as the entry runs on its host thread's own stack.
  thread->stack_end = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(stack_top) - stack_size);

  // A record reused after its thread ended: the old host record is dropped.
  s.threads.erase(thread);
  HostThread* record = new_host_record(lock);
  record->thread = thread;
  record->state = HostState::New;
  record->entry = entry;
  record->argument = argument;
  record->sequence = ++s.sequence;
  s.threads[thread] = record;
  try {
    // The new host thread first needs the lock held here, so it cannot look at the record before
    // this function is done with it.
    std::thread(run_entry, record).detach();
  } catch (...) {
    // A record without a host thread must never be chosen to run.
    s.threads.erase(thread);
    throw;
  }
  return 1;
}

// Returns the count before the call. From 2 it drops to 1 and the thread stays suspended; only the
// step from 1 to 0 can make it runnable. A count of 0 is left alone.
std::int32_t resume_thread(Thread* thread) {
  SchedulerLock lock(os_state().mutex);
  const std::int32_t previous = thread->suspend_count;
  if (previous > 0) {
    thread->suspend_count = previous - 1;
    if (thread->suspend_count == 0) {
      HostThread* record = find_record(lock, thread);
      // A New record is already eligible and keeps its place from creation, a Waiting one must
      // stay asleep until its queue is woken, and an Exited one must never run again.
      if (record != nullptr && record->state != HostState::New &&
          record->state != HostState::Waiting && record->state != HostState::Exited) {
        make_ready(lock, record);
      }
      reschedule(lock);
    }
  }
  return previous;
}

std::int32_t suspend_thread(Thread* thread) {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  const std::int32_t previous = thread->suspend_count;
  thread->suspend_count = previous + 1;
  HostThread* self = this_host_thread();
  // Only a thread suspending itself gives up the processor. With its count already raised,
  // pick_next_thread passes over it, so the call blocks until someone resumes it. For another
  // thread, raising the count is enough.
  if (previous == 0 && self != nullptr && self->thread == thread && s.current == self &&
      !s.in_dispatch) {
    make_ready(lock, self);
    switch_thread(lock, self);
  }
  return previous;
}

bool is_thread_suspended(Thread* thread) {
  SchedulerLock lock(os_state().mutex);
  return thread->suspend_count > 0;
}

// Sleepers are kept in the scheduler's waits map under the queue's address, not linked through
// these fields, so the queue must not move while threads sleep on it.
void init_thread_queue(ThreadQueue* queue) {
  queue->head = nullptr;
  queue->tail = nullptr;
}

void sleep_thread(ThreadQueue* queue) {
  SchedulerLock lock(os_state().mutex);
  sleep_on(lock, queue);
}

void wakeup_thread(ThreadQueue* queue) {
  SchedulerLock lock(os_state().mutex);
  // All sleepers become ready before the single preemption check, so the caller yields directly to
  // the best of them.
  wake_all(lock, queue);
  reschedule(lock);
}

void yield_thread() {
  run_pending_interrupts();
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  HostThread* self = this_host_thread();
  if (self != nullptr && s.current == self) {
    // The newest sequence number puts the caller behind ready threads of equal priority. If it is
    // still the best choice, switch_thread returns at once.
    make_ready(lock, self);
    switch_thread(lock, self);
  }
}

// One step of a busy-wait loop: runs pending interrupts, offers the processor to a ready thread,
// or else sleeps briefly. The sleep happens without the lock, so other threads can change what the
// caller polls for.
void poll_yield() {
  OsState& s = os_state();
  HostThread* self = this_host_thread();
  if (self != nullptr) {
    SchedulerLock lock(s.mutex);
    if (s.current == self && !s.in_dispatch) {
      if (s.pending.load() && self->interrupts_enabled.load(std::memory_order_relaxed) != 0) {
        dispatch_interrupts(lock);
        s.deferred_reschedule = false;  // the hand-over below covers it
      }
      if (s.disable_count <= 0 && pick_next_thread(lock) != nullptr) {
        make_ready(lock, self);
        switch_thread(lock, self);
        return;
      }
    }
  }
  host_clock().sleep_ns(kPollSleepNs);
}

// Does not return for an emulated thread; on any other host thread it does nothing.
void exit_thread(void* value) {
  HostThread* self = this_host_thread();
  if (self == nullptr) return;
  {
    OsState& s = os_state();
    SchedulerLock lock(s.mutex);
    // State and exit value are set before the joiners wake, so they find the thread ended, and
    // before the switch, so it cannot be picked again.
    self->state = HostState::Exited;
    self->thread->state = kThreadStateEnded;
    self->thread->exit_value = value;
    wake_all(lock, &self->thread->join_queue);
    // Hands the processor on when this thread had it (or nobody had).
    switch_thread(lock, nullptr);
  }
  set_this_host_thread(nullptr);
  // The lock is already released here; parking while holding it would block every later scheduler
  // call.
  park_host_thread_forever();
}

void cancel_thread(Thread* thread) {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  HostThread* record = find_record(lock, thread);
  if (record == nullptr) return;
  if (record == this_host_thread()) {
    // exit_thread takes the lock itself, so it must be free by then.
    lock.unlock();
    exit_thread(nullptr);
    return;
  }
  // The target's host thread is not stopped, only its record: Exited is not eligible, so a thread
  // blocked waiting for its turn never gets one.
  record->state = HostState::Exited;
  thread->state = kThreadStateEnded;
  if (record->wait_queue != nullptr) {
    auto it = s.waits.find(record->wait_queue);
    if (it != s.waits.end()) {
      std::erase(it->second, record);
      if (it->second.empty()) s.waits.erase(it);
    }
    record->wait_queue = nullptr;
  }
  // Joiners become ready but no preemption check follows, so they run at a later switch.
  wake_all(lock, &thread->join_queue);
}

int join_thread(Thread* thread, void** value) {
  SchedulerLock lock(os_state().mutex);
  for (;;) {
    HostThread* record = find_record(lock, thread);
    // The check repeats after each wake-up. An ended thread's record stays in the map, so a late
    // join returns at once, as does one on a thread that was never created.
    if (record == nullptr || record->state == HostState::Exited) break;
    if (!sleep_on(lock, &thread->join_queue)) break;
  }
  if (value != nullptr) *value = thread->exit_value;
  return 1;
}

void detach_thread(Thread* thread) {}

bool is_thread_terminated(Thread* thread) {
  SchedulerLock lock(os_state().mutex);
  HostThread* record = find_record(lock, thread);
  // A thread without a record reports false here, although join_thread treats it as ended.
  return record != nullptr && record->state == HostState::Exited;
}

std::int32_t get_thread_priority(Thread* thread) {
  SchedulerLock lock(os_state().mutex);
  return thread->priority;
}

int set_thread_priority(Thread* thread, std::int32_t priority) {
  SchedulerLock lock(os_state().mutex);
  thread->priority = priority;
  thread->base_priority = priority;
  // If the caller has priority 16 and raises a ready thread to 10, that thread runs before this
  // call returns; at 16 it would not.
  reschedule(lock);
  return 1;
}

Thread* get_current_thread() {
  // A host thread that is not emulated gets the last scheduled thread instead, or null.
  if (HostThread* self = this_host_thread()) return self->thread;
  HostThread* last = os_state().last_scheduled.load();
  return last != nullptr ? last->thread : nullptr;
}

std::int32_t disable_scheduler() {
  SchedulerLock lock(os_state().mutex);
  return os_state().disable_count++;
}

std::int32_t enable_scheduler() {
  SchedulerLock lock(os_state().mutex);
  const std::int32_t previous = os_state().disable_count--;
  // Disables nest: after two, the first enable returns 2 and does nothing more, the second returns
  // 1 and checks for threads made ready meanwhile.
  if (previous == 1) reschedule(lock);
  return previous;
}

void leave_for_host_work() {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  HostThread* self = this_host_thread();
  if (self == nullptr || s.current != self || s.disable_count > 0 || s.in_dispatch) return;
  // HostWork is not eligible, so others run while the caller continues outside the emulation. It
  // must call return_from_host_work before touching emulated state again.
  self->state = HostState::HostWork;
  switch_thread(lock, nullptr);
}

void return_from_host_work() {
  OsState& s = os_state();
  SchedulerLock lock(s.mutex);
  HostThread* self = this_host_thread();
  if (self == nullptr) return;
  if (self->state == HostState::HostWork) make_ready(lock, self);
  // Besides a caller that left, one made ready (a resume) or cancelled while
  // away must not go on running beside the current thread.
  if (self->state == HostState::Exited) {
    wait_until_current(lock, self);  // never current again
    return;
  }
  // A caller whose leave had no effect is still Running and returns here.
  if (self->state != HostState::Ready || s.current == self) return;
  if (s.current != nullptr || s.in_dispatch) {
    // The current thread runs the preemption check at its next safe point.
    s.deferred_reschedule = true;
    s.pending.store(true);
    wait_until_current(lock, self);
  } else {
    // With nobody current, the best ready thread is chosen, which need not be the caller; it then
    // waits its turn.
    switch_thread(lock, self);
  }
}

Context* get_current_context() {
  // Every caller gets the same object, zero until someone writes to it.
  static Context zero{};
  return &zero;
}

}  // namespace qstl::os
