// The Queen's arena and the balloon's garden: each creature's state trace,
// and the same per-tick digests in this process, in other processes and
// with the families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/QueenScene.h"
#include "support/process.h"

namespace {

class QueenDigestTest : public world_test::WorldTest {};

TEST_F(QueenDigestTest, TheQueenHerBabiesAndTheBalloonRunTheSameWayEverywhere) {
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
  // tufflet strikes the Queen to death; she leaves her carcass.
  EXPECT_EQ(trace,
            "queen 0000 wait\n"
            "balloon 0000 wait\n"
            "babies 0000 0\n"
            "rocks 0000 0\n"
            "honey 0000 0\n"
            "garden0 0000 WALK\n"
            "garden1 0000 WALK\n"
            "bitten 0000 no\n"
            "balloon 0060 chase\n"
            "balloon 0120 attack\n"
            "garden0 0154 BLOW\n"
            "garden1 0155 BLOW\n"
            "queen 0160 born\n"
            "babies 0182 1\n"
            "queen 0200 wait\n"
            "balloon 0200 laugh\n"
            "balloon 0201 wait\n"
            "queen 0360 born\n"
            "babies 0382 2\n"
            "balloon 0383 move\n"
            "queen 0400 wait\n"
            "bitten 0446 yes\n"
            "queen 0480 damage\n"
            "queen 0520 flick\n"
            "balloon 0521 wait\n"
            "queen 0550 rolling\n"
            "honey 0557 1\n"
            "babies 0597 1\n"
            "rocks 0648 7\n"
            "rocks 0686 6\n"
            "rocks 0687 5\n"
            "rocks 0696 4\n"
            "rocks 0697 3\n"
            "balloon 0703 move\n"
            "rocks 0719 2\n"
            "rocks 0720 1\n"
            "balloon 0741 wait\n"
            "rocks 0753 0\n"
            "queen 0782 wait\n"
            "queen 0822 born\n"
            "babies 0844 2\n"
            "queen 0862 wait\n"
            "balloon 0900 fall\n"
            "balloon 0980 land\n"
            "balloon 1000 ground\n"
            "queen 1022 born\n"
            "babies 1044 3\n"
            "queen 1062 wait\n"
            "balloon 1200 groundflick\n"
            "queen 1222 born\n"
            "balloon 1230 takeoff\n"
            "babies 1244 4\n"
            "balloon 1260 wait\n"
            "balloon 1261 chase\n"
            "queen 1262 dead\n"
            "queen 1302 dead carcass\n"
            "born 5 rocks 7 pressed 3 strikes 10 bites 162\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const queen_scene::Result second = queen_scene::run(2400);
  ASSERT_EQ(first.digests.size(), 2400u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = queen_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "743cf9e061bc1df8 d6735348a303f3d2 panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "queen"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
