// The enemy families' scene: the Kovodizo's state trace from the wait to
// its carcass, and the same per-tick digests in this process, in other
// processes and with the enemy code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectGorvathU/determinism/FamilyScene.h"
#include "support/process.h"

namespace {

class FamilyDigestTest : public world_test::WorldTest {};

TEST_F(FamilyDigestTest, TheKovodizoTurnsShakesOffAndDiesUnderPunchesTheSameWayEverywhere) {
  const family_scene::Result first = family_scene::run(1800);
  // The day's generator file places the Kovodizo ("teki" "0005") 150 units
  // from the captain's start.
  EXPECT_FLOAT_EQ(first.kovodizoFromCaptain, 150.0f);
  std::string trace;
  for (const std::string& line : first.trace) trace += line + "\n";
  // Asleep, the plant big from its generator's setting; the Kovodizo
  // notices the captain behind it and turns; his punches count toward its
  // shake-off, so it shakes him off (no demo flag 35: in place), turns
  // again and dies under his punches into its carcass.
  EXPECT_EQ(trace,
            "kovodizo 0000 wait\n"
            "plant 0000 wait_big\n"
            "vodizo 0000 sleep\n"
            "kovodizo 0068 turn\n"
            "kovodizo 0078 Flick\n"
            "kovodizo 0118 turn\n"
            "kovodizo 0127 dead\n"
            "punches 12\n"
            "kovodizo 0147 demo carcass\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const family_scene::Result second = family_scene::run(1800);
  ASSERT_EQ(first.digests.size(), 1800u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  const std::string want = family_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "86db64dc7f996c50 d0eab2c84b37c198 panics 1\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0, "families"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
