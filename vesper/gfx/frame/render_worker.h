// The "Vesper render worker": one thread that runs the renderer's queued
// work strictly in order (frame begins, sealed operations, frame ends and
// other tasks) through a bounded queue of 256 items. Without a running
// worker, and for work queued from inside a job, the work runs at once on
// the calling thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vesper::gfx {
namespace render_worker {

// A one-shot completion signal shared by a waiter and its queued item.
struct SyncState {
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  void signal();
  void wait();
};

enum class ItemKind : uint8_t { begin_frame = 0, op = 1, end_frame = 2, task = 3, stop = 4 };

inline constexpr size_t kQueueCapacity = 256;

void start();
// Queues a stop item and joins the thread; the queue is emptied. Game
// thread only, never from inside a job.
void stop();
bool running();
void enqueue_begin_frame(uint64_t serial, std::function<void()> job);
void enqueue_op_item(uint64_t serial, uint32_t op_index, std::function<void()> job);
void enqueue_end_frame(uint64_t serial, std::function<void()> job);
void enqueue_task(std::function<void()> job);
// Returns when every item queued before the call has run (at once on the
// worker and when no worker runs).
void wait_idle();
bool is_worker_thread();
// No item queued or running.
bool is_idle();
// Items queued or running.
uint64_t pending();
// How often the worker woke to find nothing queued (only a stop should
// wake it so).
uint64_t empty_wakes();

}  // namespace render_worker

// Has WebGPU events processed on the worker: at once on the worker thread,
// else one queued task however often it is asked for before it runs.
void enqueue_process_events();
// Clears the request flag of enqueue_process_events.
void reset_process_events_request();

// Serialises device work between queued jobs and the main thread's
// reconfiguration: every job runs holding it.
std::recursive_mutex& device_mutex();

// Long device work off the render worker (pipeline builds on the compile
// worker): holds the device lock only where Dawn does not serialise its
// callers itself. With implicit device synchronisation (the only case in
// which the render worker runs) it holds nothing, so frames go on encoding
// while a build runs.
std::unique_lock<std::recursive_mutex> build_device_lock();

// Main-thread device work: waits until the worker is idle (unless this
// thread already holds the lock) and holds the device lock for its scope.
class IdleDeviceLock {
 public:
  IdleDeviceLock();
  ~IdleDeviceLock();
  IdleDeviceLock(const IdleDeviceLock&) = delete;
  IdleDeviceLock& operator=(const IdleDeviceLock&) = delete;
};

}  // namespace vesper::gfx
