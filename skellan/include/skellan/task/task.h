// File: skellan/task/task.h
//
// The support library's background work pool. Submitted work runs on up to
// 8 worker threads, started on demand, in submission order; a worker with
// no work for 30 s ends, so an idle program keeps none. Stopping asks every
// live token to cancel, still runs the queued work and joins the workers.
// Nothing thrown by a task or hook escapes: it is logged under
// "skellan::task" at ERROR. Every function may be called from any thread,
// but not from inside a task (stopping waits for the task's own worker).
#pragma once

#include <functional>
#include <memory>

#include "skellan/detail/task_signals.h"

namespace skellan::task {

using Work = std::function<void(detail::TaskSignals* token)>;

// Queues `work`, which is later called with `token.get()`. False when the
// pool is stopping or no worker can be started at all (the work is then
// dropped without running). The first submission creates the pool.
bool submit_task(Work work, std::shared_ptr<detail::TaskSignals> token);
// Stops and destroys the pool; blocks until the queued work has run. A later
// submission creates a new pool.
void stop();

// Appends a hook that `run_shutdown_hooks` calls.
void add_shutdown_hook(std::function<void()> hook);
// Calls every hook once, in registration order; the list is kept.
void run_shutdown_hooks();
// Runs the shutdown hooks, then `stop`.
void shutdown();

}  // namespace skellan::task
