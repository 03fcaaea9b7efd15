// File: os/testing.h
//
// Hooks for the OS emulation's unit tests only; the program never calls
// them. The emulation is a process-wide singleton without restart, while a
// test binary runs many tests in one process: `reset` gives each test a
// fresh emulation on the calling thread.
#pragma once

#include <cstdint>

namespace qstl::os {
class HostClock;
}

namespace qstl::os::testing {

// Abandons every emulated thread, queue, alarm and interrupt of the previous
// emulation (their host threads stay blocked for good) and starts a fresh
// one: the calling thread becomes the current boot thread, the retrace
// schedule starts one period after `clock`'s now, and `init` will do
// nothing, so no real retrace-clock thread runs. `clock` (null: the real
// host clock) must outlive the emulation or the next reset. The previous
// emulation's threads must all be blocked (finished, asleep or waiting).
void reset(HostClock* clock);

// One pass of the retrace-clock thread's loop, on the calling host thread:
// waits (on the clock) for the next retrace or alarm, counts due retraces,
// and dispatches interrupts and hands over the processor when no emulated
// thread is current. Call it from a host thread that is not an emulated
// thread whenever the pass may dispatch. Returns false once shut down.
bool retrace_pass();

// Sets the count of delivered retraces, to test its wrap at 2^32.
void set_retrace_counter(std::uint32_t count);

// Retraces counted by the retrace-clock thread but not yet delivered.
std::uint32_t pending_retraces();

}  // namespace qstl::os::testing
