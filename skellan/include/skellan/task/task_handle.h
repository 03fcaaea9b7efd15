// File: skellan/task/task_handle.h
//
// `Task<T>`: the handle of one asynchronous outcome. The work completes the
// shared state once (the first outcome wins); a holder polls `ready` and
// `take`s the outcome once, or `map`s the task into another one. Copies
// share the state and the signals. Destroying or replacing a handle while
// its state is pending asks the work to cancel; the work still completes the
// state. Any thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "skellan/detail/task_signals.h"

namespace skellan {
namespace detail {

enum class TaskStatus : int32_t { pending = 0, ready = 1, consumed = 2 };

template <typename T>
class TaskState {
 public:
  using Continuation = std::function<void(std::optional<T>, std::exception_ptr)>;

  void complete(T value) { finish(std::optional<T>(std::move(value)), nullptr); }
  void fail(std::exception_ptr error) { finish(std::nullopt, std::move(error)); }

  TaskStatus status() const {
    std::lock_guard lock(mutex_);
    return status_;
  }

  // Ready: the outcome moves out and the state is consumed; raises a stored
  // exception. Anything else: no value.
  std::optional<T> take() {
    std::optional<T> value;
    std::exception_ptr error;
    {
      std::lock_guard lock(mutex_);
      if (status_ != TaskStatus::ready) return std::nullopt;
      value = std::move(value_);
      value_.reset();
      error = error_;
      error_ = nullptr;
      status_ = TaskStatus::consumed;
    }
    if (error) std::rethrow_exception(error);
    return value;
  }

  // Installs `next` or calls it at once (outside the lock) with the stored
  // outcome; a consumed state gives the logic error "Cannot map a consumed
  // task".
  void then(Continuation next) {
    std::optional<T> value;
    std::exception_ptr error;
    {
      std::lock_guard lock(mutex_);
      if (status_ == TaskStatus::pending) {
        continuation_ = std::move(next);
        return;
      }
      if (status_ == TaskStatus::ready) {
        value = std::move(value_);
        value_.reset();
        error = error_;
        error_ = nullptr;
        status_ = TaskStatus::consumed;
      } else {
        error = std::make_exception_ptr(std::logic_error("Cannot map a consumed task"));
      }
    }
    next(std::move(value), std::move(error));
  }

 private:
  void finish(std::optional<T> value, std::exception_ptr error) {
    Continuation next;
    {
      std::lock_guard lock(mutex_);
      if (status_ != TaskStatus::pending) return;
      if (continuation_) {
        next = std::move(continuation_);
        continuation_ = nullptr;
        status_ = TaskStatus::consumed;
      } else {
        value_ = std::move(value);
        error_ = std::move(error);
        status_ = TaskStatus::ready;
        return;
      }
    }
    next(std::move(value), std::move(error));
  }

  mutable std::mutex mutex_;
  TaskStatus status_ = TaskStatus::pending;
  std::optional<T> value_;
  std::exception_ptr error_;
  Continuation continuation_;
};

}  // namespace detail

template <typename T>
class Task {
 public:
  Task() = default;
  Task(std::shared_ptr<detail::TaskState<T>> state, std::shared_ptr<detail::TaskSignals> signals)
      : state_(std::move(state)), signals_(std::move(signals)) {}
  Task(const Task&) = default;
  Task(Task&& other) noexcept = default;
  Task& operator=(const Task& other) {
    if (this != &other) {
      request_cancel();
      state_ = other.state_;
      signals_ = other.signals_;
    }
    return *this;
  }
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      request_cancel();
      state_ = std::move(other.state_);
      signals_ = std::move(other.signals_);
    }
    return *this;
  }
  ~Task() { request_cancel(); }

  // A task completed at once with `value`, with fresh signals.
  static Task ready_value(T value) {
    auto state = std::make_shared<detail::TaskState<T>>();
    state->complete(std::move(value));
    return Task(std::move(state), std::make_shared<detail::TaskSignals>());
  }

  bool empty() const { return state_ == nullptr; }
  bool pending() const { return state_ && state_->status() == detail::TaskStatus::pending; }
  bool ready() const { return state_ && state_->status() == detail::TaskStatus::ready; }
  const std::shared_ptr<detail::TaskSignals>& signals() const { return signals_; }

  std::optional<T> take() { return state_ ? state_->take() : std::nullopt; }

  // Consumes this task: a task of f's result over the same signals.
  template <typename F>
  auto map(F f) && -> Task<std::invoke_result_t<F, T>> {
    using U = std::invoke_result_t<F, T>;
    auto next = std::make_shared<detail::TaskState<U>>();
    Task<U> mapped(next, signals_);
    auto source = std::move(state_);
    signals_.reset();
    if (!source) {
      next->fail(std::make_exception_ptr(std::logic_error("Cannot map a consumed task")));
      return mapped;
    }
    source->then([next, f = std::move(f)](std::optional<T> value, std::exception_ptr error) mutable {
      if (error) {
        next->fail(std::move(error));
        return;
      }
      if (!value) {
        next->fail(std::make_exception_ptr(std::logic_error("Cannot map a consumed task")));
        return;
      }
      try {
        next->complete(f(std::move(*value)));
      } catch (...) {
        next->fail(std::current_exception());
      }
    });
    return mapped;
  }

 private:
  void request_cancel() {
    if (state_ && signals_ && state_->status() == detail::TaskStatus::pending) {
      signals_->cancel_requested.store(true);
    }
  }

  std::shared_ptr<detail::TaskState<T>> state_;
  std::shared_ptr<detail::TaskSignals> signals_;
};

}  // namespace skellan
