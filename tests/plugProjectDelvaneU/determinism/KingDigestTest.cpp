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
  // The captain walking up makes the first KingVodizo surface; its sweep
  // takes both tufflets and the bomb into its mouth; it eats, the bomb
  // goes off in it and it walks on. Standing by it, the captain makes it
  // flick, its punches bring it below half its life and it cries, which
  // wakes the buried second one; the eighth punch kills it during its
  // next cry and its carcass stays. The thieves come up at their nests
  // and walk the route; the small one grabs the treasure before its nest,
  // drags it home, sinks with it (the nest keeps it) and comes up again,
  // and dies under the tufflet landing on it, throwing its one treasure
  // straight up from its home; the green and red Kabuto turn to and spit at
  // what they see near; the captain's calls make the Miulin walk up and
  // stamp, the fixed MiniHoudai turn and fire its volleys, the walking one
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
            "flung 0000 0\n"
            "thief 0020 walk\n"
            "bigthief 0020 walk\n"
            "gun 0020 walkpath\n"
            "fixgun 0020 walkpath\n"
            "thief 0051 stick\n"
            "thief 0052 back\n"
            "loot 0053 at -550 -300\n"
            "king0 0166 appear\n"
            "king0 0186 caution\n"
            "green 0200 turn\n"
            "red 0200 turn\n"
            "king0 0206 walk\n"
            "king0 0207 attack\n"
            "green 0220 move\n"
            "red 0220 move\n"
            "swallowed 0237 2\n"
            "bomb 0237 mouth\n"
            "king0 0256 eat\n"
            "red 0260 wait\n"
            "king0 0276 damage\n"
            "bomb 0288 gone\n"
            "green 0300 turn\n"
            "king0 0316 walk\n"
            "green 0320 attack\n"
            "green 0340 turn\n"
            "green 0341 attack\n"
            "green 0361 turn\n"
            "green 0362 attack\n"
            "king0 0377 turn\n"
            "green 0382 turn\n"
            "green 0383 attack\n"
            "loot 0392 at -500 -300\n"
            "king0 0402 walk\n"
            "green 0403 turn\n"
            "green 0404 attack\n"
            "thief 0408 carryend\n"
            "green 0424 turn\n"
            "green 0425 attack\n"
            "green 0445 turn\n"
            "green 0446 attack\n"
            "red 0460 turn\n"
            "green 0466 turn\n"
            "green 0467 attack\n"
            "red 0480 move\n"
            "green 0487 turn\n"
            "green 0488 attack\n"
            "thief 0492 hide\n"
            "king0 0494 turn\n"
            "green 0508 turn\n"
            "green 0509 attack\n"
            "loot 0512 gone -600 -400\n"
            "king0 0519 walk\n"
            "red 0520 turn\n"
            "green 0529 turn\n"
            "green 0530 attack\n"
            "green 0550 turn\n"
            "green 0551 attack\n"
            "red 0560 attack\n"
            "thief 0562 appear\n"
            "green 0571 turn\n"
            "green 0572 attack\n"
            "red 0580 turn\n"
            "red 0581 attack\n"
            "thief 0582 walk\n"
            "green 0592 turn\n"
            "green 0593 attack\n"
            "king0 0600 turn\n"
            "red 0601 wait\n"
            "green 0613 wait\n"
            "king0 0625 walk\n"
            "king0 0631 flick\n"
            "king0 0668 walk\n"
            "king0 0694 warcry\n"
            "cries 0694 1\n"
            "king1 0721 appear\n"
            "king0 0735 walk\n"
            "king0 0741 dead\n"
            "king1 0741 caution\n"
            "king1 0761 walk\n"
            "king1 0763 turn\n"
            "king0 0778 dead carcass\n"
            "king1 0788 walk\n"
            "red 0802 turn\n"
            "green 0814 turn\n"
            "red 0822 move\n"
            "green 0834 move\n"
            "miulin 0900 walk\n"
            "gun 0900 turnpath\n"
            "red 0902 wait\n"
            "green 0914 wait\n"
            "gun 0920 walkpath\n"
            "king1 0945 turn\n"
            "miulin 0947 attackstart\n"
            "miulin 0967 attackind\n"
            "king1 0970 walk\n"
            "gun 1080 turnpath\n"
            "gun 1100 walkpath\n"
            "red 1102 turn\n"
            "miulin 1111 attackend\n"
            "green 1114 turn\n"
            "king1 1130 hide\n"
            "miulin 1131 turn\n"
            "green 1134 move\n"
            "red 1142 move\n"
            "king1 1150 hidewait\n"
            "miulin 1151 walk\n"
            "thief 1160 damage\n"
            "thief 1180 wait\n"
            "green 1214 wait\n"
            "thief 1221 dead\n"
            "red 1222 wait\n"
            "thief 1241 dead carcass\n"
            "loot 1241 at -600 -400\n"
            "flung 1241 1 velocity 0 200 0\n"
            "gun 1260 turnpath\n"
            "fixgun 1260 turn\n"
            "gun 1280 walkpath\n"
            "fixgun 1280 walk\n"
            "miulin 1299 turn\n"
            "fixgun 1320 attack\n"
            "miulin 1335 walk\n"
            "volleys 1352 1\n"
            "miulin 1362 turn\n"
            "miulin 1380 walk\n"
            "gun 1400 attack\n"
            "green 1414 turn\n"
            "fixgun 1419 walkhome\n"
            "red 1422 turn\n"
            "gun 1435 dead\n"
            "red 1442 move\n"
            "green 1454 move\n"
            "gun 1455 dead carcass\n"
            "red 1482 wait\n"
            "miulin 1536 wait\n"
            "fixbeetle 1550 fixappear\n"
            "fixbeetle 1570 fixattack\n"
            "green 1614 wait\n"
            "gun 1636 rebirth\n"
            "gun 1656 walkpath\n"
            "red 1682 turn\n"
            "red 1702 move\n"
            "gun 1736 turnpath\n"
            "red 1742 turn\n"
            "gun 1756 walkpath\n"
            "red 1782 attack\n"
            "punches 8\n"
            "first panic gameSeaMgr:208 T2Assert at 0\n"
            "last panic nest:78 T2Assert at 0\n"
            "effects 1 0 1 1 1 1 1 1 0\n");
  EXPECT_EQ(first.panics, 2) << "the map stand-in's sea finds no water archive, the nests' manager no lair "
                                "archive (the Jigumo's, unused here)";
  const king_scene::Result second = king_scene::run(1800);
  ASSERT_EQ(first.digests.size(), 1800u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = king_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "9777e756a70fd5c2 777fc421c021eb78 panics 2\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "kings"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
