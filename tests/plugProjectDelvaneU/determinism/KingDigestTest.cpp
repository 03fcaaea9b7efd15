// The KingVodizo's cave: each creature's state trace, and the same
// per-tick digests in this process, in other processes and with the
// families' code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectDelvaneU/determinism/KingScene.h"
#include "support/process.h"

namespace {

class KingDigestTest : public world_test::WorldTest {};

TEST_F(KingDigestTest, TheKingVodizoCaveRunsTheSameWayEverywhere) {
  const king_scene::Result first = king_scene::run(1800);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // The floor lies in the KingVodizo's own cave, so both are big (their
  // big life, reach and scale). The captain walking up makes the first
  // KingVodizo surface; its sweep takes both tufflets and the bomb into
  // its mouth; it eats, the bomb goes off in it and it walks on; its next
  // sweep catches a lone fourth tufflet and it swallows. Standing by it,
  // the captain makes it flick twice, its punches bring it below half its
  // life and it cries, and the tenth punch kills it before its cry has
  // woken the buried second one; its carcass stays. The thieves come up
  // at their nests and walk the route; the small one grabs the treasure
  // before its nest, drags it home, sinks with it (the nest keeps it) and
  // comes up again, and dies under the tufflet landing on it, throwing its
  // one treasure straight up from its home; the green and red Kabuto turn
  // to and spit at what they see near; the captain's calls make the
  // Miulin walk up and stamp, the walking MiniHoudai turn to him and fire
  // two volleys, the fixed one turn and fire its volley, the walking one
  // die under his punches in its aiming pause (no volley) and come back
  // from its carcass, and the fixed Kabuto surface and spit.
  EXPECT_EQ(trace,
            "king0 0000 hidewait\n"
            "king1 0000 hidewait\n"
            "swallowed 0000 0\n"
            "bomb 0000 wait\n"
            "cries 0000 0\n"
            "miulin 0000 wait\n"
            "thief 0000 appear\n"
            "bigthief 0000 appear\n"
            "gun 0000 turnpath\n"
            "fixgun 0000 turnpath\n"
            "green 0000 wait\n"
            "red 0000 wait\n"
            "fixbeetle 0000 fixstay\n"
            "volleys 0000 0\n"
            "loot 0000 at -600 -300\n"
            "kingform 0000 big 120 big 120\n"
            "flung 0000 0\n"
            "thief 0020 walk\n"
            "bigthief 0020 walk\n"
            "gun 0020 walkpath\n"
            "fixgun 0020 walkpath\n"
            "thief 0051 stick\n"
            "thief 0052 back\n"
            "loot 0053 at -550 -300\n"
            "king0 0146 appear\n"
            "king0 0166 caution\n"
            "king0 0186 walk\n"
            "king0 0187 attack\n"
            "green 0200 turn\n"
            "red 0200 turn\n"
            "swallowed 0217 2\n"
            "bomb 0217 mouth\n"
            "green 0220 move\n"
            "red 0220 move\n"
            "king0 0236 eat\n"
            "king0 0256 damage\n"
            "green 0260 turn\n"
            "red 0260 wait\n"
            "bomb 0268 gone\n"
            "green 0280 attack\n"
            "king0 0296 walk\n"
            "green 0300 turn\n"
            "green 0301 attack\n"
            "green 0321 turn\n"
            "green 0322 attack\n"
            "green 0342 turn\n"
            "green 0343 attack\n"
            "king0 0357 turn\n"
            "green 0363 turn\n"
            "green 0364 attack\n"
            "king0 0382 walk\n"
            "green 0384 turn\n"
            "green 0385 attack\n"
            "loot 0392 at -500 -300\n"
            "king0 0400 attack\n"
            "green 0405 turn\n"
            "green 0406 attack\n"
            "thief 0408 carryend\n"
            "loot 0408 at -550 -300\n"
            "loot 0413 at -550 -350\n"
            "green 0426 turn\n"
            "green 0427 attack\n"
            "swallowed 0430 3\n"
            "green 0447 turn\n"
            "green 0448 attack\n"
            "king0 0449 swallow\n"
            "red 0460 turn\n"
            "loot 0461 at -550 -400\n"
            "green 0468 turn\n"
            "king0 0469 walk\n"
            "green 0469 attack\n"
            "red 0480 move\n"
            "green 0489 turn\n"
            "green 0490 attack\n"
            "thief 0492 hide\n"
            "green 0510 turn\n"
            "green 0511 attack\n"
            "loot 0512 gone -600 -400\n"
            "red 0520 turn\n"
            "king0 0524 turn\n"
            "green 0531 turn\n"
            "green 0532 attack\n"
            "red 0540 attack\n"
            "king0 0549 walk\n"
            "green 0552 turn\n"
            "green 0553 attack\n"
            "red 0560 turn\n"
            "red 0561 attack\n"
            "thief 0562 appear\n"
            "green 0573 turn\n"
            "green 0574 attack\n"
            "red 0581 turn\n"
            "thief 0582 walk\n"
            "red 0582 attack\n"
            "green 0594 turn\n"
            "green 0595 attack\n"
            "king0 0600 turn\n"
            "red 0602 wait\n"
            "green 0615 wait\n"
            "king0 0625 walk\n"
            "king0 0631 flick\n"
            "king0 0668 walk\n"
            "king0 0694 flick\n"
            "king0 0731 walk\n"
            "king0 0757 warcry\n"
            "cries 0757 1\n"
            "king0 0781 dead\n"
            "red 0803 turn\n"
            "green 0816 turn\n"
            "king0 0818 dead carcass\n"
            "red 0823 move\n"
            "green 0856 move\n"
            "miulin 0900 walk\n"
            "gun 0900 turnpath\n"
            "gun 0920 walkpath\n"
            "green 0936 wait\n"
            "red 0943 wait\n"
            "miulin 0947 attackstart\n"
            "miulin 0967 attackind\n"
            "miulin 1111 attackend\n"
            "gun 1120 turn\n"
            "miulin 1131 turn\n"
            "green 1136 turn\n"
            "gun 1140 attack\n"
            "red 1143 turn\n"
            "miulin 1149 walk\n"
            "thief 1160 damage\n"
            "red 1163 move\n"
            "volleys 1172 1\n"
            "green 1176 move\n"
            "thief 1180 wait\n"
            "thief 1221 dead\n"
            "thief 1241 dead carcass\n"
            "loot 1241 at -600 -400\n"
            "flung 1241 1 velocity 0 200 0\n"
            "fixgun 1260 turn\n"
            "miulin 1268 turn\n"
            "volleys 1270 2\n"
            "fixgun 1280 attack\n"
            "miulin 1305 walk\n"
            "volleys 1312 3\n"
            "gun 1336 turnpath\n"
            "gun 1356 walkpath\n"
            "red 1363 wait\n"
            "green 1376 wait\n"
            "fixgun 1379 walkhome\n"
            "gun 1396 attack\n"
            "gun 1434 dead\n"
            "gun 1454 dead carcass\n"
            "miulin 1461 wait\n"
            "fixbeetle 1550 fixappear\n"
            "red 1563 turn\n"
            "fixbeetle 1570 fixattack\n"
            "green 1576 turn\n"
            "red 1603 attack\n"
            "green 1616 move\n"
            "red 1623 turn\n"
            "red 1624 attack\n"
            "gun 1635 rebirth\n"
            "red 1644 turn\n"
            "red 1645 attack\n"
            "gun 1655 turnpath\n"
            "red 1665 turn\n"
            "red 1666 attack\n"
            "gun 1675 walkpath\n"
            "red 1686 turn\n"
            "red 1687 attack\n"
            "red 1707 turn\n"
            "red 1708 attack\n"
            "red 1728 turn\n"
            "red 1729 attack\n"
            "red 1749 turn\n"
            "red 1750 attack\n"
            "red 1770 turn\n"
            "red 1771 attack\n"
            "red 1791 turn\n"
            "red 1792 attack\n"
            "punches 10\n"
            "first panic gameSeaMgr T2Assert at 0\n"
            "last panic nest T2Assert at 0\n"
            "effects 1 0 0 1 1 1 2 1 0\n");
  EXPECT_EQ(first.panics, 2) << "the map stand-in's sea finds no water archive, the nests' manager no lair "
                                "archive (the Jigumo's, unused here)";
  const king_scene::Result second = king_scene::run(1800);
  ASSERT_EQ(first.digests.size(), 1800u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = king_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "e086050279ea65a6 6a631acb6af4b04d panics 2\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "kings"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
