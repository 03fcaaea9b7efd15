// File: skellan/detail/task_signals.h
//
// The token shared between a task's submitter and the task pool. The pool
// only ever sets `stop_requested` (when it stops); the task and its
// submitter read it to cancel early. Any thread.
#pragma once

#include <atomic>

namespace skellan::detail {

struct TaskSignals {
  std::atomic<bool> stop_requested{false};
};

}  // namespace skellan::detail
