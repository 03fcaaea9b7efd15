// File: websocket/worker.cpp
#include "websocket/worker.h"

#include <chrono>
#include <exception>

#include <pthread.h>

#include "skellan/log/log.h"
#include "websocket/connection_state.h"
#include "websocket/platform_transport.h"

namespace skellan::ws::detail {
namespace {

constexpr log::Logger kLog("skellan::ws");

}  // namespace

Worker& Worker::instance() {
  static Worker worker;
  return worker;
}

// The libraries under the transport are set up first, so that at exit the
// worker is joined (by this object's destructor) before they clean up.
Worker::Worker() { prepare_platform_transport(); }

// Joins the thread at exit, while the transports it may still destroy and
// what they use are whole.
Worker::~Worker() { shutdown(); }

void Worker::watch(const std::shared_ptr<ConnectionState>& connection) {
  std::lock_guard lock(mutex_);
  watched_.push_back(connection);
  if (!thread_.joinable()) {
    stop_ = false;
    thread_ = std::thread([this] { run(); });
  }
  wake_.notify_all();
}

void Worker::shutdown() {
  try {
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) {
      watched_.clear();
      return;
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
      kLog.fatal("{}: {}", "shutdown", "called on the WebSocket worker thread");
    }
    stop_ = true;
    std::thread thread = std::move(thread_);
    wake_.notify_all();
    lock.unlock();
    thread.join();
    lock.lock();
    watched_.clear();
    stop_ = false;
  } catch (const std::exception& error) {
    kLog.fatal("{}: {}", "shutdown", error.what());
  } catch (...) {
    kLog.fatal("{}: unknown exception", "shutdown");
  }
}

void Worker::run() {
  pthread_setname_np(pthread_self(), "skellan ws");
  try {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      const int64_t now = steady_now_ns();
      std::vector<std::shared_ptr<ConnectionState>> due;
      int64_t earliest = INT64_MAX;
      bool have_deadline = false;
      for (size_t i = 0; i < watched_.size();) {
        std::shared_ptr<ConnectionState> connection = watched_[i].lock();
        int64_t deadline = 0;
        if (!connection || !connection->watched_deadline(deadline)) {
          watched_.erase(watched_.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        if (now >= deadline) {
          watched_.erase(watched_.begin() + static_cast<std::ptrdiff_t>(i));
          due.push_back(std::move(connection));
          continue;
        }
        if (deadline < earliest) earliest = deadline;
        have_deadline = true;
        ++i;
      }
      if (!due.empty()) {
        lock.unlock();
        for (const auto& connection : due) connection->check_timeouts(steady_now_ns());
        due.clear();
        lock.lock();
        continue;
      }
      if (have_deadline) {
        // At most an hour at a time, so that far deadlines cannot overflow
        // the clock arithmetic.
        constexpr int64_t kLongestWaitNs = 3600LL * 1000000000LL;
        const int64_t wait = earliest - now < kLongestWaitNs ? earliest - now : kLongestWaitNs;
        wake_.wait_for(lock, std::chrono::nanoseconds(wait));
        continue;
      }
      wake_.wait(lock, [this] { return !watched_.empty() || stop_; });
    }
  } catch (const std::exception& error) {
    kLog.error("{}: {}", "run", error.what());
  } catch (...) {
    kLog.error("{}: unknown exception", "run");
  }
}

}  // namespace skellan::ws::detail
