// The task handle: taking once, mapping, and cancellation on destruction.
#include "skellan/task/task_handle.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace skellan {
namespace {

// Gives a test both ends of one task: it completes or fails the state itself and reads the cancel
// flag from the signals. The task must stay the last member, since members are initialised in
// order and it is built from the other two.
struct Made {
  std::shared_ptr<detail::TaskState<int>> state = std::make_shared<detail::TaskState<int>>();
  std::shared_ptr<detail::TaskSignals> signals = std::make_shared<detail::TaskSignals>();
  Task<int> task{state, signals};
};

TEST(TaskHandle, TakeOnceAndFirstOutcomeWins) {
  Made made;
  EXPECT_TRUE(made.task.pending());
  // Taking too early gives an empty optional instead of blocking, and does not use up the one
  // take.
  EXPECT_FALSE(made.task.take().has_value());
  made.state->complete(7);
  made.state->complete(8);
  EXPECT_TRUE(made.task.ready());
  EXPECT_EQ(made.task.take(), 7);
  EXPECT_FALSE(made.task.take().has_value());
  EXPECT_FALSE(Task<int>().take().has_value());

  Made failing;
  failing.state->fail(std::make_exception_ptr(std::runtime_error("boom")));
  // Rethrowing the stored exception counts as the one take, so the next call comes back empty.
  EXPECT_THROW(failing.task.take(), std::runtime_error);
  EXPECT_FALSE(failing.task.take().has_value());

  auto ready = Task<int>::ready_value(3);
  EXPECT_TRUE(ready.ready());
  EXPECT_EQ(ready.take(), 3);
}

TEST(TaskHandle, MapSharesSignalsAndCarriesOutcomes) {
  Made pending;  // mapped while pending: runs on the completing thread
  auto mapped = std::move(pending.task).map([](int v) { return std::to_string(v * 2); });
  EXPECT_EQ(mapped.signals(), pending.signals);
  EXPECT_TRUE(mapped.pending());
  pending.state->complete(21);
  // No wait is needed, as the function ran inside complete: 21 * 2 gives "42".
  EXPECT_EQ(mapped.take(), "42");

  Made ready;  // mapped once ready: runs at once
  ready.state->complete(1);
  // The exception from the function becomes the outcome of the new task: map itself returns
  // normally and take throws "f1".
  auto at_once = std::move(ready.task).map([](int v) -> int { throw std::invalid_argument("f" + std::to_string(v)); });
  EXPECT_THROW(at_once.take(), std::invalid_argument);

  Made failed;  // an exception skips f
  failed.state->fail(std::make_exception_ptr(std::runtime_error("x")));
  bool called = false;
  auto skipped = std::move(failed.task).map([&](int v) { called = true; return v; });
  EXPECT_THROW(skipped.take(), std::runtime_error);
  EXPECT_FALSE(called);

  Made consumed;
  consumed.state->complete(5);
  // The copy shares the state, so taking through it also consumes the original. Mapping that one
  // still returns a task, and the logic_error appears only when it is taken.
  Task<int> copy = consumed.task;
  EXPECT_EQ(copy.take(), 5);
  auto late = std::move(consumed.task).map([](int v) { return v; });
  try {
    late.take();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Cannot map a consumed task");
  }
}

TEST(TaskHandle, DroppingAPendingHandleRequestsCancel) {
  Made made;
  { Task<int> moved = std::move(made.task); }
  EXPECT_TRUE(made.signals->cancel_requested.load());

  Made replaced;
  // Assigning over a pending handle drops its task just as destruction does.
  replaced.task = Task<int>::ready_value(1);
  EXPECT_TRUE(replaced.signals->cancel_requested.load());

  Made finished;
  finished.state->complete(1);
  // The outcome is already there, so dropping the handle leaves the flag alone, even though nobody
  // took the value.
  finished.task = Task<int>();
  EXPECT_FALSE(finished.signals->cancel_requested.load());

  Made mapped;  // the mapped task cancels the source's work
  { auto next = std::move(mapped.task).map([](int v) { return v; }); }
  EXPECT_TRUE(mapped.signals->cancel_requested.load());
}

}  // namespace
}  // namespace skellan
