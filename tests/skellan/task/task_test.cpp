// Tests of the process-wide task pool and the shutdown hooks.
#include "skellan/task/task.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include <gtest/gtest.h>

#include "skellan/testing/log_lines.h"

namespace skellan::task {
namespace {

using namespace std::chrono_literals;

// Submits a task and waits for it to run.
bool runs() {
  std::mutex mutex;
  std::condition_variable done;
  bool ran = false;
  bool queued = submit_task(
      [&](detail::TaskSignals*) {
        std::lock_guard lock(mutex);
        ran = true;
        done.notify_all();
      },
      std::make_shared<detail::TaskSignals>());
  if (!queued) return false;
  std::unique_lock lock(mutex);
  return done.wait_for(lock, 10s, [&] { return ran; });
}

TEST(Tasks, ASubmissionAfterStopCreatesANewPool) {
  EXPECT_TRUE(runs());
  stop();
  EXPECT_TRUE(runs());
  stop();
  stop();  // nothing to stop
}

TEST(Tasks, AThrowingHookDoesNotKeepTheLaterOnesFromRunning) {
  // Hooks stay registered for the rest of the process: add them once.
  static int later = 0;
  [[maybe_unused]] static bool added = [] {
    add_shutdown_hook([] { throw std::runtime_error("hook test failure"); });
    add_shutdown_hook([] { ++later; });
    return true;
  }();
  int before = later;
  run_shutdown_hooks();
  EXPECT_EQ(later, before + 1);
  EXPECT_TRUE(skellan::testing::logged(log::Level::error, "skellan::task",
                                       "run_shutdown_hooks: hook test failure"));
  EXPECT_TRUE(runs());
  shutdown();  // the hooks run again, then the pool stops
  EXPECT_EQ(later, before + 2);
  EXPECT_TRUE(runs());
  stop();
}

}  // namespace
}  // namespace skellan::task
