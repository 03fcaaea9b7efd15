// The lake cave's families: each creature's state trace, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/GunCaveScene.h"
#include "support/process.h"

namespace {

class GunCaveDigestTest : public world_test::WorldTest {};

TEST_F(GunCaveDigestTest, TheHoudaiTheBombSaraiTheVodizosAndTheFuefukiRunTheSameWayEverywhere) {
  const gun_cave_scene::Result first = gun_cave_scene::run(2400);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The BombSarai fetches bomb after bomb and drops each on the captain
  // standing before it; the first blast knocks him down (state 12). Three
  // tufflets, one black, cling to it once he has gone: it falls, struggles
  // and takes off again when they are let go. The captain walks to the
  // Houdai, which rises, waits and turns its gun on him: its bursts put up
  // to five shells in flight at once; six tufflets cling to it and strike
  // it, the burst's shot shakes all six off at once, six cling again, and
  // it walks and dies under their strikes. The KumaVodizo patrols the ring
  // of way points, bites at the two tufflets before it, shakes off and dies
  // under a third one's strikes; its carcass grows back into it. The
  // LeafVodizo is born with its column of ten (it bites the ones standing
  // behind it). The Fuefuki lands, whistles the four tufflets near it into
  // following it, leaps away when its time is up, which lets them go, comes
  // back and calls them again. The Imomushi stays hidden while a tufflet
  // stands by its home; once it walks off the Imomushi comes out, crawls to
  // the east plant, climbs it and eats; the first fruit gone, a tufflet's
  // blow on the plant shakes it off, and it goes home and burrows.
  EXPECT_EQ(trace,
            "houdai 0000 stay\n"
            "shells 0000 0\n"
            "sarai 0000 wait\n"
            "bombs 0000 0\n"
            "parent 0000 turnpath\n"
            "cub0 0000 wait\n"
            "cub1 0000 wait\n"
            "leaf 0000 turnpath\n"
            "column 0000 10\n"
            "fuefuki 0000 land\n"
            "followers 0000 0\n"
            "captain 0000 0 -1\n"
            "bomb0 0000 gone\n"
            "shaken 0000 0\n"
            "imomushi 0000 stay\n"
            "fruit 0000 5\n"
            "sarai 0020 supply\n"
            "bombs 0020 1\n"
            "bomb0 0020 wait\n"
            "parent 0024 walkpath\n"
            "leaf 0024 turn\n"
            "fuefuki 0030 whisle\n"
            "leaf 0038 attack\n"
            "sarai 0040 bombmove\n"
            "cub0 0040 walkpath\n"
            "cub1 0040 walkpath\n"
            "leaf 0060 attack stuck 3\n"
            "column 0060 7\n"
            "cub1 0067 wait\n"
            "leaf 0070 attack\n"
            "followers 0071 1\n"
            "followers 0072 3\n"
            "followers 0077 4\n"
            "sarai 0120 release\n"
            "leaf 0120 attack stuck 2\n"
            "column 0120 5\n"
            "leaf 0130 attack\n"
            "sarai 0140 wait\n"
            "sarai 0160 supply\n"
            "bombs 0160 2\n"
            "sarai 0180 bombmove\n"
            "parent 0184 turnpath\n"
            "sarai 0200 release\n"
            "parent 0208 walkpath\n"
            "sarai 0220 wait\n"
            "fuefuki 0230 turn\n"
            "sarai 0240 supply\n"
            "bombs 0240 3\n"
            "fuefuki 0250 walk\n"
            "sarai 0260 bombmove\n"
            "sarai 0280 release\n"
            "bomb0 0285 bomb\n"
            "bombs 0296 2\n"
            "captain 0296 0 12\n"
            "bomb0 0296 gone\n"
            "sarai 0300 wait\n"
            "sarai 0320 supply\n"
            "bombs 0320 3\n"
            "bomb0 0320 wait\n"
            "sarai 0340 bombmove\n"
            "sarai 0360 release\n"
            "fuefuki 0370 turn\n"
            "bombs 0374 2\n"
            "sarai 0380 wait\n"
            "fuefuki 0390 walk\n"
            "sarai 0400 supply\n"
            "bombs 0400 3\n"
            "parent 0408 turnpath\n"
            "sarai 0420 bombmove\n"
            "parent 0432 walkpath\n"
            "sarai 0440 release\n"
            "bombs 0456 2\n"
            "sarai 0460 wait\n"
            "sarai 0480 supply\n"
            "bombs 0480 3\n"
            "sarai 0500 bombmove\n"
            "cub1 0508 walkpath\n"
            "sarai 0520 release\n"
            "bomb0 0524 bomb\n"
            "bombs 0535 2\n"
            "bomb0 0535 gone\n"
            "sarai 0540 wait\n"
            "sarai 0560 supply\n"
            "bombs 0560 3\n"
            "bomb0 0560 wait\n"
            "sarai 0580 bombmove\n"
            "fuefuki 0590 turn\n"
            "sarai 0600 release\n"
            "cub0 0607 walk\n"
            "fuefuki 0610 walk\n"
            "bombs 0616 2\n"
            "parent 0616 attack\n"
            "cub1 0616 walk\n"
            "sarai 0620 wait\n"
            "sarai 0640 supply\n"
            "bombs 0640 3\n"
            "sarai 0660 bombmove\n"
            "sarai 0680 release\n"
            "cub1 0683 attack\n"
            "bombs 0695 2\n"
            "sarai 0700 wait\n"
            "cub0 0709 attack\n"
            "sarai 0720 supply\n"
            "bombs 0720 3\n"
            "sarai 0740 bombmove\n"
            "sarai 0760 release\n"
            "bomb0 0765 bomb\n"
            "fuefuki 0770 turn\n"
            "bombs 0776 2\n"
            "bomb0 0776 gone\n"
            "sarai 0780 wait\n"
            "fuefuki 0790 walk\n"
            "sarai 0800 supply\n"
            "bombs 0800 3\n"
            "bomb0 0800 wait\n"
            "sarai 0820 bombmove\n"
            "fuefuki 0830 turn\n"
            "sarai 0840 release\n"
            "fuefuki 0850 whisle\n"
            "bombs 0856 2\n"
            "sarai 0860 wait\n"
            "sarai 0880 supply\n"
            "bombs 0880 3\n"
            "sarai 0900 bombmove\n"
            "captain 0900 1 12\n"
            "sarai 0920 release\n"
            "bombs 0935 2\n"
            "sarai 0940 wait\n"
            "sarai 0960 supply\n"
            "bombs 0960 3\n"
            "sarai 0980 bombmove\n"
            "parent 0988 flick\n"
            "bomb0 1005 bomb\n"
            "parent 1015 attack\n"
            "bombs 1016 2\n"
            "bomb0 1016 gone\n"
            "fuefuki 1050 turn\n"
            "fuefuki 1070 walk\n"
            "bombs 1095 1\n"
            "parent 1139 dead\n"
            "sarai 1140 fall stuck 3\n"
            "fuefuki 1150 turn\n"
            "fuefuki 1170 walk\n"
            "parent 1179 dead carcass\n"
            "fuefuki 1210 jump\n"
            "houdai 1220 land\n"
            "sarai 1220 damage stuck 3\n"
            "followers 1224 0\n"
            "fuefuki 1240 stay\n"
            "captain 1242 2 12\n"
            "houdai 1248 wait\n"
            "houdai 1268 shot\n"
            "bombs 1326 0\n"
            "shells 1404 1\n"
            "shells 1420 2\n"
            "sarai 1420 takeoff1 stuck 3\n"
            "shells 1436 3\n"
            "shaken 1440 6\n"
            "shells 1447 2\n"
            "shells 1452 3\n"
            "shells 1468 4\n"
            "parent 1481 rebirth\n"
            "fuefuki 1481 land\n"
            "shells 1483 3\n"
            "shells 1484 4\n"
            "shells 1493 3\n"
            "shells 1500 4\n"
            "sarai 1500 takeoff1\n"
            "fuefuki 1511 whisle\n"
            "shells 1516 5\n"
            "shells 1519 4\n"
            "parent 1521 attack\n"
            "shells 1532 5\n"
            "sarai 1540 move\n"
            "shells 1543 4\n"
            "shells 1548 5\n"
            "shells 1549 4\n"
            "followers 1560 2\n"
            "followers 1562 3\n"
            "followers 1567 4\n"
            "imomushi 1580 appear\n"
            "shells 1596 3\n"
            "shells 1609 2\n"
            "imomushi 1610 move\n"
            "shells 1620 1\n"
            "shells 1668 0\n"
            "houdai 1680 shot stuck 6\n"
            "sarai 1700 wait\n"
            "fuefuki 1711 turn\n"
            "houdai 1730 walk stuck 6\n"
            "imomushi 1730 climb clinging\n"
            "fuefuki 1731 walk\n"
            "houdai 1821 dead stuck 6\n"
            "houdai 1841 gone\n"
            "fuefuki 1851 turn\n"
            "fuefuki 1891 walk\n"
            "sarai 1900 move\n"
            "fuefuki 1971 turn\n"
            "fuefuki 1991 walk\n"
            "imomushi 2030 attack clinging\n"
            "fuefuki 2031 turn\n"
            "fuefuki 2051 walk\n"
            "fruit 2092 4\n"
            "imomushi 2093 falldive\n"
            "sarai 2120 wait\n"
            "imomushi 2133 gohome\n"
            "fuefuki 2171 turn\n"
            "fuefuki 2191 walk\n"
            "imomushi 2293 dive\n"
            "sarai 2320 move\n"
            "imomushi 2323 stay\n"
            "fuefuki 2351 whisle\n"
            "strikes 66\n")
      << trace;
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const gun_cave_scene::Result second = gun_cave_scene::run(2400);
  ASSERT_EQ(first.digests.size(), 2400u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = gun_cave_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "172eb32186c4825e d0d816b259479aa6 panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "guncave"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
