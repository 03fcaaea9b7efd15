// The tuff scene gives the same digest every tick in one process after
// the world's globals are put back, in other processes and with the tuff
// code built without optimisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectArvellU/determinism/TuffScene.h"
#include "support/process.h"
#include "support/scene_run.h"

namespace {

class TuffDigestTest : public world_test::WorldTest {};

TEST_F(TuffDigestTest, SixHundredTicksRepeatInThisProcessInOthersAndWithoutOptimisation) {
  ASSERT_FLOAT_EQ(sys->mDeltaTime, 1.0f / 60.0f) << "the scene's processes run without a System";
  const std::vector<std::uint64_t> first = tuff_scene::run(600);
  Game::reset_world_globals();
  const std::vector<std::uint64_t> second = tuff_scene::run(600);
  ASSERT_EQ(first.size(), 600u);
  for (std::size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "tick " << t + 1;
  const std::string want = test_support::digestLine(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want, "12f6a574feed3ca2 efe75fcca7a84a60\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_TUFF_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

// The scene moves: tuffs walk, change their walking motions and draw
// footsteps, so the digests above compare a world that does something.
TEST_F(TuffDigestTest, TheSceneWalksAndDraws) {
  tuff_scene::Scene scene;
  Vector3f start = scene.mTuffs->mArray[0].mPosition;
  std::uint64_t draws = 0;
  for (int t = 0; t < 300; ++t) {
    scene.tick();
    draws += scene.mDraws;
  }
  EXPECT_GT(length(scene.mTuffs->mArray[0].mPosition - start), 50.0f);
  EXPECT_GT(draws, 0u);
  EXPECT_EQ(scene.mTuffs->getChildCount(), 20);
}

}  // namespace
