// The render worker thread and its bounded queue.
#include "gfx/frame/render_worker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <deque>
#include <thread>

#include "vesper/gpu/gpu.h"
#include "vesper/gpu/present.h"
#include "vesper/log.h"
#include "vesper/thread_settings.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace render_worker {
namespace {

constexpr Module kLog{"vesper::gfx"};

struct WorkItem {
  ItemKind kind = ItemKind::task;
  uint64_t serial = 0;
  uint32_t op_index = 0;
  std::function<void()> job;
  std::shared_ptr<SyncState> completion;
};

// The queue's mutex guards items and stopped.
struct Queue {
  std::mutex mutex;
  // The worker waits on not_empty until an item, a stop item or its stop
  // token comes, never on a timer: an idle worker costs nothing.
  std::condition_variable_any not_empty;
  std::condition_variable not_full;
  std::deque<WorkItem> items;
  bool stopped = false;
  uint64_t empty_wakes = 0;

  // Blocks while kQueueCapacity items are queued, which throttles the producer; false means the
  // queue was stopped and the item was not queued. Each wake checks both conditions again, because
  // another producer may have taken the free place.
  bool push(WorkItem&& item) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stopped) return false;
      if (items.size() < kQueueCapacity) {
        items.push_back(std::move(item));
        lock.unlock();
        not_empty.notify_one();
        return true;
      }
      not_full.wait(lock);
    }
  }

  // Waits for an item; nothing when stopped or asked to stop first.
  // `closed`: stopped and empty.
  bool pop(WorkItem& out, bool& closed, std::stop_token token) {
    std::unique_lock lock(mutex);
    // Items already queued are handed out even after a stop request, so the worker drains them
    // before it leaves.
    if (items.empty() && !stopped) {
      not_empty.wait(lock, token, [&] { return !items.empty() || stopped; });
    }
    closed = stopped && items.empty();
    if (items.empty()) {
      ++empty_wakes;
      return false;
    }
    out = std::move(items.front());
    items.pop_front();
    lock.unlock();
    not_full.notify_one();
    return true;
  }

  void stop() {
    {
      // The flag changes under the mutex so that a waiter cannot test its condition, miss the
      // change and then sleep through the notification.
      std::lock_guard lock(mutex);
      stopped = true;
    }
    not_empty.notify_all();
    not_full.notify_all();
  }

  void reset() {
    // Swapped out under the lock but destroyed after it, so destructors of whatever the dropped
    // jobs captured do not run with the queue locked.
    std::deque<WorkItem> dropped;
    {
      std::lock_guard lock(mutex);
      dropped.swap(items);
      stopped = false;
    }
    not_full.notify_all();
  }
};

struct Worker {
  Queue queue;
  std::jthread thread;
  // Holds the default id, which equals no running thread's id, whenever loop() is not running.
  std::atomic<std::thread::id> id{};
  std::atomic<bool> started{false};
  std::atomic<uint64_t> pending{0};
  std::atomic<bool> events_requested{false};
  std::recursive_mutex device;
};

Worker& worker() {
  static Worker* w = new Worker();  // never destroyed
  return *w;
}

// The device lock covers only the job. It is released before the signal, so a woken waiter can
// take it at once. An item without a job is a pure marker, as wait_idle() queues.
void run_item(WorkItem& item) {
  if (item.job) {
    std::lock_guard lock(worker().device);
    item.job();
  }
  if (item.completion) item.completion->signal();
}

void loop(std::stop_token token) {
  Worker& w = worker();
  w.id.store(std::this_thread::get_id());
  for (;;) {
    WorkItem item;
    bool closed = false;
    if (w.queue.pop(item, closed, token)) {
      const bool stop_item = item.kind == ItemKind::stop;
      run_item(item);
      // Destroys the job and its captures before pending falls, so is_idle() does not report true
      // while they are still alive.
      item = WorkItem{};
      w.pending.fetch_sub(1);
      if (stop_item) break;
    } else if (closed || token.stop_requested()) {
      break;
    }
  }
  // The system may give a finished thread's id to a new one, which would then pass for the worker.
  w.id.store(std::thread::id{});
}

void enqueue(WorkItem&& item) {
  Worker& w = worker();
  // The worker must not wait for room in a queue that only it empties. The device lock is already
  // held here by run_item().
  if (is_worker_thread()) {
    // Queued from inside a job: runs inline, before the job returns.
    if (item.job) item.job();
    if (item.completion) item.completion->signal();
    return;
  }
  if (w.started.load()) {
    // Counted before the push: the worker could otherwise finish the item and subtract first,
    // wrapping the unsigned count below zero.
    w.pending.fetch_add(1);
    if (!w.queue.push(std::move(item))) w.pending.fetch_sub(1);
    return;
  }
  run_item(item);
}

}  // namespace

void SyncState::signal() {
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_signal.notify_all();
}

void SyncState::wait() {
  std::unique_lock lock(mutex);
  done_signal.wait(lock, [&] { return done; });
}

void start() {
  Worker& w = worker();
  // The exchange lets one caller through; a repeated start does nothing.
  if (w.started.exchange(true)) return;
  if (w.thread.joinable()) kLog.fatal("render worker started while its previous thread is held");
  w.queue.reset();
  w.pending.store(0);
  w.thread = std::jthread([](std::stop_token token) {
    apply_thread_settings({"Vesper render worker", 1, 1});
    loop(token);
  });
}

void stop() {
  Worker& w = worker();
  if (!w.started.load()) return;
  if (is_worker_thread()) kLog.fatal("render worker stopped from its own thread");
  // The stop item goes behind the work already queued, so the join returns after that work has
  // run. The thread's stop token is not used here.
  WorkItem item;
  item.kind = ItemKind::stop;
  w.pending.fetch_add(1);
  if (!w.queue.push(std::move(item))) w.pending.fetch_sub(1);
  w.thread.join();
  w.thread = std::jthread();
  w.started.store(false);
  w.queue.stop();
  w.queue.reset();
  w.pending.store(0);
}

bool running() { return worker().started.load(); }

void enqueue_begin_frame(uint64_t serial, std::function<void()> job) {
  enqueue(WorkItem{ItemKind::begin_frame, serial, 0, std::move(job), nullptr});
}

void enqueue_op_item(uint64_t serial, uint32_t op_index, std::function<void()> job) {
  enqueue(WorkItem{ItemKind::op, serial, op_index, std::move(job), nullptr});
}

void enqueue_end_frame(uint64_t serial, std::function<void()> job) {
  enqueue(WorkItem{ItemKind::end_frame, serial, 0, std::move(job), nullptr});
}

void enqueue_task(std::function<void()> job) {
  enqueue(WorkItem{ItemKind::task, 0, 0, std::move(job), nullptr});
}

void wait_idle() {
  if (is_worker_thread()) return;
  // The queue is first in, first out, so this marker completes after everything queued before it.
  // Without a worker, enqueue() signals it before the wait begins. On the worker itself the wait
  // could never end, hence the early return.
  auto sync = std::make_shared<SyncState>();
  enqueue(WorkItem{ItemKind::task, 0, 0, nullptr, sync});
  sync->wait();
}

bool is_worker_thread() { return worker().id.load() == std::this_thread::get_id(); }
bool is_idle() { return worker().pending.load() == 0; }
uint64_t empty_wakes() {
  Queue& q = worker().queue;
  std::lock_guard lock(q.mutex);
  return q.empty_wakes;
}
uint64_t pending() { return worker().pending.load(); }

}  // namespace render_worker

namespace {
void process_instance_events() {
  if (gpu::instance() != nullptr) wgpuInstanceProcessEvents(gpu::instance());
}
}  // namespace

void enqueue_process_events() {
  if (render_worker::is_worker_thread()) {
    process_instance_events();
    return;
  }
  auto& w = render_worker::worker();
  // Only the request that turns the flag from false to true queues a task: three requests before
  // it runs give one task.
  if (w.events_requested.exchange(true)) return;
  render_worker::enqueue_task([] {
    process_instance_events();
    render_worker::worker().events_requested.store(false);
  });
}

// Needed when the queue is emptied with the task still in it: the flag would stay true and later
// requests would return without queuing anything.
void reset_process_events_request() { render_worker::worker().events_requested.store(false); }

std::recursive_mutex& device_mutex() { return render_worker::worker().device; }

std::unique_lock<std::recursive_mutex> build_device_lock() {
  // The capabilities are read only once a device exists; without one the lock is taken.
  if (gpu::device() != nullptr && gpu::capabilities().implicit_synchronization) return {};
  return std::unique_lock(device_mutex());
}

namespace {
// Counts the IdleDeviceLock scopes open on this thread; plain uses of device_mutex() are not
// counted.
thread_local int t_device_lock_depth = 0;
}  // namespace

IdleDeviceLock::IdleDeviceLock() {
  // The wait comes before the lock, and only in the outermost scope: queued jobs need the device
  // lock, so waiting for them while holding it would deadlock.
  if (t_device_lock_depth == 0) render_worker::wait_idle();
  device_mutex().lock();
  ++t_device_lock_depth;
}

IdleDeviceLock::~IdleDeviceLock() {
  --t_device_lock_depth;
  device_mutex().unlock();
}

}  // namespace vesper::gfx

namespace vesper::gpu {

void run_on_render_worker(const std::function<void()>& work) {
  if (gfx::render_worker::is_worker_thread() || !gfx::render_worker::running()) {
    std::lock_guard lock(gfx::device_mutex());
    work();
    return;
  }
  auto sync = std::make_shared<gfx::render_worker::SyncState>();
  // Capturing work by reference is sound because the caller stays in this function until the
  // signal. The job runs under the device lock taken by run_item(), matching the inline path
  // above.
  gfx::render_worker::enqueue_task([&work, sync] {
    work();
    sync->signal();
  });
  sync->wait();
}

}  // namespace vesper::gpu
