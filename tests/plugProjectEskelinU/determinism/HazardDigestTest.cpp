// The field hazards' scene: each hazard's state trace, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/HazardScene.h"
#include "support/process.h"

namespace {

class HazardDigestTest : public world_test::WorldTest {};

TEST_F(HazardDigestTest, TheHazardsRunTheSameWayEverywhere) {
  const hazard_scene::Result first = hazard_scene::run(1500);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The water Tank notices the captain behind the wall, turns, breathes
  // its jet to the wall again and again, is punched from close by, shakes
  // off, attacks at once and dies into its carcass.
  EXPECT_EQ(trace,
            "wtank 0000 wait\n"
            "wtank 0040 chaseturn\n"
            "wtank 0059 attack\n"
            "wtank 0090 jet stops at 100.2\n"
            "wtank 0179 chaseturn\n"
            "wtank 0192 attack\n"
            "wtank 0312 chaseturn\n"
            "wtank 0327 attack\n"
            "wtank 0447 chaseturn\n"
            "wtank 0464 attack\n"
            "wtank 0584 flick\n"
            "wtank 0624 attack\n"
            "wtank 0701 dead\n"
            "wtank 0741 dead carcass\n"
            "punches 10\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const hazard_scene::Result second = hazard_scene::run(1500);
  ASSERT_EQ(first.digests.size(), 1500u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = hazard_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "d6d9d2201ebafc71 08f983350dc95e56 panics 1\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "hazards"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
