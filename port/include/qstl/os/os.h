// File: qstl/os/os.h
//
// Start and stop of the emulated console operating system. The program's
// start-up calls `init_memory` and `init` on the main thread, which becomes
// the first emulated thread; the exit and restart paths call `shutdown`.
#pragma once

#include <cstdint>

namespace qstl::os {

// 256 MiB: the size of the emulated main memory.
inline constexpr std::uint32_t kMainMemorySize = 268'435'456;

// Starts the emulation once per process: the calling host thread becomes the
// boot thread (priority 16, current) and the retrace-clock thread starts.
// Later calls do nothing. Returns 1. Throws std::system_error when the
// retrace-clock thread cannot be started.
int init();

// Stops the emulation for good: queued host interrupts and alarms are
// discarded, later raises are dropped, the retrace-clock thread ends and no
// thread becomes current again. Waits up to 0.5 s for another current
// thread to give up the processor, then returns regardless. There is no
// restart within a process.
void shutdown();

// Allocates the emulated main memory (256 MiB, zero-filled), writes the
// boot information (memory size, bus clock 162,000,000 Hz) and sets the
// arena; see vesper/os/memory.h. Once; later calls do nothing.
void init_memory();

}  // namespace qstl::os
