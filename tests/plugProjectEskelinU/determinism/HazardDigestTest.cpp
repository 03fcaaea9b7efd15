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
  // The water Tank notices the captain behind the wall, turns and breathes
  // its jet to the wall. The captain walks through the dandelion (five
  // butterflies leave it) and the clover, punches the egg into its nectar
  // and lights a bomb with two punches, whose blast sets off the other; a
  // tuff he throws onto the beetle, out for him, strikes it into dropping
  // three pellets, and one he throws under the rock is crushed by it as it
  // falls. Round the wall's south end he punches the Tank, which shakes
  // off, attacks at once and dies into its carcass; the beetle goes in and
  // is gone. The margaret, untouched, never sways.
  EXPECT_EQ(trace,
            "wtank 0000 wait\n"
            "tanpopo 0000 still\n"
            "clover 0000 still\n"
            "margaret 0000 still\n"
            "bomb0 0000 wait\n"
            "bomb1 0000 wait\n"
            "egg 0000 wait\n"
            "rock 0000 wait\n"
            "beetle 0000 appear\n"
            "tuff0 0000 WALK\n"
            "tuff1 0000 WALK\n"
            "butterflies 0000 0\n"
            "nectar 0000 0\n"
            "pellets 0000 0\n"
            "wtank 0040 chaseturn\n"
            "wtank 0059 attack\n"
            "wtank 0090 jet stops at 100.2\n"
            "tanpopo 0160 sway\n"
            "butterflies 0160 5\n"
            "wtank 0179 chaseturn\n"
            "clover 0190 sway\n"
            "tanpopo 0220 still\n"
            "clover 0250 still\n"
            "egg 0258 gone\n"
            "nectar 0258 1\n"
            "bomb0 0410 bomb\n"
            "bomb0 0441 gone\n"
            "bomb1 0486 bomb\n"
            "bomb1 0517 gone\n"
            "beetle 0575 move\n"
            "beetle 0586 press\n"
            "pellets 0596 3\n"
            "beetle 0610 move\n"
            "beetle 0670 wait\n"
            "beetle 0730 move\n"
            "rock 0774 appear\n"
            "rock 0794 fall\n"
            "tuff1 0804 PRESSED\n"
            "rock 0805 dead\n"
            "beetle 0810 wait\n"
            "rock 0825 gone\n"
            "beetle 0870 move\n"
            "wtank 0896 attack\n"
            "beetle 0930 wait\n"
            "beetle 0990 move\n"
            "wtank 1016 chaseturn\n"
            "wtank 1029 attack\n"
            "beetle 1050 wait\n"
            "beetle 1110 move\n"
            "wtank 1149 flick\n"
            "beetle 1170 wait\n"
            "wtank 1189 attack\n"
            "wtank 1226 dead\n"
            "beetle 1230 move\n"
            "beetle 1250 disappear\n"
            "beetle 1254 gone\n"
            "wtank 1266 dead carcass\n"
            "punches 14\n"
            "beetle calls initKind onAppearFinished onMoveStart onPressStart onPressKey createHitItems onMoveStart "
            "onMoveStart onMoveStart onMoveStart onMoveStart onMoveStart onVanish onVanish onVanish\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const hazard_scene::Result second = hazard_scene::run(1500);
  ASSERT_EQ(first.digests.size(), 1500u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = hazard_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "e54ea9abc1e28bd5 0954ce20ede90c0f panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "hazards"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
