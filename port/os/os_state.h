// File: os/os_state.h
//
// Program-wide state of the emulated console OS: the scheduler lock and
// everything it guards (threads, wait queues, interrupts, alarms, retrace
// clock). One instance for the process, created on first use and never
// destroyed. Private to port/os/.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "qstl/os/alarm.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"

namespace qstl::os {

class HostClock;

// Holding one of these means holding the scheduler lock.
using SchedulerLock = std::unique_lock<std::mutex>;

enum class HostState : std::int32_t {
  New = 0,       // created, never run
  Ready = 1,     // may be chosen to run
  Running = 2,   // the current thread (or chosen to become it)
  Waiting = 3,   // asleep on a thread queue
  HostWork = 4,  // left the scheduler for blocking host work
  Exited = 5,    // ended by exit or cancel
};

// The host side of one emulated thread. Created by the port and never freed:
// a blocked host thread keeps waiting on `wake` for the rest of the process.
// All members are guarded by the scheduler lock except `interrupts_enabled`,
// which only its own thread writes.
struct HostThread {
  Thread* thread = nullptr;
  std::condition_variable wake;  // signalled when this record becomes current
  HostState state = HostState::New;
  std::atomic<std::uint8_t> interrupts_enabled{1};
  std::uint32_t host_tid = 0;
  std::uint64_t sequence = 0;     // ready order
  ThreadQueue* wait_queue = nullptr;
  ThreadEntry entry = nullptr;
  void* argument = nullptr;
};

struct HostInterrupt {
  HostInterruptFn fn;
  void* argument;
};

// The published last-counted retrace, read without the lock through its
// sequence counter (odd while a write is under way, 0 before the first).
struct RetraceRecord {
  std::atomic<std::uint32_t> sequence{0};
  std::atomic<std::int64_t> base_time{0};
  std::atomic<std::uint32_t> base_count{0};
  std::atomic<std::int64_t> step{0};
};

struct OsState {
  std::mutex mutex;  // the scheduler lock

  // Set once `init` (or a test reset) has run.
  bool initialized = false;  // GUARDED_BY(mutex)
  std::atomic<bool> initialized_fast{false};

  std::atomic<HostClock*> clock{nullptr};  // replaced only by test resets

  // Scheduler.
  Thread boot_thread{};                                   // GUARDED_BY(mutex)
  std::unordered_map<Thread*, HostThread*> threads;       // GUARDED_BY(mutex)
  // Every host record ever made, including dropped ones: records are never
  // freed, because their host threads may block on them for good.
  std::vector<HostThread*> all_records;                   // GUARDED_BY(mutex)
  std::unordered_map<ThreadQueue*, std::deque<HostThread*>> waits;  // GUARDED_BY(mutex)
  HostThread* current = nullptr;                          // GUARDED_BY(mutex)
  std::atomic<HostThread*> last_scheduled{nullptr};       // written under mutex, read without
  std::uint64_t sequence = 0;                             // GUARDED_BY(mutex)
  std::int32_t disable_count = 0;                         // GUARDED_BY(mutex)
  bool shutdown = false;                                  // GUARDED_BY(mutex)

  // Interrupts.
  std::atomic<bool> pending{false};  // something may be due; taken by exchange
  bool in_dispatch = false;          // GUARDED_BY(mutex)
  bool deferred_reschedule = false;  // GUARDED_BY(mutex)
  std::deque<HostInterrupt> host_interrupts;  // GUARDED_BY(mutex)
  std::uint32_t raised_count = 0;             // GUARDED_BY(mutex)
  std::atomic<bool> audio_debug{false};
  std::vector<Alarm*> alarms;  // GUARDED_BY(mutex), in insertion order

  // Retrace clock.
  std::atomic<std::uint32_t> retrace_counter{0};  // written only while delivering
  std::uint32_t pending_retraces = 0;             // GUARDED_BY(mutex)
  std::int64_t next_retrace_time = 0;             // GUARDED_BY(mutex)
  std::atomic<std::int64_t> remaining_slew{0};
  RetraceRecord record;                           // written under mutex
  RetraceCallback pre_retrace_callback = nullptr; // GUARDED_BY(mutex)
  RetraceCallback retrace_callback = nullptr;     // GUARDED_BY(mutex)
  ThreadQueue retrace_queue{};                    // GUARDED_BY(mutex)
  std::condition_variable retrace_cv;             // wakes the retrace thread early
  std::atomic<bool> sched_debug{false};
  std::int64_t last_dump_time = 0;                // retrace thread only
};

OsState& os_state();

// The clock the emulation times itself with.
HostClock& host_clock();

// The calling host thread's own record (detail::t_this_host_thread, declared
// beside the inline mutex calls in qstl/os/sync.h); null on host threads that
// are not emulated threads (audio, render, network, the retrace thread).
// Inline: the mutex and interrupt calls ask for it on every call.
inline HostThread* this_host_thread() { return detail::t_this_host_thread; }
void set_this_host_thread(HostThread* record);

// A new host record, kept for the rest of the process.
HostThread* new_host_record(const SchedulerLock& lock);

// Debug check that `lock` holds the scheduler lock.
void assert_scheduler_locked(const SchedulerLock& lock);

}  // namespace qstl::os
