// File: skellan/task/task.cpp
//
// The process-wide task pool and the shutdown hooks.
#include "skellan/task/task.h"

#include <exception>
#include <mutex>
#include <vector>

#include "skellan/log/log.h"
#include "task/pool.h"

namespace skellan::task {
namespace {

constexpr log::Logger kLog("skellan::task");

// The pool pointer and the stopping flag, guarded by `mutex`. The holder is
// destroyed at process exit, and the pool's destructor stops it.
struct PoolHolder {
  std::mutex mutex;
  std::unique_ptr<detail::Pool> pool;
  bool stopping = false;
};

PoolHolder& pool_holder() {
  static PoolHolder holder;
  return holder;
}

struct Hooks {
  std::mutex mutex;
  std::vector<std::function<void()>> hooks;  // guarded by mutex
};

Hooks& hooks() {
  static Hooks* instance = new Hooks;  // never destroyed: hooks may run late
  return *instance;
}

std::mutex& shutdown_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

bool submit_task(Work work, std::shared_ptr<skellan::detail::TaskSignals> token) {
  PoolHolder& holder = pool_holder();
  std::lock_guard lock(holder.mutex);
  if (holder.stopping) return false;
  if (!holder.pool) holder.pool = std::make_unique<detail::Pool>();
  return holder.pool->submit(std::move(work), std::move(token));
}

void stop() {
  PoolHolder& holder = pool_holder();
  std::unique_ptr<detail::Pool> pool;
  {
    std::lock_guard lock(holder.mutex);
    if (holder.stopping) return;
    holder.stopping = true;
    pool = std::move(holder.pool);
  }
  if (pool) pool->stop();
  {
    std::lock_guard lock(holder.mutex);
    holder.stopping = false;
  }
  pool.reset();
}

void add_shutdown_hook(std::function<void()> hook) {
  Hooks& all = hooks();
  std::lock_guard lock(all.mutex);
  all.hooks.push_back(std::move(hook));
}

void run_shutdown_hooks() {
  std::vector<std::function<void()>> copy;
  {
    Hooks& all = hooks();
    std::lock_guard lock(all.mutex);
    copy = all.hooks;
  }
  for (const auto& hook : copy) {
    try {
      hook();
    } catch (const std::exception& error) {
      kLog.error("{}: {}", "run_shutdown_hooks", error.what());
    } catch (...) {
      kLog.error("{}: unknown exception", "run_shutdown_hooks");
    }
  }
}

void shutdown() {
  std::lock_guard lock(shutdown_mutex());
  run_shutdown_hooks();
  stop();
}

}  // namespace skellan::task
