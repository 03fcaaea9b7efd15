// File: os/retrace_clock.h
//
// The retrace-clock thread's loop and the delivery of one retrace, both
// with the scheduler lock held. Private to port/os/.
#pragma once

#include "os/os_state.h"

namespace qstl::os {

// Starts the schedule: the next retrace is one period from now.
void start_retrace_schedule(const SchedulerLock& lock);

// One pass of the retrace-clock thread: waits for the earlier of the next
// retrace and the next alarm, counts a due retrace (slew step, restart after
// a long lag), and dispatches and hands over the processor when no emulated
// thread is current. Returns false once the emulation is shut down.
bool retrace_pass(SchedulerLock& lock);

// Publishes the last counted retrace for lock-free readers.
void publish_retrace(const SchedulerLock& lock, std::int64_t base_time, std::uint32_t base_count,
                     std::int64_t step);

// Delivers one retrace: counter + 1, the two callbacks (lock released), then
// wakes the threads waiting for a retrace without a preemption check.
void deliver_retrace(SchedulerLock& lock);

}  // namespace qstl::os
