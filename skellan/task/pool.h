// File: skellan/task/pool.h
//
// A pool of worker threads running submitted tasks in submission order.
// The process holds one behind the functions of task.h; tests build their
// own with a small worker cap or a short idle timeout.
//
// Every member below `mutex_` is guarded by it; it is never held while a
// task runs. Any thread may submit or stop, except a task of this pool.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "skellan/task/task.h"

namespace skellan::task::detail {

struct PoolOptions {
  size_t max_workers = 8;
  std::chrono::milliseconds idle_timeout = std::chrono::seconds(30);
};

class Pool {
 public:
  explicit Pool(PoolOptions options = {});
  // Stops first: the queued work runs and the workers are joined.
  ~Pool();
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;

  // False when stopping or when no worker exists and none can be started.
  bool submit(Work work, std::shared_ptr<skellan::detail::TaskSignals> token);
  // Sets every live token's stop flag, lets the workers run the queue dry
  // and joins them. A second call does nothing.
  void stop();

  // Observers for diagnostics and tests.
  size_t worker_count();
  // Waits until `count` workers are alive; false when `timeout` passes first.
  bool wait_for_worker_count(size_t count, std::chrono::milliseconds timeout);

 private:
  struct Task {
    Work work;
    std::shared_ptr<skellan::detail::TaskSignals> token;
  };
  struct Worker {
    std::thread thread;
    std::atomic<bool> finished{false};
  };
  using Lock = std::unique_lock<std::mutex>;

  void worker_main(Worker* record);
  // Starts one worker; false (after logging) when the thread cannot start.
  bool start_worker_locked();
  void end_worker_locked(Worker* record);
  void reap_locked();

  const PoolOptions options_;
  std::mutex mutex_;
  std::condition_variable work_signal_;     // a task was queued, or stopping
  std::condition_variable workers_signal_;  // a worker ended
  std::deque<Task> queue_;                  // guarded by mutex_
  std::vector<std::weak_ptr<skellan::detail::TaskSignals>> tokens_;  // guarded by mutex_
  std::list<Worker> threads_;               // guarded by mutex_
  size_t worker_count_ = 0;                 // guarded by mutex_
  size_t idle_count_ = 0;                   // guarded by mutex_
  bool stopping_ = false;                   // guarded by mutex_
};

}  // namespace skellan::task::detail
