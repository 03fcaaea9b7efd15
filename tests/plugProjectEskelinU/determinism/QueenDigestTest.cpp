// The Queen's arena, the balloon's garden and the runners' field: each
// creature's state trace, and the same per-tick digests in this process,
// in other processes and with the families' code built without
// optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/QueenScene.h"
#include "support/process.h"

namespace {

class QueenDigestTest : public world_test::WorldTest {};

TEST_F(QueenDigestTest, TheQueenHerBabiesTheBalloonAndTheRunnersRunTheSameWayEverywhere) {
  const queen_scene::Result first = queen_scene::run(2400);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The balloon chases the two tufflets walking into its garden and blows
  // them off their feet, laughs, waits and wanders. The Queen wakes to
  // births every 2 s, whose Babies chase the captain before her and bite
  // him; two tufflets cling to her and strike her into her struggle, she
  // throws them off and rolls, pressing a Baby into honey, crashes against
  // the arena's edge (seven Rocks fall, each gone in its time) and rolls
  // back to rest near home. Five tufflets cling to the balloon: it falls,
  // lands, shakes them off on the floor and takes off again. A third
  // tufflet strikes the Queen to death; she leaves her carcass. South-west
  // of the arena each element runner takes the pellet before it; a second
  // captain comes near and the middle two turn and run with their loads;
  // strikes wear the electric one's and the gas one's loads out and they
  // drop them, the gas one, struck on empty-handed, discharges, and both
  // take a pellet again later. The captain stands before the bomb runner:
  // it runs and turns at him, its bomb's fuse lights after 1.5 s of it and
  // the bomb blows 3 s later, and the runner is gone with it.
  EXPECT_EQ(trace,
            "queen 0000 wait\n"
            "balloon 0000 wait\n"
            "babies 0000 0\n"
            "rocks 0000 0\n"
            "honey 0000 0\n"
            "garden0 0000 WALK\n"
            "garden1 0000 WALK\n"
            "bitten 0000 no\n"
            "fire 0000 wait\n"
            "water 0000 wait\n"
            "gas 0000 wait\n"
            "elec 0000 wait\n"
            "bomber 0000 bombturn\n"
            "bomb 0000 held\n"
            "fire 0020 take\n"
            "water 0020 take\n"
            "gas 0020 take\n"
            "elec 0020 take\n"
            "fire 0032 take carrying\n"
            "water 0032 take carrying\n"
            "gas 0032 take carrying\n"
            "elec 0032 take carrying\n"
            "fire 0040 itemmove carrying\n"
            "water 0040 itemmove carrying\n"
            "gas 0040 itemmove carrying\n"
            "elec 0040 itemmove carrying\n"
            "balloon 0060 chase\n"
            "fire 0060 itemwait carrying\n"
            "water 0060 itemwait carrying\n"
            "gas 0060 itemwait carrying\n"
            "elec 0060 itemwait carrying\n"
            "balloon 0120 attack\n"
            "garden0 0154 BLOW\n"
            "garden1 0155 BLOW\n"
            "queen 0160 born\n"
            "babies 0182 1\n"
            "queen 0200 wait\n"
            "balloon 0200 laugh\n"
            "balloon 0201 wait\n"
            "water 0320 itemturn carrying\n"
            "gas 0320 itemturn carrying\n"
            "water 0340 itemmove carrying\n"
            "gas 0340 itemmove carrying\n"
            "queen 0360 born\n"
            "babies 0382 2\n"
            "balloon 0383 move\n"
            "queen 0400 wait\n"
            "water 0420 itemwait carrying\n"
            "gas 0420 itemwait carrying\n"
            "bitten 0446 yes\n"
            "queen 0480 damage\n"
            "queen 0520 flick\n"
            "gas 0520 itemturn carrying\n"
            "balloon 0521 wait\n"
            "gas 0540 itemmove carrying\n"
            "queen 0550 rolling\n"
            "honey 0557 1\n"
            "elec 0560 itemdrop carrying\n"
            "elec 0572 itemdrop\n"
            "elec 0580 move\n"
            "babies 0597 1\n"
            "gas 0620 itemdrop carrying\n"
            "gas 0632 itemdrop\n"
            "gas 0640 turn\n"
            "rocks 0648 7\n"
            "gas 0660 flick\n"
            "rocks 0686 6\n"
            "rocks 0687 5\n"
            "gas 0700 move\n"
            "balloon 0703 move\n"
            "rocks 0718 4\n"
            "gas 0720 turn\n"
            "rocks 0740 3\n"
            "gas 0740 move\n"
            "elec 0740 turn\n"
            "rocks 0753 2\n"
            "rocks 0757 1\n"
            "rocks 0760 0\n"
            "gas 0760 turn\n"
            "elec 0760 move\n"
            "gas 0780 move\n"
            "balloon 0781 wait\n"
            "queen 0782 wait\n"
            "gas 0800 turn\n"
            "gas 0820 move\n"
            "queen 0822 born\n"
            "gas 0840 turn\n"
            "babies 0844 2\n"
            "gas 0860 take\n"
            "queen 0862 wait\n"
            "gas 0872 take carrying\n"
            "gas 0880 itemmove carrying\n"
            "elec 0880 take\n"
            "elec 0892 take carrying\n"
            "balloon 0900 fall\n"
            "gas 0900 itemturn carrying\n"
            "elec 0900 itemmove carrying\n"
            "gas 0920 itemmove carrying\n"
            "elec 0920 itemturn carrying\n"
            "bomber 0920 bombflick\n"
            "gas 0940 itemturn carrying\n"
            "elec 0940 itemmove carrying\n"
            "gas 0960 itemmove carrying\n"
            "balloon 0980 land\n"
            "gas 0980 itemturn carrying\n"
            "balloon 1000 ground\n"
            "gas 1000 itemmove carrying\n"
            "bomb 1011 held lit\n"
            "gas 1020 itemturn carrying\n"
            "bomber 1020 bombdrop\n"
            "queen 1022 born\n"
            "gas 1040 itemmove carrying\n"
            "bomber 1040 bombflick\n"
            "babies 1044 3\n"
            "gas 1060 itemturn carrying\n"
            "bomber 1060 bombdrop\n"
            "queen 1062 wait\n"
            "gas 1080 itemmove carrying\n"
            "bomber 1080 bombflick\n"
            "gas 1100 itemturn carrying\n"
            "bomber 1100 bombdrop\n"
            "gas 1120 itemmove carrying\n"
            "bomber 1120 bombflick\n"
            "gas 1140 itemwait carrying\n"
            "elec 1140 itemwait carrying\n"
            "bomber 1140 bombdrop\n"
            "bomber 1160 bombflick\n"
            "bomber 1180 bombdrop\n"
            "balloon 1200 groundflick\n"
            "bomber 1200 bombflick\n"
            "bomber 1202 gone\n"
            "bomb 1202 gone\n"
            "queen 1222 born\n"
            "balloon 1230 takeoff\n"
            "babies 1244 4\n"
            "balloon 1260 wait\n"
            "balloon 1261 chase\n"
            "queen 1262 dead\n"
            "queen 1302 dead carcass\n"
            "born 5 rocks 7 pressed 3 strikes 22 bites 162\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const queen_scene::Result second = queen_scene::run(2400);
  ASSERT_EQ(first.digests.size(), 2400u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = queen_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "a5315d1bd73a5fce e5146facbc7b6785 panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "queen"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
