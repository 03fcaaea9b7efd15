// The disc worker thread, command execution, submission, waiting and
// cancellation.
#include "dvd/worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "dvd/command_data.h"
#include "dvd/disc_context.h"

namespace vesper::dvd {
namespace impl {
namespace {

// The worker record. The queue mutex guards everything but the thread
// object, which only start_worker and stop_worker touch (under it as well).
// Never held while a command executes or a callback runs.
struct Worker {
  std::mutex mutex;
  std::condition_variable work;  // a block was queued, or the worker must stop
  std::condition_variable done;  // a command finished or a block was canceled
  std::deque<CommandBlock*> queue;          // guarded by mutex
  CommandBlock* current = nullptr;          // guarded by mutex
  CommandBlock* cancel_target = nullptr;    // guarded by mutex
  bool running = false;                     // guarded by mutex
  bool stopping = false;                    // guarded by mutex
  // Each start gets a new generation, so a worker that was detached while
  // it stopped itself never serves the queue of a later start.
  uint64_t generation = 0;                  // guarded by mutex
  std::thread::id worker_id;                // guarded by mutex
  std::thread thread;
};

Worker& worker() {
  static Worker* w = new Worker();  // lives until exit; the thread may outlive main
  return *w;
}

bool on_worker_locked(const Worker& w) {
  return w.running && std::this_thread::get_id() == w.worker_id;
}

int32_t state_of_result(int32_t result) {
  if (result == kResultCanceled) return kStateCanceled;
  if (result == kResultIgnored) return kStateIgnored;
  if (result < 0) return kStateFatalError;
  return kStateEnd;
}

std::atomic<uint32_t> command_delay_us{0};
std::atomic<uint32_t> delayed_commands{0};

// Runs one block: seek or read, then the cancel check, then the state and
// the callback.
void execute(CommandBlock* block) {
  if (const uint32_t delay = command_delay_us.load(std::memory_order_relaxed); delay != 0) {
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    delayed_commands.fetch_add(1, std::memory_order_relaxed);
  }
  CommandDataBase* source = block->data_source;
  if (source == nullptr) {
    source = disc_context().disc_source.load();
  }
  int32_t result;
  uint32_t transferred = 0;
  if (block->command == kCommandSeek) {
    result = source != nullptr && source->seek(block->offset, 0) >= 0 ? 0 : kResultFatalError;
  } else {
    result = read_from_source(source, block->address, block->length, block->offset);
    transferred = result > 0 ? static_cast<uint32_t>(result) : 0;
  }
  {
    Worker& w = worker();
    std::lock_guard lock(w.mutex);
    if (w.cancel_target == block) {
      // The data has been read all the same; the caller asked not to get it.
      w.cancel_target = nullptr;
      result = kResultCanceled;
      transferred = 0;
    }
  }
  store_transferred(block, transferred);
  store_state(block, state_of_result(result));
  if (block->callback != nullptr) {
    block->callback(result, block);
  }
}

// Runs a block as the current one, with the worker's lock held on entry
// and released on return, then wakes everyone waiting for a block to end.
void run_current(Worker& w, CommandBlock* block, std::unique_lock<std::mutex>& lock) {
  w.current = block;
  lock.unlock();
  execute(block);
  lock.lock();
  if (w.current == block) {
    w.current = nullptr;
  }
  if (w.cancel_target == block) {
    w.cancel_target = nullptr;
  }
  lock.unlock();
  w.done.notify_all();
}

void complete_canceled(const std::vector<CommandBlock*>& blocks) {
  for (CommandBlock* block : blocks) {
    complete_at_once(block, kStateCanceled, kResultCanceled);
  }
}

void worker_loop(uint64_t generation) {
  Worker& w = worker();
  std::unique_lock lock(w.mutex);
  for (;;) {
    w.work.wait(lock, [&] {
      return w.stopping || w.generation != generation || !w.queue.empty();
    });
    if (w.stopping || w.generation != generation) {
      return;  // blocks still queued were completed by the stop
    }
    CommandBlock* block = w.queue.front();
    w.queue.pop_front();
    store_state(block, kStateBusy);
    run_current(w, block, lock);
    lock.lock();
  }
}

std::vector<CommandBlock*> take_queue_locked(Worker& w) {
  std::vector<CommandBlock*> taken(w.queue.begin(), w.queue.end());
  w.queue.clear();
  return taken;
}

}  // namespace

int32_t load_state(const CommandBlock* block) {
  return std::atomic_ref<int32_t>(const_cast<CommandBlock*>(block)->state).load();
}

void store_state(CommandBlock* block, int32_t state) {
  std::atomic_ref<int32_t>(block->state).store(state);
}

uint32_t load_transferred(const CommandBlock* block) {
  return std::atomic_ref<uint32_t>(const_cast<CommandBlock*>(block)->transferred_size).load();
}

void store_transferred(CommandBlock* block, uint32_t size) {
  std::atomic_ref<uint32_t>(block->transferred_size).store(size);
}

void complete_at_once(CommandBlock* block, int32_t state, int32_t result) {
  store_transferred(block, 0);
  store_state(block, state);
  if (block->callback != nullptr) {
    block->callback(result, block);
  }
}

void submit(CommandBlock* block, uint32_t command, void* address, uint32_t length,
            uint32_t offset, BlockCallback callback) {
  block->command = command;
  block->address = address;
  block->length = length;
  block->offset = offset;
  block->callback = callback;
  store_transferred(block, 0);
  store_state(block, kStateBusy);
  Worker& w = worker();
  std::unique_lock lock(w.mutex);
  if (w.running && !w.stopping) {
    store_state(block, kStateWaiting);
    w.queue.push_back(block);
    lock.unlock();
    w.work.notify_one();
    return;
  }
  run_current(w, block, lock);
}

void wait_for(CommandBlock* block) {
  Worker& w = worker();
  std::unique_lock lock(w.mutex);
  w.done.wait(lock, [&] {
    const int32_t state = load_state(block);
    return !w.running ||
           (state != kStateBusy && state != kStateWaiting && w.current != block);
  });
}

void cancel(CommandBlock* block, bool mark_idle) {
  Worker& w = worker();
  std::unique_lock lock(w.mutex);
  const auto queued = std::find(w.queue.begin(), w.queue.end(), block);
  if (queued != w.queue.end()) {
    w.queue.erase(queued);
    lock.unlock();
    complete_at_once(block, kStateCanceled, kResultCanceled);
    w.done.notify_all();
    return;
  }
  if (w.current == block && !on_worker_locked(w)) {
    w.cancel_target = block;
    w.done.wait(lock, [&] { return !w.running || w.current != block; });
    return;
  }
  if (mark_idle) {
    store_state(block, kStateCanceled);
  }
  lock.unlock();
  w.done.notify_all();
}

bool is_cancel_target_for_testing(const CommandBlock* block) {
  Worker& w = worker();
  std::lock_guard lock(w.mutex);
  return w.cancel_target == block;
}

void start_worker() {
  Worker& w = worker();
  std::lock_guard lock(w.mutex);
  if (w.running) {
    return;
  }
  w.stopping = false;
  const uint64_t generation = ++w.generation;
  try {
    w.thread = std::thread(worker_loop, generation);
  } catch (const std::system_error&) {
    return;  // commands then run on the calling thread
  }
  w.worker_id = w.thread.get_id();
  w.running = true;
}

}  // namespace impl

void stop_worker() {
  impl::Worker& w = impl::worker();
  std::unique_lock lock(w.mutex);
  if (!w.running) {
    return;
  }
  if (w.stopping) {
    // Another thread is stopping it: wait for that to finish.
    w.done.wait(lock, [&] { return !w.running; });
    return;
  }
  w.stopping = true;
  const std::vector<CommandBlock*> removed = impl::take_queue_locked(w);
  const bool self = impl::on_worker_locked(w);
  if (self) {
    w.running = false;
    w.thread.detach();
  } else if (w.current != nullptr) {
    w.cancel_target = w.current;
  }
  lock.unlock();
  impl::complete_canceled(removed);
  w.done.notify_all();
  if (self) {
    return;
  }
  w.work.notify_all();
  w.thread.join();
  lock.lock();
  w.running = false;
  lock.unlock();
  w.done.notify_all();
}

int32_t cancel_block(CommandBlock* block) {
  if (block != nullptr) {
    impl::cancel(block, true);
  }
  return 0;
}

int32_t cancel_block_async(CommandBlock* block, BlockCallback cb) {
  if (block == nullptr) {
    return 0;
  }
  impl::cancel(block, true);
  if (cb != nullptr) {
    cb(0, block);
  }
  return 1;
}

int32_t cancel_all() {
  impl::Worker& w = impl::worker();
  std::unique_lock lock(w.mutex);
  const std::vector<CommandBlock*> removed = impl::take_queue_locked(w);
  CommandBlock* executing = w.current;
  const bool self = impl::on_worker_locked(w);
  if (executing != nullptr && !self) {
    w.cancel_target = executing;
  }
  lock.unlock();
  impl::complete_canceled(removed);
  w.done.notify_all();
  if (executing != nullptr && !self) {
    lock.lock();
    w.done.wait(lock, [&] { return w.current == nullptr || !w.running; });
  }
  return 0;
}

int32_t cancel_all_async(BlockCallback cb) {
  cancel_all();
  if (cb != nullptr) {
    cb(kResultCanceled, nullptr);
  }
  return 1;
}

void set_command_delay_us(uint32_t microseconds) {
  impl::command_delay_us.store(microseconds, std::memory_order_relaxed);
}

uint32_t command_delay_us() { return impl::command_delay_us.load(std::memory_order_relaxed); }

uint32_t delayed_command_count() { return impl::delayed_commands.load(std::memory_order_relaxed); }

}  // namespace vesper::dvd
