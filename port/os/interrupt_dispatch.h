// File: os/interrupt_dispatch.h
//
// The interrupt dispatcher, called with the scheduler lock held by the safe
// points, `poll_yield` and the retrace-clock thread. Private to port/os/.
#pragma once

#include "os/os_state.h"

namespace qstl::os {

// While the pending flag is set: runs the due alarms, the pending retraces
// and the queued host interrupts, releasing the lock around every handler.
// Not re-entrant: a nested call returns at once.
void dispatch_interrupts(SchedulerLock& lock);

// The safe point for a caller that has already looked up its own record
// (`self`, null off the emulated threads, where it does nothing).
void run_pending_interrupts(HostThread* self);

}  // namespace qstl::os
