// The boss floor's scene: the BigTreasure's state trace, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/BossFloorScene.h"
#include "support/process.h"

namespace {

class BossFloorDigestTest : public world_test::WorldTest {};

TEST_F(BossFloorDigestTest, TheBossFloorsBigTreasureRunsTheSameWayEverywhere) {
  const boss_floor_scene::Result first = boss_floor_scene::run(3600);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The captain comes within fp11: the boss asks for its find cut scene
  // and comes out 4 s later under it, walks, waits and walks, and once its
  // timer passed 12 with the captain by it attacks: electric, gas, fire
  // and water, the tufflets knocking off each attack's treasure as it
  // ends. Bare, it drops its item, shakes the clinging tufflets off, walks
  // and under their blows dies, releasing its tobbo, and is gone.
  EXPECT_EQ(trace,
            "boss 0000 stay\n"
            "treasures 0000 1111\n"
            "attacks 0000 ----\n"
            "cutscenes 0000 0\n"
            "tobbo 0000 held\n"
            "cutscenes 0260 1\n"
            "boss 0500 land\n"
            "boss 0528 itemwalk\n"
            "boss 0797 itemwait\n"
            "boss 0877 itemwalk\n"
            "boss 1415 preattack\n"
            "boss 1455 attack\n"
            "attacks 1491 E---\n"
            "boss 1495 putitem\n"
            "attacks 1495 ----\n"
            "treasures 1496 0111\n"
            "boss 1497 preattack\n"
            "boss 1537 attack\n"
            "attacks 1573 --G-\n"
            "boss 1577 putitem\n"
            "attacks 1577 ----\n"
            "treasures 1578 0101\n"
            "boss 1579 preattack\n"
            "boss 1619 attack\n"
            "attacks 1655 -F--\n"
            "boss 1659 putitem\n"
            "attacks 1659 ----\n"
            "treasures 1660 0001\n"
            "boss 1661 preattack\n"
            "boss 1701 attack\n"
            "attacks 1737 ---W\n"
            "boss 1741 putitem\n"
            "attacks 1741 ----\n"
            "treasures 1742 0000\n"
            "boss 1743 dropitem\n"
            "boss 1775 flick\n"
            "boss 1795 walk\n"
            "boss 2101 dead\n"
            "boss 2141 gone\n"
            "treasures 2141 \n"
            "attacks 2141 \n"
            "tobbo 2141 released\n"
            "strikes 60 knocked 4\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const boss_floor_scene::Result second = boss_floor_scene::run(3600);
  ASSERT_EQ(first.digests.size(), 3600u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = boss_floor_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "f8ca099d352a91cc e13bbc2f37a21073 panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "bossfloor"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
