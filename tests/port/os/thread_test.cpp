// The emulated scheduler and the console's thread operations.
#include "qstl/os/thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "os_test_support.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/os.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;
using SchedulerTest = OsTest;

// Drives the emulated scheduler from the boot thread, which runs at priority 16, and reads the
// resulting order of events from log_. A lower number outranks a higher one: a thread at 10 runs
// inside the resume_thread call, one at 16 waits for the boot thread to yield, and one at 20 waits
// until it sleeps, which the tests bring about with join_thread. Tests of calls made off the
// scheduler go through on_host_thread instead.
TEST_F(SchedulerTest, CreatedThreadRunsOnlyOnceResumedAndPreemptsWhenHigher) {
  EmuThread child;
  child.create(10, [&] { note("child"); });
  EXPECT_EQ(child.thread.state, kThreadStateCreated);
  EXPECT_EQ(child.thread.suspend_count, 1);
  EXPECT_EQ(child.thread.stack_end, static_cast<char*>(child.thread.stack_base) - 16);

  // Priority 10 outranks the boot thread, but the suspend count of 1 from creation keeps the child
  // from being picked, whether the processor is yielded or polled.
  yield_thread();
  poll_yield();
  EXPECT_TRUE(log_.empty());
  EXPECT_TRUE(is_thread_suspended(&child.thread));

  note("before");
  EXPECT_EQ(resume_thread(&child.thread), 1);  // switches inside the call
  note("after");
  EXPECT_EQ(log_, (Strings{"before", "child", "after"}));
  EXPECT_TRUE(is_thread_terminated(&child.thread));
  EXPECT_EQ(child.thread.state, kThreadStateEnded);
}

TEST_F(SchedulerTest, EqualPriorityThreadsRunInCreationOrder) {
  EmuThread a, b;
  a.create(16, [&] { note("A"); });
  b.create(16, [&] { note("B"); });
  // Resumed in reverse, so that "A" before "B" can only come from the order of creation.
  resume_thread(&b.thread);
  resume_thread(&a.thread);
  EXPECT_TRUE(log_.empty()) << "equal priority never preempts";
  yield_thread();  // the boot thread queues behind both
  EXPECT_EQ(log_, (Strings{"A", "B"}));
}

TEST_F(SchedulerTest, LowerPriorityRunsOnlyWhenOutrankingOrWhenBootBlocks) {
  EmuThread low, later;
  low.create(20, [&] { note("low"); });
  resume_thread(&low.thread);
  yield_thread();
  EXPECT_TRUE(log_.empty());
  // The new priority takes effect inside the call: 8 outranks 16, so the thread has run to its end
  // before the next line.
  EXPECT_EQ(set_thread_priority(&low.thread, 8), 1);  // now outranks the boot thread
  EXPECT_EQ(log_, (Strings{"low"}));
  EXPECT_EQ(low.thread.base_priority, 8);
  EXPECT_EQ(get_thread_priority(&low.thread), 8);

  later.create(20, [&] { note("later"); });
  resume_thread(&later.thread);
  EXPECT_EQ(log_.size(), 1u);
  join_thread(&later.thread, nullptr);  // the boot thread sleeps, so it runs
  EXPECT_EQ(log_, (Strings{"low", "later"}));
}

TEST_F(SchedulerTest, SuspendAndResumeReturnPreviousCounts) {
  EmuThread t;
  t.create(20, [] {});
  // The count goes 1, 2, 1, 0 and stays at 0, while each call returns the value from before it. At
  // priority 20 the thread never gets to run here, so its record is still live for the last
  // resume.
  EXPECT_EQ(suspend_thread(&t.thread), 1);
  EXPECT_EQ(resume_thread(&t.thread), 2);
  EXPECT_EQ(resume_thread(&t.thread), 1);
  EXPECT_FALSE(is_thread_suspended(&t.thread));
  EXPECT_EQ(resume_thread(&t.thread), 0);  // never below 0
  EXPECT_EQ(t.thread.suspend_count, 0);
}

TEST_F(SchedulerTest, SuspendingItselfHandsOverUntilResumed) {
  EmuThread t;
  t.create(10, [&] {
    note("first");
    // The call gives up the processor before it returns. Its result, the earlier count of 0, is
    // only seen and checked after the boot thread's second resume.
    EXPECT_EQ(suspend_thread(&t.thread), 0);
    note("resumed");
  });
  resume_thread(&t.thread);
  EXPECT_EQ(log_, (Strings{"first"}));
  EXPECT_TRUE(is_thread_suspended(&t.thread));
  EXPECT_EQ(resume_thread(&t.thread), 1);
  EXPECT_EQ(log_, (Strings{"first", "resumed"}));
}

TEST_F(SchedulerTest, WakeupWakesEverySleeperInSleepingOrder) {
  ThreadQueue queue;
  init_thread_queue(&queue);
  wakeup_thread(&queue);  // nobody asleep: leaves no trace
  EmuThread a, b;
  a.create(10, [&] {
    note("a sleeps");
    sleep_thread(&queue);
    note("a woke");
  });
  b.create(10, [&] {
    note("b sleeps");
    sleep_thread(&queue);
    note("b woke");
  });
  // Both threads outrank the boot thread, so each resume returns once that thread is asleep on the
  // queue. This fixes the sleeping order as a, then b.
  resume_thread(&a.thread);
  resume_thread(&b.thread);
  EXPECT_EQ(log_, (Strings{"a sleeps", "b sleeps"})) << "the earlier wake-up must not count";
  EXPECT_EQ(queue.head, nullptr) << "the queue head itself is never touched";
  // One call wakes both sleepers, and as both outrank the boot thread, their last notes are in the
  // log when it returns.
  wakeup_thread(&queue);
  EXPECT_EQ(log_, (Strings{"a sleeps", "b sleeps", "a woke", "b woke"}));
}

TEST_F(SchedulerTest, DisabledSchedulerKeepsTheProcessorUntilEnabled) {
  EmuThread high;
  high.create(10, [&] { note("high"); });
  // Disabling and enabling return the previous count, here 0 and then 1. While the count is above
  // 0, a thread that becomes ready does not take the processor, even at a higher priority.
  EXPECT_EQ(disable_scheduler(), 0);
  resume_thread(&high.thread);  // no preemption
  leave_for_host_work();        // keeps the processor
  return_from_host_work();
  poll_yield();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(enable_scheduler(), 1);  // from 1: the preemption check runs
  EXPECT_EQ(log_, (Strings{"high"}));
}

TEST_F(SchedulerTest, DisabledSchedulerStillSwitchesOnSleepAndYield) {
  EmuThread equal, low;
  equal.create(16, [&] { note("equal"); });
  low.create(20, [&] { note("low"); });
  disable_scheduler();
  resume_thread(&equal.thread);
  resume_thread(&low.thread);
  // Disabling stops preemption, not a handover the running thread asks for. The yield reaches the
  // thread at 16 but not the one at 20, which still ranks below the boot thread.
  yield_thread();
  EXPECT_EQ(log_, (Strings{"equal"}));
  join_thread(&low.thread, nullptr);  // sleeps on the join queue
  EXPECT_EQ(log_, (Strings{"equal", "low"}));
  enable_scheduler();
}

TEST_F(SchedulerTest, CancelledSleeperLeavesItsQueueAndJoinReturnsAtOnce) {
  ThreadQueue queue;
  init_thread_queue(&queue);
  EmuThread sleeper;
  sleeper.create(10, [&] {
    note("sleeps");
    sleep_thread(&queue);
    note("must not wake");
  });
  resume_thread(&sleeper.thread);
  cancel_thread(&sleeper.thread);
  EXPECT_TRUE(is_thread_terminated(&sleeper.thread));
  EXPECT_EQ(sleeper.thread.state, kThreadStateEnded);
  // Starts as a non-null value, so the null check below proves that join_thread wrote to it.
  void* value = reinterpret_cast<void*>(1);
  EXPECT_EQ(join_thread(&sleeper.thread, &value), 1);
  EXPECT_EQ(value, nullptr) << "cancel leaves the exit value as it was";
  // The cancelled thread has left the queue, so this finds nobody to wake. The yield after it
  // gives a wrongly readied thread the chance to show itself.
  wakeup_thread(&queue);
  yield_thread();
  EXPECT_EQ(log_, (Strings{"sleeps"}));
}

TEST_F(SchedulerTest, JoinReturnsTheExitValue) {
  struct Unwound {
    std::vector<std::string>* log;
    ~Unwound() { log->push_back("unwound"); }
  };
  EmuThread returns, exits;
  returns.create_returning(20, [] { return reinterpret_cast<void*>(0x42); });
  exits.create(20, [&] {
    // Its destructor would add "unwound" to the log if exit_thread threw or otherwise unwound the
    // stack; the empty log further down rules that out.
    Unwound guard{&log_};
    exit_thread(reinterpret_cast<void*>(0x7));
    note("after exit");
  });
  resume_thread(&returns.thread);
  resume_thread(&exits.thread);
  void* value = nullptr;
  EXPECT_EQ(join_thread(&returns.thread, &value), 1);
  EXPECT_EQ(value, reinterpret_cast<void*>(0x42));
  EXPECT_EQ(join_thread(&exits.thread, &value), 1);
  EXPECT_EQ(value, reinterpret_cast<void*>(0x7));
  EXPECT_TRUE(log_.empty()) << "exit neither returns nor unwinds the thread's stack";

  // With no thread to wait for, the join returns 1 at once and hands out whatever exit_value
  // holds, although the record does not count as terminated.
  Thread never{};  // a record that never had a thread
  never.exit_value = reinterpret_cast<void*>(0x99);
  EXPECT_EQ(join_thread(&never, &value), 1);
  EXPECT_EQ(value, reinterpret_cast<void*>(0x99));
  EXPECT_FALSE(is_thread_terminated(&never));
}

TEST_F(SchedulerTest, ReusedRecordGetsAFreshThread) {
  EmuThread t;
  t.create(10, [&] { note("first"); });
  resume_thread(&t.thread);
  // The first thread has ended by now, as it outranked the boot thread. Creating on the same
  // record must clear the terminated state, or the second resume would have nothing to start.
  t.create(10, [&] { note("second"); });
  EXPECT_FALSE(is_thread_terminated(&t.thread));
  resume_thread(&t.thread);
  EXPECT_EQ(log_, (Strings{"first", "second"}));
}

TEST_F(SchedulerTest, HostWorkLetsOthersRunAndReturnWaitsForTheProcessor) {
  Thread* boot = get_current_thread();
  std::promise<void> ran;
  EmuThread other;
  other.create(16, [&] {
    note("other");
    ran.set_value();
  });
  resume_thread(&other.thread);
  // Gives up the processor without sleeping on a queue, so the equal-priority thread can start
  // while this host thread blocks on the future.
  leave_for_host_work();
  // Blocking host work: the other thread runs meanwhile on its own.
  ASSERT_EQ(ran.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  // Blocks until the boot thread holds the processor again. The log and the current thread are
  // only checked after it.
  return_from_host_work();
  EXPECT_EQ(log_, (Strings{"other"}));
  Thread* seen = nullptr;
  on_host_thread([&] { seen = get_current_thread(); });
  EXPECT_EQ(seen, boot) << "the boot thread is current again";
}

TEST_F(SchedulerTest, ReturningThreadPreemptsAtTheCurrentThreadsNextSafePoint) {
  // Atomic because the boot thread polls it during host work, while the low thread is running and
  // sets it.
  std::atomic<bool> spinning{false};
  bool stop = false;
  EmuThread low;
  low.create(20, [&] {
    spinning.store(true);
    while (!stop) run_pending_interrupts();  // the safe point of a busy loop
    note("low done");
  });
  resume_thread(&low.thread);
  leave_for_host_work();  // the low thread becomes current
  while (!spinning.load()) std::this_thread::yield();
  return_from_host_work();  // asks the current thread to check at its safe point
  note("boot back");
  // The boot thread holds the processor here, so the low thread sees the flag only once the join
  // lets it run again. That puts "low done" after "boot back".
  stop = true;
  join_thread(&low.thread, nullptr);
  EXPECT_EQ(log_, (Strings{"boot back", "low done"}));
}

TEST_F(SchedulerTest, CurrentThreadSeenFromAHostThreadIsTheLastScheduled) {
  Thread* boot = get_current_thread();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->priority, 16);
  EXPECT_EQ(boot->state, kThreadStateBoot);
  Thread* seen = nullptr;
  on_host_thread([&] { seen = get_current_thread(); });
  EXPECT_EQ(seen, boot);

  EmuThread t;
  // The query comes from a plain host thread while t holds the processor, so the answer must be t
  // rather than the boot thread.
  t.create(10, [&] { on_host_thread([&] { seen = get_current_thread(); }); });
  resume_thread(&t.thread);
  EXPECT_EQ(seen, &t.thread);
}

TEST_F(SchedulerTest, SleepAndExitOffAnEmulatedThreadDoNothing) {
  ThreadQueue queue;
  init_thread_queue(&queue);
  ::testing::internal::CaptureStderr();
  // A plain host thread has nothing to put to sleep or to end, so both calls come back. Only
  // sleep_thread reports it: the expected text is that single line.
  on_host_thread([&] {
    sleep_thread(&queue);
    exit_thread(nullptr);  // returns
    EXPECT_EQ(disable_interrupts(), 0);
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: OSSleepThread from a non-game thread\n");
}

TEST_F(SchedulerTest, AfterShutdownNoThreadBecomesCurrentAndRaisesAreDropped) {
  EmuThread t;
  t.create(20, [&] { note("must not run"); });
  resume_thread(&t.thread);
  // Static so that the handlers can count without a capture. It is set to 0 separately because a
  // static keeps its value when the test is repeated in one process.
  static int handled = 0;
  handled = 0;
  raise_host_interrupt([](void*) { ++handled; }, nullptr);  // queued, then discarded
  shutdown();
  raise_host_interrupt([](void*) { ++handled; }, nullptr);  // dropped
  run_pending_interrupts();
  EXPECT_EQ(handled, 0);
  EXPECT_FALSE(retrace_pass_on_host_thread()) << "the retrace thread ends";
  // The thread at 20 has been ready since its resume and would normally run now. After shutdown it
  // must stay unrun, even with the clock moved on by a second.
  leave_for_host_work();  // hands the processor to nobody
  clock_.advance(1'000'000'000);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(is_thread_terminated(&t.thread));
}

}  // namespace
}  // namespace qstl::os::test
