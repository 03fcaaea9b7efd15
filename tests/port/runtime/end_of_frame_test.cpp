// The end of frame on a fake clock and a fake graphics runtime: which ticked
// frames are presented or skipped, and the statistics they feed.
#include "qstl/runtime/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "port/runtime/pacing_fakes.h"
#include "port/settings/settings_fixture.h"
#include "qstl/harness.h"
#include "qstl/os/retrace.h"
#include "qstl/runtime/frame_stats.h"
#include "qstl/runtime/pacing.h"
#include "session/harness_testing.h"
#include "session/run_state.h"
#include "vesper/input/pad_types.h"
#include "vesper/vesper.h"

namespace {

using qstl::testing_support::FakeClock;
using qstl::testing_support::FakeRuntime;

constexpr std::int64_t kMs = 1'000'000;

class EndOfFrameTest : public qstl::testing_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    qstl::frame::reset_pacing_state();
    // The fake clock starts at the retrace clock's now, so that deadlines
    // taken from retrace times lie a retrace ahead.
    clock_.now = qstl::os::retrace_time(qstl::os::get_retrace_count());
    t0_ = clock_.now;
    qstl::frame::set_host_clock(&clock_);
    qstl::frame::set_frame_runtime(&runtime_);
  }
  void TearDown() override {
    qstl::frame::set_frame_runtime(nullptr);
    qstl::frame::set_host_clock(nullptr);
    qstl::frame::reset_pacing_state();
    SettingsTest::TearDown();
  }
  // One ticked frame ending at `at`; whether it was presented.
  bool frame_at(std::int64_t at) {
    clock_.now = at;
    qstl::frame::set_frame_open(true);
    qstl::frame::set_pacing_active(true);
    qstl::frame::end_of_frame();
    EXPECT_TRUE(qstl::frame::frame_open()) << "the next frame is begun";
    return !runtime_.ended.empty() && runtime_.ended.back();
  }

  FakeClock clock_;
  FakeRuntime runtime_;
  std::int64_t t0_ = 0;
};

TEST_F(EndOfFrameTest, FramesAheadOfThePresentDeadlineAreSkipped) {
  // No known refresh and vsync off: "display" caps presents at 60 Hz.
  qstl::settings().video.vsync.set(false);
  qstl::settings().video.frameRate.set("display");
  const std::int64_t p = qstl::period_ns(60.0);
  const std::int64_t t0 = t0_;
  EXPECT_TRUE(frame_at(t0));                      // deadline t0 + p
  EXPECT_TRUE(frame_at(t0 + p - 3 * kMs));        // 3 ms early: presented, deadline t0 + 2p
  EXPECT_FALSE(frame_at(t0 + p + 2 * kMs));       // 14.7 ms early: skipped
  EXPECT_TRUE(frame_at(t0 + 2 * p));
  EXPECT_EQ(runtime_.ended, (std::vector<bool>{true, true, false, true}));
  // The skipped frame is still drawn: a present between ticks shows it.
  EXPECT_EQ(runtime_.unseen, 0);
  EXPECT_STREQ(qstl::frame::pacing_mode(), "game");
  EXPECT_FALSE(qstl::frame::pacing_active()) << "cleared until the next section frame";
}

TEST_F(EndOfFrameTest, ChangedDisplayTimingRestartsThePresentDeadline) {
  qstl::settings().video.vsync.set(false);
  qstl::settings().video.frameRate.set("display");
  EXPECT_TRUE(frame_at(t0_));
  EXPECT_FALSE(frame_at(t0_ + 2 * kMs));
  qstl::settings().video.frameRate.set("100");
  EXPECT_TRUE(frame_at(t0_ + 3 * kMs)) << "the old 60 Hz deadline is dropped";
  EXPECT_FALSE(frame_at(t0_ + 5 * kMs)) << "paced at 100 Hz from here";
}

TEST_F(EndOfFrameTest, UncappedFramesWaitForPresentsInFlight) {
  qstl::settings().video.vsync.set(true);
  qstl::settings().video.frameRate.set("unlimited");  // no cap without a known refresh
  const int ticks_before = qstl::frame::stats().totals().ticks;
  runtime_.in_flight = 1;
  EXPECT_FALSE(frame_at(t0_)) << "the present would queue behind one in flight";
  EXPECT_GE(clock_.now, t0_ + 10 * kMs) << "waited until 2 ms before the next retrace";
  // Without a retrace thread the retrace times follow the host's real clock,
  // so the bound is the next retrace as seen after the wait: a loaded machine
  // may have moved on since the fixture was set up.
  EXPECT_LT(clock_.now, qstl::os::retrace_time(qstl::os::get_retrace_count() + 1));
  runtime_.in_flight = 0;
  EXPECT_TRUE(frame_at(clock_.now));
  EXPECT_EQ(qstl::frame::stats().totals().ticks, ticks_before + 2);
}

TEST_F(EndOfFrameTest, SkipNextHookEndsNothing) {
  qstl::frame::set_frame_open(true);
  qstl::frame::skip_next_hook();
  qstl::frame::end_of_frame();
  EXPECT_TRUE(runtime_.ended.empty());
  EXPECT_EQ(runtime_.begun, 0);
}

TEST_F(EndOfFrameTest, BeginNextFrameRetriesEveryFiveMilliseconds) {
  class Busy final : public qstl::frame::FrameRuntime {
   public:
    bool begin_frame() override { return ++tries == 3; }
    void end_frame(bool) override {}
    void end_unseen_frame() override {}
    bool hold_frame() override { return false; }
    bool can_present() override { return false; }
    int presents_in_flight() override { return 0; }
    const VesperEvent* update() override { return &none; }
    void pump_events() override {}
    void wait_events(std::int64_t) override {}
    int tries = 0;
    VesperEvent none{};
  } busy;
  qstl::frame::set_frame_runtime(&busy);
  const std::int64_t start = clock_.now;
  qstl::frame::begin_next_frame();
  EXPECT_EQ(busy.tries, 3);
  EXPECT_EQ(clock_.now - start, 10 * kMs);
  EXPECT_TRUE(qstl::frame::frame_open());
}

}  // namespace

namespace {

// A harness run ends at the frame end once its end condition holds, with
// the run's exit status: a flags-only run after its pad reads, a verify
// run that found a mismatch with 3.
TEST_F(EndOfFrameTest, HarnessRunEndsAtTheFrameEndWithItsStatus) {
  qstl::harness::testing::reset();
  qstl::harness::Config c;
  c.exit_after_given = true;
  c.exit_after = 2;
  testing::internal::CaptureStderr();
  qstl::harness::apply_config(c);
  testing::internal::GetCapturedStderr();
  PadStatus pads[4] = {};
  qstl::harness::tick_input_hook(pads);
  EXPECT_TRUE(frame_at(t0_)) << "one pad read: the run goes on";
  qstl::harness::tick_input_hook(pads);
  EXPECT_EXIT(frame_at(t0_ + 20 * kMs), testing::ExitedWithCode(0), "");
  qstl::harness::run_state().verify_mismatch = true;
  EXPECT_EXIT(frame_at(t0_ + 20 * kMs), testing::ExitedWithCode(3), "");
  qstl::harness::testing::reset();
}

}  // namespace
