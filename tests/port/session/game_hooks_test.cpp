// The early-update record, the loading-pass depth and the disc wait outside
// a harness session.
#include "qstl/game_hooks.h"

#include <gtest/gtest.h>

#include "qstl/harness.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"
#include "session/run_state.h"

namespace {

int gRuns = 0;
bool gAnswer = false;
void* gSeen = nullptr;

bool runner(void* section) {
  ++gRuns;
  gSeen = section;
  return gAnswer;
}

class GameHooks : public testing::Test {
 protected:
  void SetUp() override {
    qstl::game_hooks::reset_for_test();
    qstl::frame::reset_pacing_state();
    gRuns = 0;
    gSeen = nullptr;
    qstl::game_hooks::set_early_update_runner(&runner);
  }
  void TearDown() override {
    qstl::game_hooks::reset_for_test();
    qstl::frame::reset_pacing_state();
  }
};

TEST_F(GameHooks, AnArmedSectionRunsOnceAndTheLoopSkipsItsUpdate) {
  int section = 0;
  qstl::frame::set_pacing_active(true);
  ASSERT_TRUE(qstl::frame::update_before_draw()) << "tick order \"update\" by default";
  gAnswer = true;
  qstl::game_hooks::arm_early_update(&section);
  qstl::game_hooks::run_early_update();
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(gSeen, &section);
  EXPECT_TRUE(qstl::game_hooks::ran_early());
  EXPECT_TRUE(qstl::game_hooks::take_ran_early());
  EXPECT_FALSE(qstl::game_hooks::take_ran_early()) << "consumed";
  qstl::game_hooks::run_early_update();
  EXPECT_EQ(gRuns, 1) << "the armed section was taken";

  // A section the game does not update early leaves the loop's update.
  gAnswer = false;
  qstl::game_hooks::arm_early_update(&section);
  EXPECT_FALSE(qstl::game_hooks::ran_early()) << "arming clears the flags";
  qstl::game_hooks::run_early_update();
  EXPECT_EQ(gRuns, 2);
  EXPECT_FALSE(qstl::game_hooks::take_ran_early());
}

TEST_F(GameHooks, WithoutGameFramesNothingRunsEarly) {
  int section = 0;
  gAnswer = true;
  qstl::game_hooks::arm_early_update(&section);
  qstl::game_hooks::run_early_update();
  EXPECT_EQ(gRuns, 0);
  EXPECT_FALSE(qstl::game_hooks::take_ran_early());
}

TEST_F(GameHooks, LoadingPassesNestAndTheDiscWaitReturnsOutsideASession) {
  const int depth = t2_net_nonsim_depth();
  qstl::game_hooks::section_nonsim_enter();
  qstl::game_hooks::section_nonsim_enter();
  EXPECT_EQ(t2_net_nonsim_depth(), depth + 2);
  EXPECT_FALSE(qstl::game_hooks::section_nonsim_leave_reads_pads()) << "no harness session";
  qstl::game_hooks::section_nonsim_leave();
  qstl::game_hooks::section_nonsim_leave();
  EXPECT_EQ(t2_net_nonsim_depth(), depth);
  // A request that never completes: outside a harness run the wait returns
  // at once.
  qstl::game_hooks::dvd_wait([](void*) { return false; }, nullptr, true);
}

// A clock whose every reading is one second after the last, and a sleep
// that returns at once: a long disc wait passes without waiting.
class SteppingClock final : public qstl::frame::HostClock {
 public:
  std::int64_t now_ns() override { return now_ += 1'000'000'000; }
  void sleep_until_ns(std::int64_t) override {}

 private:
  std::int64_t now_ = 0;
};

// From the start of an active run: before its session starts (the boot's
// first jobs) as well as inside it.
TEST_F(GameHooks, InAHarnessRunTheDiscWaitHoldsUntilTheJobIsDone) {
  qstl::harness::RunState& s = qstl::harness::run_state();
  qstl::harness::ensure_config();
  const bool active = s.harness_active;
  const bool running = s.session_running;
  s.harness_active = true;
  s.session_running = false;
  SteppingClock clock;
  qstl::frame::set_host_clock(&clock);
  static int polls = 0;
  polls = 0;
  testing::internal::CaptureStderr();
  qstl::game_hooks::dvd_wait([](void*) { return ++polls > 40; }, nullptr, true);
  s.session_running = true;
  qstl::game_hooks::dvd_wait([](void*) { return ++polls > 80; }, nullptr, true);
  const std::string err = testing::internal::GetCapturedStderr();
  qstl::frame::set_host_clock(nullptr);
  s.harness_active = active;
  s.session_running = running;
  EXPECT_EQ(polls, 81) << "each wait holds until its job is done";
  EXPECT_EQ(err, "qstl: net: DVD wait over 30 s (deadlock?)\n") << "once per run";

  polls = 0;
  qstl::game_hooks::dvd_wait([](void*) { return ++polls > 5; }, nullptr, false);
  EXPECT_EQ(polls, 0) << "only the game's main thread waits";
}

// The title's auto-start: only with a stage, from the 30th title frame,
// versus or (with a challenge stage) challenge in place of the title's
// choice, reported once.
TEST_F(GameHooks, TheTitleAutoStartFiresAfterThirtyFramesOnce) {
  qstl::harness::RunState& s = qstl::harness::run_state();
  qstl::harness::ensure_config();
  const bool active = s.harness_active;
  const qstl::harness::Config config = s.config;
  s.harness_active = true;
  const struct {
    int vs, ch, expected;
  } cases[] = {{-1, -1, -1}, {0, -1, 2}, {-1, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    qstl::game_hooks::reset_for_test();
    s.config.vs_stage = c.vs;
    s.config.ch_stage = c.ch;
    int fired = 0;
    for (int frame = 1; frame <= 40; ++frame) {
      if (qstl::game_hooks::title_autostart_poll()) {
        if (fired == 0) fired = frame;
        EXPECT_EQ(qstl::game_hooks::title_autostart_choice(-1), c.expected);
      }
    }
    EXPECT_EQ(fired, c.expected < 0 ? 0 : 30);
    EXPECT_EQ(qstl::game_hooks::title_autostart_choice(5), 5) << "reported once; later choices stay";
  }
  s.harness_active = active;
  s.config = config;
}

}  // namespace

namespace {

// Counter values above 2^40 at each rate: whole seconds plus a remainder
// that shows the fraction survives (an all-in-one multiply by 10^9 would
// overflow for the last three).
TEST(GameHooksClock, CounterSecondsStayExactAtEveryRate) {
  struct Case {
    std::uint64_t counts;
    std::uint64_t frequency;
    double seconds;
  };
  const Case cases[] = {
      {24'000'000ull * 50'000 + 12'000'000, 24'000'000, 50'000.5},
      {10'000'000ull * 200'000 + 2'500'000, 10'000'000, 200'000.25},
      {1'000'000'000ull * 1'100 + 125'000'000, 1'000'000'000, 1'100.125},
      {(1ull << 41) + 250'000'000, 1'000'000'000, 2'199.273255552},
      {3'000'000'000ull * 400 + 750'000'000, 3'000'000'000, 400.25},
      {3'000'000'000ull * 86'400 * 365 + 1'500'000'000, 3'000'000'000, 31'536'000.5},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.counts, 1ull << 40);
    EXPECT_NEAR(qstl::game_hooks::counter_seconds(c.counts, c.frequency), c.seconds, 1e-9)
        << c.counts << " at " << c.frequency;
  }
  EXPECT_EQ(qstl::game_hooks::counter_seconds(5, 0), 0.0);
  EXPECT_GT(qstl::game_hooks::now_seconds(), 0.0);
}

}  // namespace
