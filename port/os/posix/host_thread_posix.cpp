// Host thread services of the OS emulation on POSIX hosts.
#include "os/scheduler.h"  // declares both functions

#include <unistd.h>

namespace qstl::os {

std::uint32_t current_host_thread_id() { return static_cast<std::uint32_t>(::gettid()); }

// An emulated thread that exits must stop without unwinding its stack: the
// game's and the kit's frames below it were never meant to be left, and
// their code may be built without exception tables. pthread_exit is no good
// here, since glibc implements it by forced unwinding, which runs C++
// destructors and catch-all handlers on the way. So the host thread is
// parked instead: it has released the scheduler lock and its record, holds
// nothing, and sleeps until the process ends. pause() returns only after a
// signal handler ran, so it is called again.
[[noreturn]] void park_host_thread_forever() {
  for (;;) ::pause();
}

}  // namespace qstl::os
