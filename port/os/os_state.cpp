// Program-wide state of the emulated console OS.
#include "os/os_state.h"

#include <cassert>

#include "os/host_clock.h"

namespace qstl::os {
namespace detail {

constinit thread_local HostThread* t_this_host_thread = nullptr;

}  // namespace detail

OsState& os_state() {
  // Never destroyed: blocked host threads keep using it until the process ends.
  static OsState* state = [] {
    auto* s = new OsState;
    s->clock.store(&steady_host_clock());
    return s;
  }();
  return *state;
}

HostClock& host_clock() { return *os_state().clock.load(std::memory_order_acquire); }

void set_this_host_thread(HostThread* record) { detail::t_this_host_thread = record; }

HostThread* new_host_record(const SchedulerLock& lock) {
  assert_scheduler_locked(lock);
  auto* record = new HostThread;
  os_state().all_records.push_back(record);
  return record;
}

void assert_scheduler_locked(const SchedulerLock& lock) {
  assert(lock.owns_lock() && lock.mutex() == &os_state().mutex);
  (void)lock;
}

}  // namespace qstl::os
