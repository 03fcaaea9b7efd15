// The work items' contact tracker over the game system's tick counter:
// begun, lapsed once after more than 30 silent ticks, resumed, stopped,
// and the counter's wrap.
#include <gtest/gtest.h>

#include "Game/WorkContactTracker.h"
#include "plugProjectArvellU/WorldFixture.h"

namespace {

using Game::WorkContactTracker;

class WorkContactTrackerTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    makeGameSystem();
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) Game::gameSystem->startFrame();
  }
  // Runs `update` over n ticks and counts its answers of 2.
  int lapsesOver(WorkContactTracker& tracker, int n) {
    int lapses = 0;
    for (int i = 0; i < n; ++i) {
      tick();
      lapses += tracker.update() == WorkContactTracker::kLapsed;
    }
    return lapses;
  }
};

TEST_F(WorkContactTrackerTest, TouchesEveryTickKeepItWorkingAndOnlyTheFirstAnswersBegun) {
  WorkContactTracker tracker;
  tick(5);
  EXPECT_EQ(tracker.touch(), WorkContactTracker::kBegun);
  for (int i = 0; i < 100; ++i) {
    tick();
    EXPECT_EQ(tracker.update(), WorkContactTracker::kNone) << i;
    EXPECT_EQ(tracker.touch(), WorkContactTracker::kNone) << i;
  }
}

TEST_F(WorkContactTrackerTest, ThirtySilentTicksAreToleratedTheThirtyFirstLapsesOnceAndATouchResumes) {
  WorkContactTracker tracker;
  tick(7);
  ASSERT_EQ(tracker.touch(), WorkContactTracker::kBegun);
  EXPECT_EQ(lapsesOver(tracker, 30), 0) << "30 ticks of silence";
  tick();
  EXPECT_EQ(tracker.update(), WorkContactTracker::kLapsed) << "the 31st";
  EXPECT_EQ(lapsesOver(tracker, 200), 0) << "told once";
  EXPECT_EQ(tracker.touch(), WorkContactTracker::kResumed);
  // A silence of 30 or fewer ticks: the next touch has nothing to say.
  EXPECT_EQ(lapsesOver(tracker, 30), 0);
  EXPECT_EQ(tracker.touch(), WorkContactTracker::kNone);
  EXPECT_EQ(lapsesOver(tracker, 31), 1) << "a new silence lapses again";
}

TEST_F(WorkContactTrackerTest, UpdateBeforeAnyTouchNeverLapsesAndAStoppedTrackerStaysSilent) {
  WorkContactTracker fresh;
  EXPECT_EQ(lapsesOver(fresh, 500), 0);

  WorkContactTracker stopped;
  stopped.stop();
  EXPECT_EQ(stopped.touch(), WorkContactTracker::kBegun) << "touch does not ask the stopped bit";
  EXPECT_EQ(lapsesOver(stopped, 500), 0);

  WorkContactTracker lapsed;
  lapsed.touch();
  EXPECT_EQ(lapsesOver(lapsed, 40), 1);
  lapsed.stop();
  EXPECT_EQ(lapsed.touch(), WorkContactTracker::kResumed) << "a stopped tracker still answers 3";
  EXPECT_EQ(lapsesOver(lapsed, 500), 0);
}

TEST_F(WorkContactTrackerTest, AcrossTheTickCounterWrapTheDifferenceIsTakenUpBy1073741824) {
  WorkContactTracker tracker;
  Game::gameSystem->mFrameCounter = Game::GameSystem::kFrameCounterMax - 10;
  ASSERT_EQ(tracker.touch(), WorkContactTracker::kBegun);
  // Ten ticks up to the top, the wrap to 0, then on: a difference across
  // the wrap is taken up by 1073741824, so the silence counts one tick
  // less there and the 32nd tick lapses.
  EXPECT_EQ(lapsesOver(tracker, 31), 0);
  ASSERT_LT(Game::gameSystem->mFrameCounter, 100) << "the counter wrapped";
  tick();
  EXPECT_EQ(tracker.update(), WorkContactTracker::kLapsed);
}

}  // namespace
