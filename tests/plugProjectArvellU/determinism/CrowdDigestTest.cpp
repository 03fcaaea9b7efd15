// The crowd scene gives the same digest every tick in one process after
// the world's globals are put back, in other processes and without
// optimisation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectArvellU/determinism/CrowdScene.h"
#include "support/process.h"
#include "support/scene_run.h"

namespace {

using world_test::WorldTest;

class CrowdDigestTest : public WorldTest {};

TEST_F(CrowdDigestTest, SixHundredTicksRepeatInThisProcessInOthersAndWithoutOptimisation) {
  const std::vector<std::uint64_t> first = crowd_scene::run(600);
  Game::reset_world_globals();
  const std::vector<std::uint64_t> second = crowd_scene::run(600);
  ASSERT_EQ(first.size(), 600u);
  for (std::size_t t = 0; t < first.size(); ++t) ASSERT_EQ(first[t], second[t]) << "tick " << t + 1;
  const std::string want = test_support::digestLine(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want, "0c67d20b09119555 c011ba8ce5bcb07f\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_CROWD_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
