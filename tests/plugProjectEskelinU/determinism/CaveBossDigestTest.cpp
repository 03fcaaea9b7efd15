// The deep cave's floaters and bosses: each creature's state trace, and
// the same per-tick digests in this process, in other processes and with
// the families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/CaveBossScene.h"
#include "support/process.h"

namespace {

class CaveBossDigestTest : public world_test::WorldTest {};

TEST_F(CaveBossDigestTest, TheKurageTheDamagumoAndTheSnakeRunTheSameWayEverywhere) {
  const cave_boss_scene::Result first = cave_boss_scene::run(2400);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The first Kurage sees the captain below its way and sucks up the four
  // tufflets under it: with three clinging it falls, lands, flicks them off on the
  // ground, takes off and sucks them up again, over and over. The second
  // is punched by the captain until it dies. Three tufflets near the
  // Damagumo bring it down; it walks, four cling to it and strike it, and
  // it shakes them off at its step cycle's end; a fifth clings again and
  // again, each shaken off in turn, until its strikes kill it: with no
  // treasure, 25 ShijimiChou are born, which fly off. Two tufflets wake
  // the snake, which throws them off as it comes out; it strikes at the two
  // before its head, swallows both, eats, waits out fp11 and dives.
  EXPECT_EQ(trace,
            "jelly0 0000 wait\n"
            "jelly1 0000 wait\n"
            "spider 0000 stay\n"
            "snake 0000 stay\n"
            "stuck0 0000 0\n"
            "butterflies 0000 0\n"
            "swallowed 0000 0\n"
            "stuck2 0000 0\n"
            "prey0 0000 WALK\n"
            "jelly0 0040 attack\n"
            "stuck0 0049 3\n"
            "stuck0 0050 4\n"
            "jelly1 0200 move\n"
            "jelly0 0260 fall\n"
            "spider 0260 land\n"
            "jelly0 0261 land\n"
            "jelly0 0277 ground\n"
            "spider 0300 wait\n"
            "jelly1 0340 wait\n"
            "snake 0400 appear1\n"
            "spider 0421 walk\n"
            "snake 0424 attack\n"
            "swallowed 0464 1\n"
            "prey0 0464 SWALLOWED\n"
            "jelly0 0477 groundflick\n"
            "swallowed 0486 2\n"
            "stuck0 0491 0\n"
            "snake 0500 eat\n"
            "jelly0 0501 takeoff\n"
            "snake 0501 wait\n"
            "jelly1 0540 move\n"
            "jelly0 0541 wait\n"
            "jelly0 0561 attack\n"
            "stuck0 0570 1\n"
            "stuck0 0572 3\n"
            "stuck0 0574 4\n"
            "snake 0661 disappear\n"
            "snake 0685 stay\n"
            "spider 0690 wait\n"
            "jelly1 0691 dead\n"
            "stuck2 0700 4\n"
            "jelly1 0731 gone\n"
            "jelly0 0781 fall\n"
            "jelly0 0782 land\n"
            "spider 0790 flick\n"
            "jelly0 0798 ground\n"
            "stuck2 0798 0\n"
            "stuck2 0800 1\n"
            "spider 0806 walk\n"
            "jelly0 0998 groundflick\n"
            "stuck0 1012 0\n"
            "jelly0 1022 takeoff\n"
            "jelly0 1062 wait\n"
            "spider 1075 flick\n"
            "stuck2 1083 0\n"
            "spider 1091 walk\n"
            "jelly0 1142 attack\n"
            "stuck0 1151 2\n"
            "stuck0 1152 4\n"
            "stuck2 1200 1\n"
            "spider 1360 flick\n"
            "jelly0 1362 fall\n"
            "jelly0 1363 land\n"
            "stuck2 1368 0\n"
            "spider 1376 walk\n"
            "jelly0 1379 ground\n"
            "stuck2 1400 1\n"
            "jelly0 1579 groundflick\n"
            "stuck0 1593 0\n"
            "jelly0 1603 takeoff\n"
            "jelly0 1643 wait\n"
            "spider 1645 flick\n"
            "stuck2 1653 0\n"
            "spider 1661 walk\n"
            "jelly0 1743 attack\n"
            "stuck0 1752 4\n"
            "stuck2 1800 1\n"
            "spider 1881 dead\n"
            "butterflies 1889 25\n"
            "spider 1901 gone\n"
            "stuck2 1901 -\n"
            "jelly0 1963 fall\n"
            "jelly0 1964 land\n"
            "jelly0 1980 ground\n"
            "jelly0 2180 groundflick\n"
            "stuck0 2194 0\n"
            "butterflies 2200 1\n"
            "butterflies 2201 0\n"
            "jelly0 2204 takeoff\n"
            "jelly0 2244 wait\n"
            "jelly0 2344 attack\n"
            "stuck0 2353 1\n"
            "strikes 54\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const cave_boss_scene::Result second = cave_boss_scene::run(2400);
  ASSERT_EQ(first.digests.size(), 2400u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = cave_boss_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "37de7c9f23deeff4 4b678f5be3ca6fa6 panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "caveboss"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
