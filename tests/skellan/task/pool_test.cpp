// Tests of the task pool: the worker cap, idle ending, failing tasks and
// stopping with queued work.
#include "task/pool.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "skellan/testing/log_lines.h"

namespace skellan::task::detail {
namespace {

using namespace std::chrono_literals;
using skellan::detail::TaskSignals;

// Generous bound for waits that succeed at once when the pool works.
constexpr auto kPatience = 10s;

// Tasks arrive at the gate and each passes when a ticket is handed out.
class Gate {
 public:
  // The arrival is counted before the wait, so wait_for_arrivals also sees tasks that are still
  // held here. This wait has no time limit: a test must hand out as many tickets as there are
  // passes, or a worker stays blocked.
  void pass() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    // Arrivals and tickets share one condition variable, so a single wake-up could go to a waiter
    // for the other condition; waking them all lets each check its own.
    changed_.notify_all();
    changed_.wait(lock, [&] { return tickets_ > 0; });
    --tickets_;
  }
  // The count is a running total that passing does not lower, so waiting for 9 after 8 means one
  // more task has begun. Gives false once kPatience runs out.
  bool wait_for_arrivals(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return arrived_ >= count; });
  }
  void hand_out(int tickets) {
    std::lock_guard lock(mutex_);
    // Tickets add up and keep, so one handed out before its task arrives lets that task through
    // without blocking.
    tickets_ += tickets;
    changed_.notify_all();
  }
  int arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrived_ = 0;
  int tickets_ = 0;
};

// Records task names in the order they ran.
class Journal {
 public:
  void add(std::string name) {
    std::lock_guard lock(mutex_);
    names_.push_back(std::move(name));
    changed_.notify_all();
  }
  bool wait_for_size(size_t size) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return names_.size() >= size; });
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    return names_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> names_;
};

std::shared_ptr<TaskSignals> token() { return std::make_shared<TaskSignals>(); }

TEST(TaskPool, AtMostEightWorkersRunAtOnce) {
  Pool pool;
  Gate gate;
  // One task more than the cap: eight take up the workers and the ninth has to queue.
  for (int i = 0; i < 9; ++i) ASSERT_TRUE(pool.submit([&](TaskSignals*) { gate.pass(); }, token()));
  ASSERT_TRUE(gate.wait_for_arrivals(8));
  // All eight workers wait at the gate, so the ninth task cannot have begun.
  EXPECT_EQ(pool.worker_count(), 8u);
  EXPECT_EQ(gate.arrived(), 8);
  // One ticket frees one worker, which then picks up the ninth task and brings the total to 9.
  gate.hand_out(1);
  EXPECT_TRUE(gate.wait_for_arrivals(9));
  // Seven of the first eight tasks and the ninth still wait; 1 + 8 tickets match the nine passes.
  gate.hand_out(8);
}

TEST(TaskPool, AWorkerEndsAfterItsIdleTimeout) {
  // Shared by both pools and declared ahead of them, so it outlives their workers. Its entries add
  // up: "a", "b" and "c" make the size of 3 awaited at the end.
  Journal journal;
  {
    Pool pool;  // 30 s: the worker is still there after its task
    ASSERT_TRUE(pool.submit([&](TaskSignals*) { journal.add("a"); }, token()));
    ASSERT_TRUE(journal.wait_for_size(1));
    EXPECT_EQ(pool.worker_count(), 1u);
  }
  Pool quick(PoolOptions{.max_workers = 8, .idle_timeout = 5ms});
  ASSERT_TRUE(quick.submit([&](TaskSignals*) { journal.add("b"); }, token()));
  EXPECT_TRUE(quick.wait_for_worker_count(0, kPatience));
  ASSERT_TRUE(quick.submit([&](TaskSignals*) { journal.add("c"); }, token()));
  EXPECT_TRUE(journal.wait_for_size(3)) << "a new worker starts after the idle one ended";
}

TEST(TaskPool, AThrowingTaskIsLoggedAndEndsOnlyItsWorker) {
  Pool pool;
  Journal journal;
  ASSERT_TRUE(pool.submit([](TaskSignals*) { throw std::runtime_error("pool test failure"); },
                          token()));
  // The 10 s of kPatience are shorter than the default idle timeout of 30 s, so a count of zero
  // here comes from the exception and not from idling.
  ASSERT_TRUE(pool.wait_for_worker_count(0, kPatience));
  // The log is searched once without waiting, so the worker has to write its line before it drops
  // out of the count.
  EXPECT_TRUE(skellan::testing::logged(log::Level::error, "skellan::task",
                                       "worker_main: pool test failure"));
  ASSERT_TRUE(pool.submit(Work{}, token()));  // an empty function throws too
  ASSERT_TRUE(pool.wait_for_worker_count(0, kPatience));
  EXPECT_TRUE(skellan::testing::logged(log::Level::error, "skellan::task",
                                       "worker_main: bad_function_call"));
  ASSERT_TRUE(pool.submit([&](TaskSignals*) { journal.add("after"); }, token()));
  EXPECT_TRUE(journal.wait_for_size(1));
}

TEST(TaskPool, QueuedTasksStillRunWhenTheOnlyWorkerDies) {
  Pool pool(PoolOptions{.max_workers = 1});
  Gate gate;
  Journal journal;
  ASSERT_TRUE(pool.submit(
      [&](TaskSignals*) {
        gate.pass();
        throw std::runtime_error("only worker fails");
      },
      token()));
  // Makes sure the only worker is inside the failing task before more work is queued behind it.
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  ASSERT_TRUE(pool.submit([&](TaskSignals*) { journal.add("queued"); }, token()));
  // The ticket comes after the second submission, so the worker dies with work in the queue and
  // the pool itself has to find a worker for it.
  gate.hand_out(1);
  EXPECT_TRUE(journal.wait_for_size(1)) << "no further submission should be needed";
}

TEST(TaskPool, StopFlagsLiveTokensAndRunsTheQueuedTasks) {
  Pool pool(PoolOptions{.max_workers = 1});
  Gate gate;
  Journal journal;
  auto first = token();
  auto second = token();
  auto third = token();
  ASSERT_TRUE(pool.submit(
      [&](TaskSignals* signals) {
        // The task gives itself the ticket, so the gate does not hold it and serves only to tell
        // the test that it is running.
        gate.hand_out(1);
        gate.pass();
        // Runs until the pool asks it to stop.
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        // The deadline keeps a missing stop request from hanging the test; the journal entry then
        // tells which of the two ended the loop.
        while (!signals->stop_requested.load() && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::yield();
        }
        journal.add(signals->stop_requested.load() ? "first stopped" : "first timed out");
      },
      first));
  ASSERT_TRUE(gate.wait_for_arrivals(1));
  ASSERT_TRUE(pool.submit([&](TaskSignals*) { journal.add("second"); }, second));
  ASSERT_TRUE(pool.submit([&](TaskSignals*) { journal.add("third"); }, third));

  pool.stop();
  // Read without waiting: stop must return only after the queue has been worked off, and the
  // single worker keeps the order of submission.
  EXPECT_EQ(journal.names(), (std::vector<std::string>{"first stopped", "second", "third"}));
  // Tokens of tasks that were still queued are flagged as well, though these tasks ran anyway
  // because they do not look at the flag.
  EXPECT_TRUE(second->stop_requested.load());
  EXPECT_TRUE(third->stop_requested.load());
  EXPECT_EQ(pool.worker_count(), 0u);
}

TEST(TaskPool, AStoppedPoolRefusesWorkAndReleasesIt) {
  Pool pool;
  pool.stop();
  auto held = std::make_shared<int>(0);
  bool ran = false;
  EXPECT_FALSE(pool.submit([&ran, held](TaskSignals*) { ran = true; }, token()));
  EXPECT_FALSE(ran);
  // The submitted lambda held a second reference; a count of 1 shows that the refusing pool kept
  // no copy of it.
  EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace skellan::task::detail
