// Recursive mutexes and conditions between emulated threads.
#include <gtest/gtest.h>

#include "os_test_support.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/sync.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;
using MutexTest = OsTest;

TEST_F(MutexTest, OwnerLockingTwiceNeedsTwoUnlocksBeforeAnotherThreadGetsIt) {
  Mutex mutex;
  init_mutex(&mutex);
  lock_mutex(&mutex);
  EXPECT_TRUE(try_lock_mutex(&mutex));
  EXPECT_EQ(mutex.count, 2);
  EmuThread other;
  other.create(10, [&] {
    EXPECT_FALSE(try_lock_mutex(&mutex));
    unlock_mutex(&mutex);  // not the owner: no effect
    note("waits");
    lock_mutex(&mutex);
    note("got it");
    unlock_mutex(&mutex);
  });
  resume_thread(&other.thread);
  EXPECT_EQ(log_, (Strings{"waits"}));
  EXPECT_EQ(mutex.count, 2);
  unlock_mutex(&mutex);
  EXPECT_EQ(log_, (Strings{"waits"}));
  unlock_mutex(&mutex);  // free now: the waiter preempts
  EXPECT_EQ(log_, (Strings{"waits", "got it"}));
  EXPECT_EQ(mutex.owner, nullptr);
  EXPECT_EQ(mutex.count, 0);
}

TEST_F(MutexTest, ConditionWaitFreesTheMutexAndRestoresItsCount) {
  Mutex mutex;
  Cond cond;
  init_mutex(&mutex);
  init_cond(&cond);
  bool ready = false;
  EmuThread consumer;
  consumer.create(10, [&] {
    lock_mutex(&mutex);
    lock_mutex(&mutex);
    while (!ready) wait_cond(&cond, &mutex);
    note("count " + std::to_string(mutex.count));
    unlock_mutex(&mutex);
    unlock_mutex(&mutex);
  });
  resume_thread(&consumer.thread);  // it waits on the condition
  EXPECT_EQ(mutex.owner, nullptr);
  lock_mutex(&mutex);
  ready = true;
  signal_cond(&cond);  // woken, but the mutex is still ours
  EXPECT_TRUE(log_.empty());
  unlock_mutex(&mutex);
  EXPECT_EQ(log_, (Strings{"count 2"}));
}

TEST_F(MutexTest, ConditionWaitWithoutTheMutexReturnsAtOnce) {
  Mutex mutex;
  Cond cond;
  init_mutex(&mutex);
  init_cond(&cond);
  wait_cond(&cond, &mutex);  // would hang if it slept
  EXPECT_EQ(mutex.owner, nullptr);
  on_host_thread([&] {
    lock_mutex(&mutex);  // off an emulated thread: nothing to own
    EXPECT_FALSE(try_lock_mutex(&mutex));
  });
  EXPECT_EQ(mutex.owner, nullptr);
}

// Handler argument: notes the mutex's state at the moment the handler runs.
struct MutexSeen {
  std::vector<std::string>* log;
  const Mutex* mutex;
};

void note_mutex_state(void* argument) {
  const auto* seen = static_cast<MutexSeen*>(argument);
  seen->log->push_back(seen->mutex->owner == nullptr
                           ? "irq: free"
                           : "irq: held " + std::to_string(seen->mutex->count));
}

TEST_F(MutexTest, PendingInterruptsRunBeforeTakingAndAfterFreeingOnlyOnTheOwnersThread) {
  Mutex mutex;
  init_mutex(&mutex);
  MutexSeen seen{&log_, &mutex};
  const auto raise = [&] { on_host_thread([&] { raise_host_interrupt(note_mutex_state, &seen); }); };
  raise();
  on_host_thread([&] {
    lock_mutex(&mutex);  // off an emulated thread: neither a lock nor a safe point
    unlock_mutex(&mutex);
  });
  EXPECT_TRUE(log_.empty());
  lock_mutex(&mutex);  // the handler sees the mutex before it is taken
  EXPECT_EQ(log_, (Strings{"irq: free"}));
  raise();
  lock_mutex(&mutex);
  EXPECT_EQ(log_, (Strings{"irq: free", "irq: held 1"}));
  raise();
  unlock_mutex(&mutex);  // count 2 -> 1: still held when the handler runs
  raise();
  unlock_mutex(&mutex);  // freed first, then the handler
  EXPECT_EQ(log_, (Strings{"irq: free", "irq: held 1", "irq: held 1", "irq: free"}));
  raise();
  unlock_mutex(&mutex);  // not the owner any more: no safe point either
  EXPECT_EQ(log_.size(), 4u);
  run_pending_interrupts();
  EXPECT_EQ(log_.back(), "irq: free");
}

}  // namespace
}  // namespace qstl::os::test
