// The walled garden's scene: each creature's state trace, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectEskelinU/determinism/GardenScene.h"
#include "support/process.h"

namespace {

class GardenDigestTest : public world_test::WorldTest {};

TEST_F(GardenDigestTest, TheWalledGardensCreaturesRunTheSameWayEverywhere) {
  const garden_scene::Result first = garden_scene::run(2400);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The Qurione, seeing the captain, fades in and flies; a tufflet thrown
  // at it a second later knocks it down: it drops its egg, dies and, on
  // screen, vanishes. The DangoMushi climbs out for the captain standing
  // between it and the wall, curls and rolls at him into the wall: the
  // crash throws it on its back and drops ten rocks round him, each gone
  // in its time, and an egg at home (every tufflet is in his squad), which
  // breaks; it rights itself, swipes and waits. Each Pom swallows the tufflet landing in its mouth,
  // sways, closes and shoots it back as a sprout; the two RandPoms shoot
  // theirs several times over and wither. The tufflet come to the Hana's
  // side wakes it: it turns, stomps, eats the tufflet and falls asleep
  // again. The captain comes to the pond's shore: the Sokkuri wakes, runs
  // and swims off, pauses on land, runs about and swims off again.
  // The parent, a KumaVodizo, walks its path north toward the waiting
  // tufflets and bites at them over and over (without the collision pass
  // none lands in its jaws, so each bite is a miss); its cubs walk their
  // paths after it, then wait behind it.
  EXPECT_EQ(trace,
            "dango 0000 stay\n"
            "sokkuri 0000 stay water\n"
            "cub0 0000 wait\n"
            "cub1 0000 wait\n"
            "cub2 0000 wait\n"
            "hana 0000 sleep\n"
            "qurione 0000 stay\n"
            "rocks 0000 0\n"
            "eggs 0000 1\n"
            "tamago 0000 0\n"
            "sprouts 0000 0\n"
            "captain 0000 0\n"
            "parent 0000 turnpath\n"
            "pom3.0 0000 open\n"
            "pom4.1 0000 open\n"
            "pom5.2 0000 open\n"
            "pom6.3 0000 open\n"
            "pom7.4 0000 open\n"
            "pom8.5 0000 open\n"
            "pom8.6 0000 open\n"
            "parent 0024 walkpath\n"
            "cub0 0040 walkpath\n"
            "cub1 0040 walkpath\n"
            "cub2 0040 walkpath\n"
            "qurione 0060 appear\n"
            "dango 0100 appear\n"
            "qurione 0100 move\n"
            "qurione 0160 drop\n"
            "dango 0180 move\n"
            "qurione 0180 dead\n"
            "eggs 0196 0\n"
            "dango 0220 attack\n"
            "pom3.0 0240 open stuck 1\n"
            "qurione 0241 gone\n"
            "pom3.0 0241 swing stuck 1\n"
            "dango 0290 turn\n"
            "rocks 0290 10\n"
            "eggs 0290 1\n"
            "pom4.1 0300 open stuck 1\n"
            "pom4.1 0301 swing stuck 1\n"
            "rocks 0330 9\n"
            "cub2 0337 wait\n"
            "eggs 0348 0\n"
            "rocks 0358 8\n"
            "pom5.2 0360 open stuck 1\n"
            "pom5.2 0361 swing stuck 1\n"
            "rocks 0364 7\n"
            "rocks 0369 6\n"
            "rocks 0375 5\n"
            "rocks 0380 4\n"
            "rocks 0387 2\n"
            "cub0 0391 wait\n"
            "rocks 0392 1\n"
            "rocks 0395 0\n"
            "cub1 0418 wait\n"
            "pom6.3 0420 open stuck 1\n"
            "pom6.3 0421 swing stuck 1\n"
            "pom3.0 0422 close stuck 1\n"
            "parent 0424 turn\n"
            "pom3.0 0442 shot stuck 1\n"
            "parent 0448 walk\n"
            "sprouts 0454 1\n"
            "pom3.0 0454 shot\n"
            "pom3.0 0462 wait\n"
            "pom3.0 0463 open\n"
            "pom7.4 0480 open stuck 1\n"
            "pom7.4 0481 swing stuck 1\n"
            "pom4.1 0482 close stuck 1\n"
            "pom4.1 0502 shot stuck 1\n"
            "sprouts 0514 2\n"
            "pom4.1 0514 shot\n"
            "pom4.1 0522 wait\n"
            "pom4.1 0523 open\n"
            "pom8.5 0540 open stuck 1\n"
            "pom8.5 0541 swing stuck 1\n"
            "pom5.2 0542 close stuck 1\n"
            "pom8.5 0542 close stuck 1\n"
            "parent 0559 attack\n"
            "pom5.2 0562 shot stuck 1\n"
            "pom8.5 0562 shot stuck 1\n"
            "sprouts 0574 8\n"
            "pom5.2 0574 shot\n"
            "pom8.5 0574 shot\n"
            "pom5.2 0582 wait\n"
            "pom8.5 0582 dead\n"
            "pom5.2 0583 open\n"
            "captain 0600 1\n"
            "pom8.6 0600 open stuck 1\n"
            "pom8.6 0601 swing stuck 1\n"
            "pom6.3 0602 close stuck 1\n"
            "pom8.5 0602 gone\n"
            "pom8.6 0602 close stuck 1\n"
            "pom6.3 0622 shot stuck 1\n"
            "pom8.6 0622 shot stuck 1\n"
            "sprouts 0634 14\n"
            "pom6.3 0634 shot\n"
            "pom8.6 0634 shot\n"
            "pom6.3 0642 wait\n"
            "pom8.6 0642 dead\n"
            "pom6.3 0643 open\n"
            "pom3.0 0660 open stuck 1\n"
            "pom3.0 0661 swing stuck 1\n"
            "pom7.4 0662 close stuck 1\n"
            "pom8.6 0662 gone\n"
            "pom7.4 0682 shot stuck 1\n"
            "sprouts 0694 15\n"
            "pom7.4 0694 shot\n"
            "pom7.4 0702 wait\n"
            "pom7.4 0703 open\n"
            "pom4.1 0720 open stuck 1\n"
            "pom4.1 0721 swing stuck 1\n"
            "dango 0771 recover\n"
            "dango 0811 flick\n"
            "dango 0824 wait\n"
            "pom3.0 0842 close stuck 1\n"
            "pom3.0 0862 shot stuck 1\n"
            "sprouts 0874 16\n"
            "pom3.0 0874 shot\n"
            "pom3.0 0882 wait\n"
            "pom3.0 0883 open\n"
            "pom4.1 0902 close stuck 1\n"
            "sokkuri 0911 appear water\n"
            "pom4.1 0922 shot stuck 1\n"
            "sokkuri 0931 moveground water\n"
            "hana 0934 turn\n"
            "sprouts 0934 17\n"
            "pom4.1 0934 shot\n"
            "pom4.1 0942 wait\n"
            "pom4.1 0943 open\n"
            "sokkuri 0951 movewater water\n"
            "sokkuri 0952 movewater\n"
            "hana 0958 Attack\n"
            "sokkuri 0971 moveground\n"
            "hana 0980 Attack stuck 1\n"
            "captain 0980 2\n"
            "hana 0990 Attack\n"
            "hana 1018 sleep\n"
            "sokkuri 1191 wait\n"
            "captain 1221 3\n"
            "sokkuri 1271 moveground\n"
            "sokkuri 1337 moveground water\n"
            "sokkuri 1351 movewater water\n"
            "captain 1533 4\n"
            "captain 1834 5\n"
            "captain 2009 6\n"
            "swallowed 9 knocked 1\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const garden_scene::Result second = garden_scene::run(2400);
  ASSERT_EQ(first.digests.size(), 2400u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = garden_scene::print(first);
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "5eb984d604db4a3b be5f30b00dedd7ef panics 1\n")
      << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "garden"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
