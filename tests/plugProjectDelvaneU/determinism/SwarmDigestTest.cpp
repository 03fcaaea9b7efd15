// The swarming families' scene: the leaders' state traces, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectDelvaneU/determinism/SwarmScene.h"
#include "support/process.h"

namespace {

class SwarmDigestTest : public world_test::WorldTest {};

TEST_F(SwarmDigestTest, TheSwarmAndTheGroupRunTheSameWayEverywhere) {
  const swarm_scene::Result first = swarm_scene::run(900);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The tuffs below set the swarm off on its eleventh frame; after fp01
  // (300) frames the leader leaves, its followers out of sight are
  // removed and then the leader itself. The group comes out for the
  // passing captain, wanders for its life and burrows back.
  EXPECT_EQ(trace,
            "swarm 0000 wait\n"
            "group 0000 appear\n"
            "swarm 0010 fly\n"
            "group 0227 walk\n"
            "group 0307 turn\n"
            "swarm 0311 leave\n"
            "swarm 0312 gone\n"
            "group 0347 walk\n"
            "group 0467 turn\n"
            "group 0496 hide\n"
            "group 0536 gone\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const swarm_scene::Result second = swarm_scene::run(900);
  ASSERT_EQ(first.digests.size(), 900u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = swarm_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "d9d0cc1eb41123a7 8380128650ebfdf4 panics 1\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "swarms"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
