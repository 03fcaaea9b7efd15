// The render worker thread and its queue.
#include "gfx/frame/render_worker.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/thread_settings.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

// Guarded by mutex: queue, stopping. pending_maps is atomic.
struct Worker {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<std::function<void()>> queue;
  bool stopping = false;
  std::atomic<int> pending_maps{0};
  std::atomic<std::thread::id> id{};
  std::jthread thread;
  std::recursive_mutex device;
};

Worker& worker() {
  static Worker* w = new Worker();  // never destroyed
  return *w;
}

void process_events() {
  std::lock_guard lock(worker().device);
  if (gpu::instance() != nullptr) wgpuInstanceProcessEvents(gpu::instance());
}

void run() {
  Worker& w = worker();
  apply_thread_settings({"Vesper render worker", 1, 1});
  w.id.store(std::this_thread::get_id());
  for (;;) {
    std::function<void()> item;
    {
      std::unique_lock lock(w.mutex);
      if (w.pending_maps.load() > 0) {
        // Mapping callbacks arrive through event processing: look again
        // every 0.1 ms while any is pending.
        w.wake.wait_for(lock, std::chrono::microseconds(100),
                        [&] { return !w.queue.empty() || w.stopping; });
      } else {
        w.wake.wait(lock, [&] { return !w.queue.empty() || w.stopping || w.pending_maps.load() > 0; });
      }
      if (!w.queue.empty()) {
        item = std::move(w.queue.front());
        w.queue.pop_front();
      } else if (w.stopping) {
        break;
      }
    }
    if (item) {
      std::lock_guard lock(w.device);
      item();
    } else {
      process_events();
    }
  }
  w.id.store(std::thread::id{});
}

}  // namespace

void start_render_worker() {
  Worker& w = worker();
  if (w.thread.joinable()) return;
  w.stopping = false;
  w.thread = std::jthread(run);
}

void stop_render_worker() {
  Worker& w = worker();
  if (!w.thread.joinable()) return;
  {
    std::lock_guard lock(w.mutex);
    w.stopping = true;
  }
  w.wake.notify_all();
  w.thread.join();
  w.pending_maps.store(0);
}

bool render_worker_running() { return worker().thread.joinable(); }

void post_to_render_worker(std::function<void()> work) {
  Worker& w = worker();
  if (!w.thread.joinable()) {
    std::lock_guard lock(w.device);
    work();
    return;
  }
  {
    std::lock_guard lock(w.mutex);
    w.queue.push_back(std::move(work));
  }
  w.wake.notify_all();
}

bool on_render_worker() { return worker().id.load() == std::this_thread::get_id(); }

void wait_idle() {
  if (on_render_worker() || !render_worker_running()) return;
  std::mutex done_mutex;
  std::condition_variable done_signal;
  bool done = false;
  post_to_render_worker([&] {
    std::lock_guard lock(done_mutex);
    done = true;
    done_signal.notify_all();
  });
  std::unique_lock lock(done_mutex);
  done_signal.wait(lock, [&] { return done; });
}

void add_pending_map(int delta) {
  worker().pending_maps.fetch_add(delta);
  worker().wake.notify_all();
}

std::recursive_mutex& device_mutex() { return worker().device; }

namespace {
thread_local int t_device_lock_depth = 0;
}  // namespace

IdleDeviceLock::IdleDeviceLock() {
  if (t_device_lock_depth == 0) wait_idle();
  worker().device.lock();
  ++t_device_lock_depth;
}

IdleDeviceLock::~IdleDeviceLock() {
  --t_device_lock_depth;
  worker().device.unlock();
}

}  // namespace vesper::gfx

namespace vesper::gpu {

void run_on_render_worker(const std::function<void()>& work) {
  if (gfx::on_render_worker() || !gfx::render_worker_running()) {
    std::lock_guard lock(gfx::device_mutex());
    work();
    return;
  }
  std::mutex done_mutex;
  std::condition_variable done_signal;
  bool done = false;
  gfx::post_to_render_worker([&] {
    work();
    std::lock_guard lock(done_mutex);
    done = true;
    done_signal.notify_all();
  });
  std::unique_lock lock(done_mutex);
  done_signal.wait(lock, [&] { return done; });
}

}  // namespace vesper::gpu
