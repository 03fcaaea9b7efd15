// File: skellan/task/pool.cpp
//
// Worker threads that start on demand, take tasks in submission order and
// end after an idle timeout.
#include "task/pool.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "skellan/log/log.h"

namespace skellan::task::detail {
namespace {

// Runs submitted work on threads that submit() creates when queued tasks outnumber idle workers.
// Each worker loops in worker_main(), taking the front task under the mutex and running it
// unlocked, until it idles too long, a task throws, or stop() finds the queue drained. A worker
// cannot join itself, so an ending one marks its list record finished, and a later submit() or
// stop() joins the thread. The counts, queue and records change together under one mutex, which
// methods ending in _locked expect the caller to hold.
constexpr log::Logger kLog("skellan::task");

void log_failure(const char* where, const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    kLog.error("{}: {}", where, error.what());
  } catch (...) {
    kLog.error("{}: unknown exception", where);
  }
}

}  // namespace

Pool::Pool(PoolOptions options) : options_(options) {}

Pool::~Pool() { stop(); }

size_t Pool::worker_count() {
  Lock lock(mutex_);
  return worker_count_;
}

bool Pool::wait_for_worker_count(size_t count, std::chrono::milliseconds timeout) {
  Lock lock(mutex_);
  return workers_signal_.wait_for(lock, timeout, [&] { return worker_count_ == count; });
}

void Pool::reap_locked() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (it->finished.load(std::memory_order_acquire)) {
      // The worker set the flag as its last step under this lock, so the
      // join only waits for its thread to return.
      if (it->thread.joinable()) it->thread.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

bool Pool::start_worker_locked() {
  // The worker keeps a pointer to this record, which stays valid because list elements do not move
  // when others are added or erased. The new thread blocks on the mutex until the caller releases
  // it, so record.thread is assigned before the worker proceeds.
  Worker& record = threads_.emplace_back();
  ++worker_count_;
  try {
    record.thread = std::thread(&Pool::worker_main, this, &record);
    return true;
  } catch (const std::exception& error) {
    kLog.error("Could not start task worker: {}", error.what());
  } catch (...) {
    kLog.error("Could not start task worker: unknown exception");
  }
  --worker_count_;
  threads_.pop_back();
  return false;
}

bool Pool::submit(Work work, std::shared_ptr<skellan::detail::TaskSignals> token) {
  Task refused;  // released after the lock
  Lock lock(mutex_);
  if (stopping_) {
    refused = Task{std::move(work), std::move(token)};
    lock.unlock();
    return false;
  }
  reap_locked();
  std::erase_if(tokens_, [](const auto& weak) { return weak.expired(); });
  tokens_.push_back(token);
  queue_.push_back(Task{std::move(work), std::move(token)});
  // A notified worker counts as idle until it wakes, and its task is still queued, so sizes
  // compare fairly: with two idle workers, a second queued task starts no thread but a third does.
  if (queue_.size() > idle_count_ && worker_count_ < options_.max_workers) {
    // A failed start matters only when nobody is left to run the task. Otherwise it stays queued
    // for an existing worker and the submission succeeds.
    if (!start_worker_locked() && worker_count_ == 0) {
      refused = std::move(queue_.back());
      queue_.pop_back();
      lock.unlock();
      return false;
    }
  }
  work_signal_.notify_one();
  return true;
}

void Pool::end_worker_locked(Worker* record) {
  --worker_count_;
  record->finished.store(true, std::memory_order_release);
  workers_signal_.notify_all();
}

void Pool::worker_main(Worker* record) {
  Lock lock(mutex_);
  for (;;) {
    ++idle_count_;
    // The deadline is set once per idle spell, so spurious wakeups, or wakeups whose task another
    // worker took, do not extend it.
    auto deadline = std::chrono::steady_clock::now() + options_.idle_timeout;
    bool idle_too_long = false;
    while (queue_.empty() && !stopping_) {
      if (work_signal_.wait_until(lock, deadline) == std::cv_status::timeout &&
          queue_.empty() && !stopping_) {
        idle_too_long = true;
        break;
      }
    }
    --idle_count_;
    if (idle_too_long || (stopping_ && queue_.empty())) break;

    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr failure;
    try {
      task.work(task.token.get());
    } catch (...) {
      failure = std::current_exception();
    }
    // Destroys the work and its token reference while unlocked, since their destructors may run
    // arbitrary code.
    task = Task{};
    if (failure) log_failure("worker_main", failure);
    lock.lock();
    if (failure) {
      // The exception ends this worker. Without a replacement the tasks
      // still queued would wait for the next submission, or be dropped by
      // a stop that finds no worker left.
      end_worker_locked(record);
      // The count has already dropped, so even a pool capped at one worker can start a
      // replacement. The lock is still held, so a waiting stop() cannot see zero in between.
      if (queue_.size() > idle_count_ && worker_count_ < options_.max_workers) {
        start_worker_locked();
      }
      return;
    }
  }
  end_worker_locked(record);
}

void Pool::stop() {
  std::list<Worker> finished;
  {
    Lock lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
    for (const auto& weak : tokens_) {
      if (auto token = weak.lock()) token->stop_requested.store(true);
    }
    work_signal_.notify_all();
    workers_signal_.wait(lock, [&] { return worker_count_ == 0; });
    // Moves the records out so the joins run without the mutex; swapping lists leaves the element
    // addresses unchanged.
    finished.swap(threads_);
  }
  for (Worker& worker : finished) {
    try {
      if (worker.thread.joinable()) worker.thread.join();
    } catch (...) {
      log_failure("stop", std::current_exception());
    }
  }
}

}  // namespace skellan::task::detail
