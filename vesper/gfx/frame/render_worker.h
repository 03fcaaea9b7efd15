// The "Vesper render worker": one thread that runs the renderer's queued
// work in order (frame encoding, present closures, synchronisation items)
// and processes WebGPU events while buffer mappings are pending. Items are
// posted from the main thread; the worker is the only thread that touches
// the device while it runs, except code that holds the device lock.
#pragma once

#include <functional>
#include <mutex>

namespace vesper::gfx {

// Starts the thread (it applies its thread settings first).
void start_render_worker();
// Finishes queued work and joins the thread.
void stop_render_worker();
bool render_worker_running();
// Queues an item; runs it at once when no worker runs.
void post_to_render_worker(std::function<void()> work);
// Blocks until every item queued so far has run; at once on the worker.
void wait_idle();
bool on_render_worker();
// Counts buffer mappings in flight: while any is pending the idle worker
// keeps processing WebGPU events.
void add_pending_map(int delta);

// Serialises device work between the worker and the main thread's
// reconfiguration and test code.
std::recursive_mutex& device_mutex();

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
