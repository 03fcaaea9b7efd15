// The console's message queues: a ring of pointer-sized messages in the
// caller's array, with senders and receivers sleeping on thread queues.
#include "qstl/os/sync.h"

#include <cstring>

#include "os/scheduler.h"
#include "qstl/os/interrupt.h"

namespace qstl::os {
namespace {

// Blocks while `full_or_empty` holds. False when the caller may not wait:
// no block flag, an interrupt dispatch runs, or not an emulated thread.
template <typename Predicate>
bool wait_while(SchedulerLock& lock, ThreadQueue* queue, std::int32_t flags,
                Predicate full_or_empty) {
  while (full_or_empty()) {
    if ((flags & kMessageBlock) == 0 || os_state().in_dispatch || this_host_thread() == nullptr) {
      return false;
    }
    sleep_on(lock, queue);
  }
  return true;
}

std::int32_t ring_index(std::int64_t index, std::int32_t capacity) {
  return static_cast<std::int32_t>(index % capacity);
}

// Puts the message at the back (send) or before the oldest (jam).
bool put(MessageQueue* queue, void* message, std::int32_t flags, bool at_front) {
  SchedulerLock lock(os_state().mutex);
  // A capacity of 0 or less is always full.
  if (!wait_while(lock, &queue->send_queue, flags,
                  [queue] { return queue->count >= queue->capacity; })) {
    return false;
  }
  if (at_front) {
    queue->first = ring_index(std::int64_t{queue->first} + queue->capacity - 1, queue->capacity);
    queue->messages[queue->first] = message;
  } else {
    queue->messages[ring_index(std::int64_t{queue->first} + queue->count, queue->capacity)] =
        message;
  }
  ++queue->count;
  wake_all(lock, &queue->receive_queue);
  reschedule(lock);
  return true;
}

}  // namespace

void init_message_queue(MessageQueue* queue, void** messages, std::int32_t capacity) {
  std::memset(queue, 0, sizeof *queue);
  queue->messages = messages;
  queue->capacity = capacity;
}

bool send_message(MessageQueue* queue, void* message, std::int32_t flags) {
  return put(queue, message, flags, false);
}

bool jam_message(MessageQueue* queue, void* message, std::int32_t flags) {
  return put(queue, message, flags, true);
}

bool receive_message(MessageQueue* queue, void** message, std::int32_t flags) {
  run_pending_interrupts();
  SchedulerLock lock(os_state().mutex);
  if (!wait_while(lock, &queue->receive_queue, flags, [queue] { return queue->count <= 0; })) {
    return false;
  }
  if (message != nullptr) *message = queue->messages[queue->first];
  queue->first = ring_index(std::int64_t{queue->first} + 1, queue->capacity);
  --queue->count;
  wake_all(lock, &queue->send_queue);
  reschedule(lock);
  return true;
}

}  // namespace qstl::os
