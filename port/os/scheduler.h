// File: os/scheduler.h
//
// The scheduler operations shared by the thread, interrupt, sync and
// retrace code, all called with the scheduler lock held (passed as the
// lock object). Private to port/os/.
#pragma once

#include "os/os_state.h"

namespace qstl::os {

// The eligible record (New or Ready, suspend count <= 0) with the smallest
// priority number, on equal priority the smallest sequence; null when none.
HostThread* pick_next_thread(const SchedulerLock& lock);

// State Ready, and the newest sequence number: it queues behind every
// record of the same priority made ready before it.
void make_ready(const SchedulerLock& lock, HostThread* record);

// Hands the processor to the best eligible record (none after shutdown) and,
// when `waiter` (the caller's own record, or null) is given and not chosen,
// blocks until it is current again. Only the current thread, or anyone while
// no thread is current and no dispatch runs, may hand the processor on; any
// other caller only waits for its turn.
void switch_thread(SchedulerLock& lock, HostThread* waiter);

// The preemption check: switches away from the calling current thread when a
// ready record has a strictly smaller priority number and the scheduler is
// enabled. During a dispatch it only asks for the check afterwards.
void reschedule(SchedulerLock& lock);

// Makes every record asleep on `queue` ready, in sleeping order, without a
// preemption check.
void wake_all(const SchedulerLock& lock, ThreadQueue* queue);

// The caller sleeps on `queue` until woken and current again. Returns false
// without sleeping on a host thread that is not an emulated thread, after
// reporting it on standard error.
bool sleep_on(SchedulerLock& lock, ThreadQueue* queue);

// Blocks until `record` is the current record.
void wait_until_current(SchedulerLock& lock, HostThread* record);

// Host thread helpers (posix/host_thread_posix.cpp).
std::uint32_t current_host_thread_id();
// Blocks the calling host thread for the rest of the process without
// unwinding its stack.
[[noreturn]] void park_host_thread_forever();

}  // namespace qstl::os
