// The work scene: the tuffs' own searches carry the number pellet home and
// attack the enemy, and 1200 ticks give the same digests and draw counts
// in this process after the world's globals are put back, in other
// processes and with the tuff code built without optimisation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Onyon.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectArvellU/determinism/WorkScene.h"
#include "support/process.h"
#include "support/scene_run.h"

namespace {

class WorkDigestTest : public world_test::WorldTest {};

TEST_F(WorkDigestTest, TheTuffsCarryThePelletHomeAndAttackTheEnemyOnTheirOwn) {
  work_scene::Scene scene;
  std::set<int> actions;
  int deliveredAt = -1;
  for (int t = 0; t < 1200; ++t) {
    scene.tick();
    for (int i = 0; i < scene.mTuffs->mMax; ++i) {
      if (scene.mTuffs->isLive(i)) actions.insert(scene.mTuffs->mArray[i].getCurrActionID());
    }
    if (deliveredAt < 0 && scene.delivered()) deliveredAt = t + 1;
  }
  EXPECT_EQ(actions.count(4), 1u) << "carrying";
  EXPECT_EQ(actions.count(5), 1u) << "attacking";
  EXPECT_GT(deliveredAt, 0) << "the pellet reached the nest";
  EXPECT_EQ(scene.mRed->mSeedsPending, 2) << "a number pellet of the nest's own colour";
  EXPECT_EQ(scene.mRed->getAnimationId(), 3) << "taking it in";
  EXPECT_LT(scene.enemyLife(), 60.0f) << "the enemy was hit";
}

TEST_F(WorkDigestTest, TwelveHundredTicksRepeatInThisProcessInOthersAndWithoutOptimisation) {
  // Each run starts from the world's globals as a new process has them
  // (the cell pass's switches and the collision partner are left by the
  // tests before).
  Game::reset_world_globals();
  std::vector<std::uint64_t> firstDraws;
  const std::vector<std::uint64_t> first = work_scene::run(1200, &firstDraws);
  Game::reset_world_globals();
  std::vector<std::uint64_t> secondDraws;
  const std::vector<std::uint64_t> second = work_scene::run(1200, &secondDraws);
  ASSERT_EQ(first.size(), 1200u);
  for (std::size_t t = 0; t < first.size(); ++t) {
    ASSERT_EQ(first[t], second[t]) << "tick " << t + 1;
    ASSERT_EQ(firstDraws[t], secondDraws[t]) << "tick " << t + 1;
  }
  const std::string want = test_support::digestLine(first, &firstDraws);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want, "3f9565f6cc63dc51 2100b6b439395fa3 73e735e3c1a44e1c\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_WORK_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
