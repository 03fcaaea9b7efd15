// Host loops on a fake clock: the precise-sleep deadline of the UI loops,
// presenting between ticks while the UI captures input, waiting while
// presenting, and a quit request outside an online match.
#include "qstl/runtime/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "port/runtime/pacing_fakes.h"
#include "port/settings/settings_fixture.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/runtime/display_timing.h"
#include "qstl/runtime/frame_stats.h"
#include "qstl/runtime/pacing.h"
#include "vesper/vesper.h"

namespace {

using qstl::testing_support::FakeClock;
using qstl::testing_support::FakeRuntime;

constexpr std::int64_t kMs = 1'000'000;

class HostLoopsTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::frame::reset_pacing_state();
    clock_.now = qstl::os::retrace_time(qstl::os::get_retrace_count());
    qstl::frame::set_host_clock(&clock_);
    qstl::frame::set_frame_runtime(&runtime_);
  }
  void TearDown() override {
    qstl::set_ui_captures_input_query(nullptr);
    qstl::frame::set_frame_runtime(nullptr);
    qstl::frame::set_host_clock(nullptr);
    qstl::frame::reset_pacing_state();
    SettingsTest::TearDown();
  }
  FakeClock clock_;
  FakeRuntime runtime_;
};

TEST_F(HostLoopsTest, UiLoopSleepsToThePreviousDeadlinePlusThePeriod) {
  const std::int64_t p = 16 * kMs;
  const std::int64_t start = clock_.now;
  std::int64_t deadline = qstl::frame::paced_loop_sleep(start - 3 * p, p);
  EXPECT_EQ(deadline, start) << "more than a period behind: restart at now";
  clock_.now += 5 * kMs;  // the loop's work
  deadline = qstl::frame::paced_loop_sleep(deadline, p);
  EXPECT_EQ(deadline, start + p);
  EXPECT_EQ(clock_.now, start + p);
  clock_.now += 20 * kMs;  // a slow frame, less than a period late
  deadline = qstl::frame::paced_loop_sleep(deadline, p);
  EXPECT_EQ(deadline, start + 2 * p) << "no sleep, the schedule is kept";
  EXPECT_EQ(clock_.now, start + p + 20 * kMs);
  const std::int64_t before = clock_.now;
  EXPECT_EQ(qstl::frame::paced_loop_sleep(deadline, 0), before);
  EXPECT_EQ(clock_.now, before + 250'000) << "unpaced loops sleep 250 us";
}

TEST_F(HostLoopsTest, UiFramesArePresentedBetweenTicksWhileADocumentCapturesInput) {
  qstl::settings().video.vsync.set(false);
  qstl::settings().video.frameRate.set("120");  // 120 Hz cap: room for UI frames
  qstl::set_ui_captures_input_query([] { return true; });

  qstl::os::MessageQueue queue{};
  void* slots[4] = {};
  qstl::os::init_message_queue(&queue, slots, 4);
  // The clock starts on a retrace and the target is the next one, both
  // from one reading of the count (a slow machine may see the count move
  // between two readings).
  const std::uint32_t count = qstl::os::get_retrace_count();
  clock_.now = qstl::os::retrace_time(count);
  const auto target_retrace = static_cast<std::int32_t>(count + 1);
  const std::int64_t tick_time = qstl::os::retrace_time(static_cast<std::uint32_t>(target_retrace));
  // The retrace of the target arrives when the clock reaches its time.
  bool sent = false;
  clock_.on_sleep = [&] {
    if (!sent && clock_.now >= tick_time) {
      sent = true;
      qstl::os::send_message(&queue, reinterpret_cast<void*>(static_cast<std::uintptr_t>(target_retrace)), 0);
    }
  };
  const int ui_before = qstl::frame::stats().totals().ui;
  std::int32_t target = target_retrace;
  qstl::frame::set_frame_open(true);
  qstl::frame::set_pacing_active(true);
  ASSERT_TRUE(qstl::frame::wait_for_tick(&queue, &target, 1));
  EXPECT_EQ(target, target_retrace + 1);
  EXPECT_GE(clock_.now, tick_time);
  // 8.33 ms UI frames in a 16.68 ms tick, none within half a period of it.
  const int ui_frames = qstl::frame::stats().totals().ui - ui_before;
  EXPECT_GE(ui_frames, 1);
  EXPECT_LE(ui_frames, 2);
  EXPECT_EQ(runtime_.presents, ui_frames);
  EXPECT_EQ(runtime_.held, ui_frames) << "a frame between ticks shows the last tick's picture";

  qstl::set_ui_captures_input_query(nullptr);
  qstl::frame::end_of_frame();
  EXPECT_STREQ(qstl::frame::pacing_mode(), "ui");
}

TEST_F(HostLoopsTest, NoFramesBetweenTicksWithoutRoomAboveTheTickRate) {
  qstl::settings().video.vsync.set(false);
  qstl::settings().video.frameRate.set("display");  // 60 Hz cap: no room
  qstl::set_ui_captures_input_query([] { return true; });
  qstl::os::MessageQueue queue{};
  void* slots[4] = {};
  qstl::os::init_message_queue(&queue, slots, 4);
  qstl::os::send_message(&queue, reinterpret_cast<void*>(std::uintptr_t{5}), 0);
  std::int32_t target = 5;
  qstl::frame::set_frame_open(true);
  qstl::frame::set_pacing_active(true);
  const std::int64_t before = clock_.now;
  ASSERT_TRUE(qstl::frame::wait_for_tick(&queue, &target, 1));
  EXPECT_EQ(runtime_.presents, 0);
  EXPECT_EQ(clock_.now, before);
}

TEST_F(HostLoopsTest, WaitingWhilePresentingKeepsTheWindowAlive) {
  struct Until {
    FakeClock* clock;
    std::int64_t at;
  } until{&clock_, clock_.now + 100 * kMs};
  qstl::frame::set_frame_open(true);
  EXPECT_TRUE(qstl::frame::wait_while_presenting(
      [](void* arg) {
        auto* u = static_cast<Until*>(arg);
        return u->clock->now >= u->at;
      },
      &until));
  // One UI frame every 16.67 ms (the UI period without a known display).
  EXPECT_GE(runtime_.presents, 5);
  EXPECT_LE(runtime_.presents, 6);
  EXPECT_EQ(runtime_.held, runtime_.presents) << "each shows the last picture again";
  for (const std::int64_t s : clock_.sleeps) EXPECT_LE(s, 500'000) << "polls in 500 us steps";
}

TEST_F(HostLoopsTest, StartMenuFramesPresentOnTheUiScheduleAndBeginTheNext) {
  // Without a known display the UI period is that of 60 Hz.
  const std::int64_t period = qstl::frame::timing().ui_sleep_period_ns;
  ASSERT_GT(period, 0);
  const int ui_before = qstl::frame::stats().totals().ui;
  qstl::frame::launcher_frame();  // no frame open yet: only begins one
  EXPECT_STREQ(qstl::frame::pacing_mode(), "launcher");
  EXPECT_TRUE(runtime_.ended.empty());
  EXPECT_EQ(runtime_.begun, 1);
  EXPECT_TRUE(qstl::frame::frame_open());
  const std::int64_t first = clock_.now;
  for (int i = 1; i <= 3; ++i) {
    clock_.now += 2 * kMs;  // the tick's work
    qstl::frame::launcher_frame();
    EXPECT_EQ(clock_.now, first + i * period) << "frame " << i;
  }
  EXPECT_EQ(runtime_.ended, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(runtime_.begun, 4);
  EXPECT_EQ(qstl::frame::stats().totals().ui - ui_before, 3);
  EXPECT_TRUE(qstl::frame::frame_open());
}

TEST_F(HostLoopsTest, ConditionAlreadyHoldingReturnsAtOnce) {
  EXPECT_TRUE(qstl::frame::wait_while_presenting([](void*) { return true; }, nullptr));
  EXPECT_TRUE(clock_.sleeps.empty());
}

using HostLoopsDeathTest = HostLoopsTest;

TEST_F(HostLoopsDeathTest, QuitOutsideAnOnlineMatchEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        runtime_.quit = true;
        qstl::frame::poll_events();
        std::fprintf(stderr, "still running\n");
        std::_Exit(7);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
