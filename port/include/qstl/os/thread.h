// File: qstl/os/thread.h
//
// The console's thread interface, emulated on host threads. Every emulated
// thread runs on a host thread of its own, but exactly one of them (the
// current thread) executes emulated code at a time; threads switch only by
// priority, never by time slice. The game and the kit allocate the records
// below and identify a thread by its record's address.
//
// Unless a comment says otherwise, these functions are called from emulated
// threads and take the scheduler lock themselves. They never throw, except
// that `create_thread` raises std::system_error when the host cannot start
// a thread.
#pragma once

#include <cstdint>

namespace qstl::os {

// Processor context of the console. Cleared at creation and never read;
// kept only so the records have their console size.
struct Context {
  alignas(8) std::uint8_t bytes[712];
};
static_assert(sizeof(Context) == 712);

struct Thread;

// The console's two-pointer queue head. Only its address matters: the
// threads asleep on a queue are kept by the scheduler, never in these two
// pointers, which stay as `init_thread_queue` left them.
struct ThreadQueue {
  Thread* head;
  Thread* tail;
};

// Values of `Thread::state`. The port writes only these three; the member is
// not updated while a thread runs or waits.
inline constexpr std::uint16_t kThreadStateCreated = 1;
inline constexpr std::uint16_t kThreadStateBoot = 2;
inline constexpr std::uint16_t kThreadStateEnded = 8;

// The console's thread record. Unnamed console members are kept as reserved
// slots so the layout matches what the kit was written against.
struct Thread {
  Context context;
  std::uint16_t state;
  std::uint16_t attributes;
  std::int32_t suspend_count;  // the thread can run only while it is <= 0
  std::int32_t priority;       // effective priority: smaller runs first
  std::int32_t base_priority;
  void* exit_value;            // what exit passed; read by join
  void* reserved_a[3];
  ThreadQueue join_queue;      // joiners sleep here until exit or cancel
  void* reserved_b[5];
  void* stack_base;            // the stack top given at creation
  void* stack_end;             // stack top minus stack size
  void* reserved_c[3];
};

using ThreadEntry = void* (*)(void* argument);

// Creates a suspended thread (suspend count 1) and its host thread; the
// thread cannot run before `resume_thread` brings the count to 0. The whole
// record is cleared first. A record reused after its thread ended gets a
// fresh host thread. Returns 1. Throws std::system_error when the host
// cannot start a thread; the record is then left unregistered.
int create_thread(Thread* thread, ThreadEntry entry, void* argument, void* stack_top,
                  std::uint32_t stack_size, std::int32_t priority, std::uint16_t attributes);

// Decrements the suspend count when it is above 0 (never below 0). On
// reaching 0 the thread becomes ready and may preempt the caller. Returns
// the previous count.
std::int32_t resume_thread(Thread* thread);

// Increments the suspend count and returns the previous one. Suspending the
// calling thread hands the processor over at once, even with the scheduler
// disabled; it runs again once resumed.
std::int32_t suspend_thread(Thread* thread);

bool is_thread_suspended(Thread* thread);

// Clears the queue head's two pointers.
void init_thread_queue(ThreadQueue* queue);

// The calling thread sleeps on the queue until `wakeup_thread` wakes it and
// it is made current again. On a host thread that is not an emulated thread
// it writes "qstl: OSSleepThread from a non-game thread" to standard error
// and returns at once.
void sleep_thread(ThreadQueue* queue);

// Wakes every thread asleep on the queue, in the order they fell asleep,
// then lets a higher-priority one preempt the caller. Nobody asleep: no
// effect, and later sleepers are not woken by it.
void wakeup_thread(ThreadQueue* queue);

// Runs pending interrupts, then lets every ready thread of the caller's
// priority (and any higher one) run before it. Works with the scheduler
// disabled.
void yield_thread();

// Called inside busy-wait loops: dispatches pending interrupts and hands
// the processor to another ready thread, or else sleeps 50 us on the host.
// Never switches while the scheduler is disabled. Any host thread.
void poll_yield();

// Ends the calling emulated thread with `value`: joiners are woken, the
// next thread runs and the host thread stops at once without unwinding its
// stack (no destructors of its frames run). Does nothing and returns on a
// host thread that is not an emulated thread.
void exit_thread(void* value);

// Ends another thread: it is taken off any queue it sleeps on and never runs
// again; its joiners are woken; its exit value is left as it was.
// Cancelling oneself is exit_thread(nullptr). No effect on a record that
// never had a thread.
void cancel_thread(Thread* thread);

// Waits until the thread has ended, then stores its exit value through
// `value` when not null. Returns 1. A record that never had a thread returns
// at once with its stored exit value.
int join_thread(Thread* thread, void** value);

// Does nothing: host threads of ended threads are never joined.
void detach_thread(Thread* thread);

// True when the record's thread has ended (exit or cancel).
bool is_thread_terminated(Thread* thread);

std::int32_t get_thread_priority(Thread* thread);

// Sets priority and base priority, then lets a thread that now outranks the
// caller preempt it. Returns 1.
int set_thread_priority(Thread* thread, std::int32_t priority);

// The caller's record; on a host thread that is not an emulated thread, the
// record made current most recently; null before `init`. Any thread, no lock.
Thread* get_current_thread();

// Scheduler disable count: while it is above 0, preemption, host-work
// hand-over and `poll_yield` do not switch threads. Both return the previous
// count; enabling from 1 runs the preemption check.
std::int32_t disable_scheduler();
std::int32_t enable_scheduler();

// Around blocking host work (frame pacing, host sleeps, waits for other host
// threads): `leave_for_host_work` hands the processor to the best ready
// thread and returns at once, so other emulated threads run while the
// caller blocks on the host; `return_from_host_work` waits until the caller
// is the current thread again. When the scheduler is disabled, an interrupt
// dispatch runs or the caller is not current, leaving does nothing and the
// caller keeps the processor.
void leave_for_host_work();
void return_from_host_work();

// A static all-zero context record, for code that copies the current one.
Context* get_current_context();

}  // namespace qstl::os
