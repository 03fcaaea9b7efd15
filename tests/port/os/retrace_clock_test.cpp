// The retrace clock on the fake clock: counting, slew, late wake-ups,
// rebase, wrap-around, delivery and the scheduler dump.
#include "qstl/os/retrace.h"

#include <gtest/gtest.h>

#include "os_test_support.h"
#include "qstl/os/interrupt.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;
using RetraceClockTest = OsTest;

constexpr std::int64_t P = kRetracePeriodNs;
constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t T0 = FakeHostClock::kStart;

// The period is 1001/60000 s cut to whole nanoseconds, and the restart lag is exactly five
// periods: 5 * 16'683'333 = 83'416'665.
TEST(RetraceConstants, PeriodIsOneRetraceAt5994Hz) {
  EXPECT_EQ(kRetracePeriodNs, 16'683'333);
  EXPECT_EQ(kRetraceRestartLagNs, 83'416'665);
  EXPECT_EQ(kRetraceSlewStepNs, 1'000'000);
}

TEST_F(RetraceClockTest, BeforeAnyPublicationTheCurrentRetraceIsNow) {
  EXPECT_EQ(retrace_time(get_retrace_count()), T0);
  EXPECT_EQ(retrace_time(get_retrace_count() + 2), T0 + 2 * P);
  clock_.advance(123);
  // Nothing has been counted yet, so retrace 0 has no fixed time and its answer moves along with
  // the clock.
  EXPECT_EQ(retrace_time(0), T0 + 123);
}

TEST_F(RetraceClockTest, RetracesAreCountedOnePeriodApartAndDelivered) {
  // The callbacks are plain function pointers and can't capture the fixture, so they reach its log
  // through this static pointer, set anew on each run.
  static std::vector<std::string>* log;
  log = &log_;
  set_pre_retrace_callback([](std::uint32_t n) { log->push_back("pre " + std::to_string(n)); });
  EXPECT_EQ(set_retrace_callback([](std::uint32_t n) { log->push_back("cb " + std::to_string(n)); }),
            nullptr);
  ASSERT_TRUE(retrace_pass_on_host_thread());
  EXPECT_EQ(clock_.now_ns(), T0 + P);
  ASSERT_TRUE(retrace_pass_on_host_thread());
  EXPECT_EQ(clock_.now_ns(), T0 + 2 * P);
  EXPECT_EQ(testing::pending_retraces(), 2u) << "the boot thread is current: it delivers";
  // The two passes only left their retraces pending, because an emulated thread was current. This
  // call delivers both before it returns the count, in order, with the pre-retrace callback ahead
  // of the other for each number.
  EXPECT_EQ(get_retrace_count(), 2u);  // a safe point
  EXPECT_EQ(log_, (Strings{"pre 1", "cb 1", "pre 2", "cb 2"}));
  EXPECT_EQ(retrace_time(2), T0 + 2 * P);
  // Setting a callback returns the previous one, hence not null here. Both are removed because
  // they write through a pointer into this fixture's log.
  EXPECT_NE(set_retrace_callback(nullptr), nullptr);
  set_pre_retrace_callback(nullptr);
}

TEST_F(RetraceClockTest, WaitingThreadsWakeAtTheNextDeliveredRetrace) {
  EmuThread waiter;
  waiter.create(10, [&] {
    for (int i = 0; i < 2; ++i) {
      wait_for_retrace();
      note("woke at " + std::to_string(get_retrace_count()));
    }
  });
  resume_thread(&waiter.thread);  // runs and waits
  // The boot thread is current, so the pass counts the retrace but wakes nobody. The waiter stays
  // asleep until the boot thread reaches a safe point.
  retrace_pass_on_host_thread();
  EXPECT_TRUE(log_.empty());
  yield_thread();  // delivers, then the woken higher-priority thread runs
  EXPECT_EQ(log_, (Strings{"woke at 1"}));

  // With nobody current, the retrace thread delivers and hands over itself.
  leave_for_host_work();
  retrace_pass_on_host_thread();
  return_from_host_work();
  EXPECT_EQ(log_, (Strings{"woke at 1", "woke at 2"}));
}

TEST_F(RetraceClockTest, RetraceTimesStepOnePeriodEitherWay) {
  const std::int64_t at = T0 + 5 * kMs;
  const std::uint32_t base = rebase_retrace_clock(at);
  for (std::int64_t k : {-3, -1, 0, 1, 2, 100}) {
    // A negative k becomes a large unsigned number and the sum wraps: for -3, base + 0xFFFFFFFD
    // equals base - 3. The clock has to read the distance from the published retrace as signed, or
    // this would land far in the future.
    EXPECT_EQ(retrace_time(base + static_cast<std::uint32_t>(k)), at + k * P) << "k " << k;
  }
}

TEST_F(RetraceClockTest, SlewMovesLaterRetracesByAtMostOneMillisecondEach) {
  struct Row {
    std::uint32_t ahead;
    std::int64_t moved;
  };
  // After a publication with step 0, a slew of 3.5 ms reaches retrace +5.
  const Row rows[] = {{0, 0}, {1, 0}, {2, 1 * kMs}, {3, 2 * kMs}, {4, 3 * kMs},
                      {5, 3 * kMs + kMs / 2}, {9, 3 * kMs + kMs / 2}};
  for (const std::int64_t sign : {+1, -1}) {
    // Rebasing drops what is left of the previous slew, so the -1 round starts from a clean
    // schedule and not from the +3.5 ms of the first round.
    const std::uint32_t base = rebase_retrace_clock(clock_.now_ns());
    const std::int64_t at = retrace_time(base);
    set_retrace_slew(sign * (3 * kMs + kMs / 2));
    for (const Row& row : rows) {
      // The next retrace is already scheduled and doesn't move. From the one after it each adds up
      // to 1 ms: +2 is 1 ms off, +4 is 3 ms, and +5 takes the last half and stays at 3.5 ms.
      EXPECT_EQ(retrace_time(base + row.ahead) - (at + row.ahead * P), sign * row.moved)
          << "sign " << sign << ", retrace +" << row.ahead;
    }
  }
}

TEST_F(RetraceClockTest, EachCountedRetraceConsumesAtMostOneMillisecondOfSlew) {
  set_retrace_slew(3 * kMs + kMs / 2);
  std::vector<std::int64_t> gaps;
  std::int64_t last = clock_.now_ns();
  for (int i = 0; i < 6; ++i) {
    retrace_pass_on_host_thread();
    gaps.push_back(clock_.now_ns() - last);
    last = clock_.now_ns();
  }
  // The first retrace was scheduled before the slew was set.
  EXPECT_EQ(gaps, (std::vector<std::int64_t>{P, P + kMs, P + kMs, P + kMs, P + kMs / 2, P}));
  // The longer gaps used up the whole slew: 1 + 1 + 1 + 0.5 ms = 3.5 ms.
  EXPECT_EQ(get_retrace_slew(), 0);
}

TEST_F(RetraceClockTest, LateWakeUpsCatchUpFivePeriodsAtMostThenRestart) {
  struct Row {
    std::int64_t late;          // how long after the due time the thread wakes
    int counted_without_waiting;
    std::int64_t next_after_wake;  // when the first waited-for retrace comes
  };
  // With the due time D and a wake-up at D + 3.5 P, the retraces at D, D + P, D + 2P and D + 3P
  // count at once, and the next at D + 4P is half a period away. At exactly 5 P late six count.
  // One nanosecond more passes the restart lag, so a single retrace counts and the next comes a
  // full period after the wake-up.
  const Row rows[] = {
      {3 * P + P / 2, 4, P - P / 2},  // the due retrace and the three missed ones
      {5 * P, 6, P},              // five periods behind: still caught up
      {5 * P + 1, 1, P},          // further: one retrace, then restart from now
      {10 * P, 1, P},
  };
  for (const Row& row : rows) {
    // The reset gives a new schedule but leaves the fake clock's reading alone, so each row works
    // from the current time and not from T0.
    testing::reset(&clock_);
    const std::int64_t woke = clock_.now_ns() + P + row.late;
    clock_.set(woke);
    const int sleeps = clock_.sleeps();
    int counted = 0;
    // The sleep count rises only when a wait had to move time forward. Passes that leave it
    // unchanged were catching up, and the first one that raises it ends the loop uncounted.
    while (clock_.sleeps() == sleeps) {
      retrace_pass_on_host_thread();
      if (clock_.sleeps() == sleeps) ++counted;
    }
    EXPECT_EQ(counted, row.counted_without_waiting) << row.late << " ns late";
    EXPECT_EQ(clock_.now_ns(), woke + row.next_after_wake) << row.late << " ns late";
  }
}

TEST_F(RetraceClockTest, RebaseUsesNowForPastTimesAndDropsTheSlew) {
  set_retrace_slew(5 * kMs);
  clock_.advance(10 * kMs);
  const std::uint32_t n = rebase_retrace_clock(T0);  // in the past
  // The count is still 0, and a rebase names the next retrace to be counted, not the current one.
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(retrace_time(n), T0 + 10 * kMs);
  EXPECT_EQ(get_retrace_slew(), 0);

  const std::int64_t future = T0 + 50 * kMs;
  const std::uint32_t m = rebase_retrace_clock(future);
  EXPECT_EQ(m, 1u) << "nothing was counted in between";
  EXPECT_EQ(retrace_time(m), future);
  retrace_pass_on_host_thread();
  EXPECT_EQ(clock_.now_ns(), future) << "the schedule restarts at the chosen time";
  EXPECT_EQ(get_retrace_count(), m);
}

TEST_F(RetraceClockTest, RetraceNumbersWrapAt32Bits) {
  testing::set_retrace_counter(0xFFFF'FFFEu);
  const std::int64_t at = clock_.now_ns();
  const std::uint32_t n = rebase_retrace_clock(at);
  // The rebase names the number after 0xFFFFFFFE. Retrace 0 is then one period later and
  // 0xFFFFFFFD two periods earlier, so distances must be taken modulo 2^32.
  EXPECT_EQ(n, 0xFFFF'FFFFu);
  EXPECT_EQ(retrace_time(0), at + P);
  EXPECT_EQ(retrace_time(1), at + 2 * P);
  EXPECT_EQ(retrace_time(0xFFFF'FFFDu), at - 2 * P);
  static std::vector<std::uint32_t> seen;
  seen.clear();
  set_retrace_callback([](std::uint32_t c) { seen.push_back(c); });
  retrace_pass_on_host_thread();
  retrace_pass_on_host_thread();
  EXPECT_EQ(get_retrace_count(), 0u);
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0xFFFF'FFFFu, 0u}));
  EXPECT_EQ(retrace_time(0), at + P) << "the published retrace keeps its time";
  set_retrace_callback(nullptr);
}

TEST_F(RetraceClockTest, SchedulerDumpIsWrittenAtMostEveryTwoSeconds) {
  set_sched_debug(true);
  ::testing::internal::CaptureStderr();
  while (clock_.now_ns() < T0 + 5'000'000'000) testing::retrace_pass();
  const std::string out = ::testing::internal::GetCapturedStderr();
  set_sched_debug(false);
  int dumps = 0;
  for (std::size_t at = out.find("sched: current="); at != std::string::npos;
       at = out.find("sched: current=", at + 1)) {
    ++dumps;
  }
  // A little over five seconds of fake time holds two dumps. One at the very start as well would
  // make three.
  EXPECT_EQ(dumps, 2) << out;
  // The boot thread's entry: priority 16, with null pointers printed as (nil), which is how
  // glibc's %p shows them.
  EXPECT_NE(out.find(" prio 16 state 2 ints 1 waitq (nil) entry (nil) arg (nil)\n"),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace qstl::os::test
