// File: qstl/os/interrupt.h
//
// Interrupts of the emulated console. Nothing is delivered asynchronously:
// raising an interrupt only queues work and sets a pending flag; the work
// runs at a safe point inside an OS call, on the current emulated thread
// while its interrupts are enabled, or on the retrace-clock thread when no
// emulated thread is current. Handlers run with the scheduler lock released.
#pragma once

#include <cstdint>

namespace qstl::os {

using HostInterruptFn = void (*)(void* argument);

// Queues fn(argument) for the next dispatch and wakes the retrace-clock
// thread so it runs promptly when no emulated thread is current. Never runs
// the handler on the calling thread. Any host thread (the audio threads use
// it). Dropped after `shutdown`.
void raise_host_interrupt(HostInterruptFn fn, void* argument);

// The safe point: on an emulated thread that is current, has interrupts
// enabled and sees the pending flag, runs the due alarms, the pending
// retraces and the queued host interrupts, then any preemption check asked
// for meanwhile. Otherwise does nothing.
void run_pending_interrupts();

// The calling emulated thread's interrupts-enabled flag. These take no lock
// and affect only whether this thread dispatches; other threads and the
// scheduler are unaffected. Each returns the previous flag; on a host thread
// that is not an emulated thread they return 0 and change nothing.
// Enabling (and restoring to a non-zero level) runs the safe point.
std::uint8_t disable_interrupts();
std::uint8_t enable_interrupts();
std::uint8_t restore_interrupts(std::uint8_t level);

// Interrupts off for the calling emulated thread while in scope, restored
// to their earlier level at its end.
class InterruptsOff {
 public:
  InterruptsOff() : level_(disable_interrupts()) {}
  ~InterruptsOff() { restore_interrupts(level_); }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  std::uint8_t level_;
};

// Trace of raised host interrupts (one line per 50 raises on standard
// error); bound to the audio debug setting. Any thread.
void set_audio_debug(bool on);

}  // namespace qstl::os
