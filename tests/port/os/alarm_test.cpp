// Alarms on the fake clock: order of due alarms, periodic catch-up and
// alarms changed from their own handlers.
#include "qstl/os/alarm.h"

#include <gtest/gtest.h>

#include <map>

#include "os_test_support.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/retrace.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;

// 675,675 ticks: one retrace period, a convenient alarm period.
constexpr std::int64_t kPeriod = 675'675;

class AlarmTest : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    actions_ = &actions;
  }
  void TearDown() override {
    actions_ = nullptr;
    OsTest::TearDown();
  }

  // Lets the retrace thread notice due alarms, then dispatches them here.
  void deliver() {
    retrace_pass_on_host_thread();
    run_pending_interrupts();
  }

  static void handler(Alarm* alarm, Context* context) {
    EXPECT_EQ(context->bytes[0], 0);
    (*actions_)[alarm](alarm);
  }

  std::map<Alarm*, std::function<void(Alarm*)>> actions;
  static inline std::map<Alarm*, std::function<void(Alarm*)>>* actions_ = nullptr;
};

TEST_F(AlarmTest, AlarmsDueTogetherRunInTheOrderFirstSet) {
  Alarm early{}, first{}, second{};
  actions[&early] = [&](Alarm*) { note("early"); };
  actions[&first] = [&](Alarm*) { note("first"); };
  actions[&second] = [&](Alarm*) { note("second"); };
  set_alarm(&first, 1000, handler);
  set_alarm(&second, 1000, handler);
  set_alarm(&first, 1000, handler);  // set again: keeps its place
  set_alarm(&early, 500, handler);
  while (log_.size() < 3 && clock_.sleeps() < 10) deliver();
  EXPECT_EQ(log_, (Strings{"early", "first", "second"}));
  EXPECT_EQ(first.handler, nullptr) << "a one-shot alarm is disarmed when it fires";
}

TEST_F(AlarmTest, PeriodicAlarmThatFellBehindFiresOnceAndKeepsItsGrid) {
  Alarm alarm{};
  int fired = 0;
  actions[&alarm] = [&](Alarm*) { ++fired; };
  const std::int64_t start = vesper::os::ns_to_ticks(clock_.now_ns());
  set_periodic_alarm(&alarm, start, kPeriod, handler);
  EXPECT_EQ(alarm.fire_time, start);
  clock_.advance(3 * kRetracePeriodNs + kRetracePeriodNs / 2);  // 3.5 periods late
  const std::int64_t now = vesper::os::ns_to_ticks(clock_.now_ns());
  deliver();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(alarm.fire_time, start + 4 * kPeriod) << "the first grid point after now";
  EXPECT_GT(alarm.fire_time, now);
}

TEST_F(AlarmTest, PeriodicAlarmWithAPastStartBeginsOnTheGrid) {
  Alarm alarm{};
  actions[&alarm] = [](Alarm*) {};
  const std::int64_t now = vesper::os::ns_to_ticks(clock_.now_ns());
  set_periodic_alarm(&alarm, now - 2 * kPeriod - 10, kPeriod, handler);
  EXPECT_EQ(alarm.fire_time, now + kPeriod - 10);
  set_periodic_alarm(&alarm, now + 5, 0, handler);  // period 0: due at start
  EXPECT_EQ(alarm.fire_time, now + 5);
  cancel_alarm(&alarm);
  EXPECT_EQ(alarm.handler, nullptr);
}

TEST_F(AlarmTest, HandlersCanRearmOrCancelTheirOwnAlarm) {
  Alarm one_shot{}, periodic{};
  int one_shot_runs = 0, periodic_runs = 0;
  actions[&one_shot] = [&](Alarm* a) {
    if (++one_shot_runs == 1) set_alarm(a, kPeriod * 2, handler);  // stays armed
  };
  actions[&periodic] = [&](Alarm* a) {
    ++periodic_runs;
    cancel_alarm(a);
  };
  set_alarm(&one_shot, 100, handler);
  set_periodic_alarm(&periodic, vesper::os::ns_to_ticks(clock_.now_ns()) + 100, kPeriod, handler);
  for (int i = 0; i < 8; ++i) deliver();  // about eight periods
  EXPECT_EQ(one_shot_runs, 2);
  EXPECT_EQ(periodic_runs, 1);
}

TEST_F(AlarmTest, RetraceThreadWakesForTheAlarmBeforeTheRetrace) {
  Alarm alarm{};
  actions[&alarm] = [&](Alarm*) { note("alarm"); };
  const std::int64_t start = clock_.now_ns();
  set_alarm(&alarm, vesper::os::kTicksPerSecond / 200, handler);  // 5 ms
  deliver();
  // The wait ends at the alarm's time (cut to whole ns), not at the retrace.
  EXPECT_NEAR(static_cast<double>(clock_.now_ns() - start), 5e6, 50.0);
  EXPECT_EQ(testing::pending_retraces(), 0u);
  while (log_.empty() && clock_.sleeps() < 5) deliver();
  EXPECT_EQ(log_, (Strings{"alarm"}));
  EXPECT_LT(clock_.now_ns() - start, kRetracePeriodNs);
}

// A due alarm is the current thread's to deliver at its next safe point:
// the retrace thread then waits for its next retrace instead of ending every
// wait at once (which kept the scheduler lock from the current thread for
// ever). With nobody current, it runs the alarm itself without waiting.
TEST_F(AlarmTest, DueAlarmEndsTheRetraceWaitOnlyWhenNoThreadIsCurrent) {
  for (const bool current : {true, false}) {
    SCOPED_TRACE(current ? "a thread is current" : "nobody is current");
    testing::reset(&clock_);
    log_.clear();
    Alarm alarm{};
    actions[&alarm] = [&](Alarm*) { note("alarm"); };
    const std::int64_t start = clock_.now_ns();
    set_alarm(&alarm, vesper::os::kTicksPerSecond / 200, handler);  // 5 ms
    retrace_pass_on_host_thread();  // wakes at the alarm's time; it is due now
    const std::int64_t due = clock_.now_ns();
    ASSERT_LT(due - start, kRetracePeriodNs);
    EXPECT_EQ(log_, Strings{}) << "the boot thread is current: it delivers";
    if (!current) leave_for_host_work();
    retrace_pass_on_host_thread();
    if (current) {
      EXPECT_EQ(clock_.now_ns(), start + kRetracePeriodNs) << "the wait went on to the retrace";
      EXPECT_EQ(testing::pending_retraces(), 1u);
      EXPECT_EQ(log_, Strings{});
      run_pending_interrupts();
    } else {
      EXPECT_EQ(clock_.now_ns(), due) << "the alarm ran without a wait";
      return_from_host_work();
    }
    EXPECT_EQ(log_, (Strings{"alarm"}));
  }
}

// An alarm that comes due while the retrace thread itself runs the
// interrupts (here a slow retrace callback) is left to the thread it then
// hands the processor to; the next pass must still mark it pending at once
// instead of waiting for the following retrace.
TEST_F(AlarmTest, AlarmDueDuringTheRetraceThreadsDispatchIsPendingForTheNextThread) {
  static FakeHostClock* slow_clock;
  slow_clock = &clock_;
  constexpr std::int64_t kMs = 1'000'000;
  set_retrace_callback([](std::uint32_t) { slow_clock->advance(3 * kMs); });
  std::atomic<bool> woke{false}, release{false};
  EmuThread waiter;
  waiter.create(10, [&] {
    wait_for_retrace();
    woke.store(true);
    while (!release.load()) std::this_thread::yield();  // game code: no safe point
    run_pending_interrupts();
  });
  resume_thread(&waiter.thread);  // runs and waits for the retrace
  leave_for_host_work();

  Alarm alarm{};
  actions[&alarm] = [&](Alarm*) { note("alarm"); };
  const std::int64_t start = clock_.now_ns();
  set_alarm(&alarm, vesper::os::ns_to_ticks(kRetracePeriodNs + 2 * kMs), handler);
  retrace_pass_on_host_thread();  // the callback runs past the alarm's time
  while (!woke.load()) std::this_thread::yield();
  const std::int64_t after_dispatch = clock_.now_ns();
  EXPECT_EQ(after_dispatch, start + kRetracePeriodNs + 3 * kMs);
  EXPECT_TRUE(log_.empty());

  retrace_pass_on_host_thread();
  EXPECT_EQ(clock_.now_ns(), after_dispatch) << "the due alarm must end the wait";
  EXPECT_EQ(testing::pending_retraces(), 0u);
  release.store(true);
  return_from_host_work();  // after the waiter has run the alarm and ended
  EXPECT_EQ(log_, (Strings{"alarm"}));
}

}  // namespace
}  // namespace qstl::os::test
