// The frame wait: tick release against retrace messages, holds, the
// kit's own wait while pacing is inactive, and the schedule hooks.
#include "qstl/runtime/frame.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "port/runtime/pacing_fakes.h"
#include "port/settings/settings_fixture.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/runtime/pacing.h"
#include "qstl/runtime/pacing_present.h"

namespace {

using qstl::testing_support::FakeClock;
using qstl::testing_support::FakeRuntime;

using qstl::frame::tick_released;

class FrameWaitTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::frame::reset_pacing_state();
    qstl::frame::set_host_clock(&clock_);
    qstl::os::init_message_queue(&queue_, slots_, 8);
  }
  void TearDown() override {
    qstl::frame::set_host_clock(nullptr);
    qstl::frame::reset_pacing_state();
    SettingsTest::TearDown();
  }
  void send(std::int32_t retrace) {
    ASSERT_TRUE(qstl::os::send_message(
        &queue_, reinterpret_cast<void*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(retrace))), 0));
  }

  FakeClock clock_;
  qstl::os::MessageQueue queue_{};
  void* slots_[8] = {};
};

TEST(TickRelease, AtOrAfterTheTargetAndNotBeforeAHold) {
  struct Case {
    std::int32_t message, target;
    bool hold;
    std::int32_t hold_target;
    bool released;
  };
  const Case cases[] = {
      {9, 10, false, 0, false},
      {10, 10, false, 0, true},
      {12, 10, false, 0, true},
      {INT32_MIN, INT32_MAX, false, 0, true},   // the count wrapped past the target
      {INT32_MAX, INT32_MIN, false, 0, false},  // still before a wrapped target
      {12, 10, true, 13, false},                // held
      {13, 10, true, 13, true},                 // the hold target itself runs
      {12, 10, true, 5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tick_released(c.message, c.target, c.hold, c.hold_target), c.released)
        << c.message << " vs " << c.target << " hold " << c.hold << "@" << c.hold_target;
  }
}

TEST_F(FrameWaitTest, InactivePacingLeavesTheWaitToTheKit) {
  std::int32_t target = 10;
  send(10);
  EXPECT_FALSE(qstl::frame::wait_for_tick(&queue_, &target, 1));
  EXPECT_EQ(target, 10);
  EXPECT_EQ(qstl::frame::next_tick_time(), 0) << "no valid target";
}

TEST_F(FrameWaitTest, InactivePacingTakesAMessagePeekedEarly) {
  std::int32_t target = 10;
  EXPECT_FALSE(qstl::frame::wait_for_tick(&queue_, &target, 2));  // records the queue
  send(11);
  EXPECT_TRUE(qstl::frame::tick_arrived());
  EXPECT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 2));
  EXPECT_EQ(target, 13);
}

TEST_F(FrameWaitTest, ActivePacingReleasesOnTheTargetRetrace) {
  std::int32_t target = 7;
  for (std::int32_t r : {5, 6, 7, 8}) send(r);
  qstl::frame::set_pacing_active(true);
  const std::int64_t before = clock_.now;
  EXPECT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 2));
  EXPECT_EQ(target, 9);
  EXPECT_EQ(clock_.now, before) << "messages were waiting: no sleep";
  EXPECT_NE(qstl::frame::next_tick_time(), 0);
  // The retrace left in the queue is before the new target.
  EXPECT_FALSE(qstl::frame::tick_arrived());
}

TEST_F(FrameWaitTest, HoldDropsQueuedRetracesAndHoldsTicks) {
  std::int32_t target = 0;
  send(0);
  qstl::frame::wait_for_tick(&queue_, &target, 1);  // records the queue
  send(1);
  send(2);
  qstl::frame::hold_until(4);
  qstl::frame::set_pacing_active(true);
  for (std::int32_t r : {2, 3, 4}) send(r);
  target = 2;
  EXPECT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
  EXPECT_EQ(target, 5) << "retraces 2 and 3 are held; 4 runs";
}

TEST_F(FrameWaitTest, FreeRunMeasuresTheFrameAndCarriesSoundSteps) {
  qstl::settings().video.frameRate.set("display");
  std::int32_t target = 0;
  const auto free_run_tick = [&](std::int64_t dt_ns, bool requested) {
    clock_.now += dt_ns;
    qstl::frame::set_pacing_active(true);
    qstl::frame::request_free_run(requested);
    send(target);  // only needed when the tick is not free run
    EXPECT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
  };
  free_run_tick(0, true);  // no earlier release: one retrace assumed
  EXPECT_FLOAT_EQ(qstl::frame::free_run_dt(), 0.016683333f);
  EXPECT_EQ(qstl::frame::free_run_steps(), 0) << "just under one step, carried";
  // 25 ms frames are 1.4985 steps of 59.94 Hz each.
  for (const int steps : {2, 1, 2}) {
    free_run_tick(25'000'000, true);
    EXPECT_FLOAT_EQ(qstl::frame::free_run_dt(), 0.025f);
    EXPECT_EQ(qstl::frame::free_run_steps(), steps);
  }
  free_run_tick(25'000'000, false);
  EXPECT_EQ(qstl::frame::free_run_dt(), 0.0f) << "not requested: paced by retraces";
  EXPECT_EQ(qstl::frame::free_run_steps(), 1);
  free_run_tick(500'000'000, true);
  EXPECT_FLOAT_EQ(qstl::frame::free_run_dt(), 0.05f) << "clamped";
  EXPECT_EQ(qstl::frame::free_run_steps(), 2) << "the carry was cleared by the paced tick";
}

TEST_F(FrameWaitTest, OriginalRateNeverFreeRuns) {
  qstl::settings().video.frameRate.set("original");
  std::int32_t target = 1;
  for (int i = 0; i < 2; ++i) {
    send(1 + i);
    qstl::frame::set_pacing_active(true);
    qstl::frame::request_free_run(true);
    ASSERT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
    EXPECT_EQ(qstl::frame::free_run_dt(), 0.0f);
  }
}

TEST_F(FrameWaitTest, InputDelayShiftsTheScheduleOnlyInAMatch) {
  // Outside an online match the adjustment is taken and ignored.
  qstl::frame::adjust_input_delay(3);
  std::int32_t target = 4;
  send(4);
  qstl::frame::set_pacing_active(true);
  ASSERT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
  EXPECT_EQ(target, 5);
}

TEST_F(FrameWaitTest, NextTickTimeFollowsTheHoldThenTheTarget) {
  EXPECT_EQ(qstl::frame::next_tick_time(), 0);
  qstl::frame::hold_until(40);
  // Before the retrace clock runs its times follow the real clock: compare
  // within a millisecond.
  EXPECT_NEAR(qstl::frame::next_tick_time(), qstl::os::retrace_time(40), 1e6);
  std::int32_t target = 40;
  send(40);
  qstl::frame::set_pacing_active(true);
  ASSERT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
  EXPECT_NEAR(qstl::frame::next_tick_time(), qstl::os::retrace_time(41), 1e6) << "the hold ended with its tick";
  EXPECT_EQ(qstl::frame::late_sample_ns(), qstl::frame::late_sample_us() * 1000);
}

}  // namespace

namespace {

class AudioStepTest : public FrameWaitTest {};

int gSoundSteps = 0;

}  // namespace

// The game's sound step keeps 59.94 Hz however fast frames come when they
// are not paced to ticks, and takes at most 3 steps a frame when they are
// slow; the same through the System's end of render, which hands the step
// to the presentation's audio step.
TEST_F(AudioStepTest, FreeRunFramesStepTheSoundAtTheTickRate) {
  const struct {
    const char* name;
    void (*step)();
  } entries[] = {
      {"the port's sound step", [] { qstl::frame::audio_step(); }},
      {"the end of render", [] { qstl::frame::audio_step(&qstl::frame::audio_step); }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.name);
    qstl::settings().video.frameRate.set("display");
    qstl::GameLoopBindings bindings;
    bindings.sound_system_exists = [] { return true; };
    bindings.run_sound_frame = [] { ++gSoundSteps; };
    qstl::set_game_loop_bindings(bindings);
    std::int32_t target = 0;
    const auto frame = [&](std::int64_t dt_ns) {
      clock_.now += dt_ns;
      qstl::frame::set_pacing_active(true);
      qstl::frame::request_free_run(true);
      send(target);
      EXPECT_TRUE(qstl::frame::wait_for_tick(&queue_, &target, 1));
      const int before = gSoundSteps;
      entry.step();
      return gSoundSteps - before;
    };
    frame(0);
    gSoundSteps = 0;
    for (int i = 0; i < 1440; ++i) frame(1'000'000'000 / 144);  // ten seconds at 144 Hz
    EXPECT_NEAR(gSoundSteps / 10.0, 59.94, 0.1);
    for (int i = 0; i < 40; ++i) {
      const int steps = frame(50'000'000);  // 20 Hz
      EXPECT_LE(steps, 3);
      EXPECT_GE(steps, 2);
    }
    // Paced ticks: one step each.
    qstl::frame::request_free_run(false);
    clock_.now += 16'683'333;
    qstl::frame::set_pacing_active(true);
    send(target);
    qstl::frame::wait_for_tick(&queue_, &target, 1);
    gSoundSteps = 0;
    entry.step();
    EXPECT_EQ(gSoundSteps, 1);
    bindings.sound_system_exists = [] { return false; };
    qstl::set_game_loop_bindings(bindings);
    entry.step();
    EXPECT_EQ(gSoundSteps, 1) << "nothing without the game's sound system";
    qstl::set_game_loop_bindings(qstl::GameLoopBindings{});
  }
}
