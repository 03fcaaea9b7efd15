// The early-update record, the loading-pass depth and the disc wait outside
// a harness session.
#include "qstl/game_hooks.h"

#include <gtest/gtest.h>

#include "qstl/harness.h"
#include "qstl/runtime/frame.h"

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
  // A request that never completes: outside a harness session the wait
  // returns at once.
  qstl::game_hooks::dvd_wait([](void*) { return false; }, nullptr, true);
}

}  // namespace
