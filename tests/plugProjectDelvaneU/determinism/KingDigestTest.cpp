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
  // next cry and its carcass stays. The second wanders and buries itself
  // again once it has found nothing for ip01 ticks.
  EXPECT_EQ(trace,
            "king0 0000 hidewait\n"
            "king1 0000 hidewait\n"
            "swallowed 0000 0\n"
            "bomb 0000 wait\n"
            "cries 0000 0\n"
            "king0 0166 appear\n"
            "king0 0186 caution\n"
            "king0 0206 walk\n"
            "king0 0207 attack\n"
            "swallowed 0237 2\n"
            "bomb 0237 mouth\n"
            "king0 0256 eat\n"
            "king0 0276 damage\n"
            "bomb 0288 gone\n"
            "king0 0316 walk\n"
            "king0 0377 turn\n"
            "king0 0402 walk\n"
            "king0 0595 turn\n"
            "king0 0620 walk\n"
            "king0 0626 flick\n"
            "king0 0663 walk\n"
            "king0 0680 warcry\n"
            "cries 0680 1\n"
            "king1 0707 appear\n"
            "king0 0721 walk\n"
            "king1 0727 caution\n"
            "king0 0740 warcry\n"
            "cries 0740 2\n"
            "king1 0747 walk\n"
            "king1 0749 turn\n"
            "king0 0755 dead\n"
            "king1 0774 walk\n"
            "king0 0792 dead carcass\n"
            "king1 0865 turn\n"
            "king1 0890 walk\n"
            "king1 1081 turn\n"
            "king1 1106 walk\n"
            "king1 1205 turn\n"
            "king1 1230 walk\n"
            "king1 1353 turn\n"
            "king1 1378 walk\n"
            "king1 1418 hide\n"
            "king1 1438 hidewait\n"
            "punches 8\n"
            "first panic gameSeaMgr:208 T2Assert\n"
            "effects 1 0 1 1 1 1 1 1 0\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const king_scene::Result second = king_scene::run(1800);
  ASSERT_EQ(first.digests.size(), 1800u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = king_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "9018d5c9076e5266 3c59af77137b3600 panics 1\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "kings"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
