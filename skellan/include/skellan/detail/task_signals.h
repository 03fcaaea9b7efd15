// File: skellan/detail/task_signals.h
//
// The record shared between a task's work and every handle of it. The pool
// only ever sets `stop_requested` (when it stops); a handle sets
// `cancel_requested`; the work reads both to end early and publishes its
// progress in the other fields. Any thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace skellan::detail {

struct TaskSignals {
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> cancel_requested{false};
  std::atomic<uint64_t> bytes_received{0};  // counts bytes already on disk for a resume
  std::atomic<uint64_t> bytes_total{0};
  std::atomic<bool> total_known{false};

  bool should_cancel() const { return cancel_requested.load() || stop_requested.load(); }
};

}  // namespace skellan::detail
