// File: qstl/os/sync.h
//
// The console's mutexes, conditions and message queues, built on thread
// queues and the emulated scheduler. The game and the kit allocate the
// records. Blocking operations are meant for emulated threads: on another
// host thread, mutex and condition operations do nothing (lock and wait
// return at once, try-lock fails) and blocking message operations fail
// instead of waiting. There are no time-outs.
#pragma once

#include <cstdint>

#include "qstl/os/thread.h"

namespace qstl::os {

// A recursive mutex owned by a thread record.
struct Mutex {
  ThreadQueue queue;  // threads waiting for the mutex
  Thread* owner;      // null when free
  std::int32_t count; // recursion count
  void* link[2];      // not used by the port
};

// A condition is a thread queue.
using Cond = ThreadQueue;

// A fixed ring of pointer-sized messages in an array the caller owns.
struct MessageQueue {
  ThreadQueue send_queue;     // senders waiting for room
  ThreadQueue receive_queue;  // receivers waiting for a message
  void** messages;
  std::int32_t capacity;
  std::int32_t first;         // index of the oldest message
  std::int32_t count;
};

// Flags bit 0 of the message operations: block while full or empty.
inline constexpr std::int32_t kMessageBlock = 1;

struct HostThread;

namespace detail {
// The calling host thread's emulation record, null off the emulated threads.
// Set only by its own host thread; constant-initialised so that reading it
// needs no initialisation call.
extern constinit thread_local HostThread* t_this_host_thread;
void lock_on_emulated_thread(HostThread* self, Mutex* mutex);
void unlock_on_emulated_thread(HostThread* self, Mutex* mutex);
}  // namespace detail

void init_mutex(Mutex* mutex);
// Takes the mutex, or raises the count when the caller owns it already;
// sleeps while another thread owns it. Runs the safe point first. Inline:
// off the emulated threads (where it does nothing) it costs one record
// lookup, and the kit's heaps take their lock on every block operation.
inline void lock_mutex(Mutex* mutex) {
  if (HostThread* self = detail::t_this_host_thread) detail::lock_on_emulated_thread(self, mutex);
}
// True when it took the mutex or raised its own count; never sleeps.
bool try_lock_mutex(Mutex* mutex);
// Lowers the owner's count; at 0 the mutex is free and its waiters may run.
// A thread that does not own the mutex changes nothing. Runs the safe point
// afterwards.
inline void unlock_mutex(Mutex* mutex) {
  if (HostThread* self = detail::t_this_host_thread) detail::unlock_on_emulated_thread(self, mutex);
}

void init_cond(Cond* cond);
// Frees the mutex (whatever its count), sleeps on the condition, then takes
// the mutex back with the same count. Returns at once unless the caller owns
// the mutex. Callers re-check their condition: every signal wakes all.
void wait_cond(Cond* cond, Mutex* mutex);
// Wakes every waiter and lets a higher-priority one preempt the caller.
void signal_cond(Cond* cond);

// Clears the record and takes the caller's array of `capacity` slots.
void init_message_queue(MessageQueue* queue, void** messages, std::int32_t capacity);
// Appends the message. While the queue is full: returns false without the
// block flag, during an interrupt dispatch or off an emulated thread (the
// queue is unchanged), else sleeps until there is room. Any host thread.
bool send_message(MessageQueue* queue, void* message, std::int32_t flags);
// Like send_message, but puts the message before the oldest one.
bool jam_message(MessageQueue* queue, void* message, std::int32_t flags);
// Removes the oldest message and stores it through `message` when not null.
// While the queue is empty: false without the block flag, during a dispatch
// or off an emulated thread, else sleeps. Runs the safe point first.
bool receive_message(MessageQueue* queue, void** message, std::int32_t flags);

}  // namespace qstl::os
