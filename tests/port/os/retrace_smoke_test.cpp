// The real emulation once: init on the real clock, the retrace-clock thread
// delivering retraces and a host interrupt, then shutdown. It runs in a
// child process of its own (a death test), since the emulation starts only
// once per process and the other tests replace it with fresh ones.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

#include "qstl/os/interrupt.h"
#include "qstl/os/os.h"
#include "qstl/os/retrace.h"
#include "qstl/os/thread.h"

namespace qstl::os {
namespace {

std::int64_t steady_now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Returns 0 when everything held, else the number of the failed check.
int run_real_emulation() {
  if (init() != 1 || init() != 1) return 1;
  Thread* boot = get_current_thread();
  if (boot == nullptr || boot->priority != 16) return 2;

  const std::uint32_t start = get_retrace_count();
  wait_for_retrace();
  wait_for_retrace();
  const std::uint32_t after = get_retrace_count();
  if (after - start < 2 || after - start > 4) return 3;
  const std::int64_t gap = retrace_time(after) - steady_now_ns();
  if (gap > kRetracePeriodNs || gap < -2 * kRetracePeriodNs) return 4;

  // Nobody current: the retrace thread runs the interrupt promptly.
  static std::promise<std::thread::id> ran;
  leave_for_host_work();
  std::thread([] { raise_host_interrupt([](void*) { ran.set_value(std::this_thread::get_id()); },
                                        nullptr); })
      .join();
  auto future = ran.get_future();
  if (future.wait_for(std::chrono::milliseconds(500)) != std::future_status::ready) return 5;
  if (future.get() == std::this_thread::get_id()) return 6;
  return_from_host_work();
  if (get_current_thread() != boot) return 7;

  shutdown();
  return 0;
}

TEST(RetraceClockDeathTest, RealRetraceThreadDeliversRetracesAndInterrupts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(run_real_emulation()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qstl::os
