// The enemy-services scene: its state trace and the effects it made, and
// the same digests (with the live emitters of every draw group) every tick
// in this process, with the effects drawn every tick, in other processes
// and with the enemy code built without optimisation.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectGorvathU/determinism/EnemyScene.h"
#include "support/process.h"

namespace {

class EnemyDigestTest : public world_test::WorldTest {};

TEST_F(EnemyDigestTest, TheProbeAppearsWalksBitesIsPunchedAndDiesTheSameWayEverywhere) {
  const enemy_scene::Result first = enemy_scene::run(600);
  const std::string trace = [&] {
    std::string lines;
    for (const std::string& line : first.trace) lines += line + "\n";
    return lines;
  }();
  // Out of the ground at the earthquake, half a second of Appear, the
  // captain noticed at once, struck by the tuff on its way, bitten when
  // reached, punched to death (the second punch of a tick refused), a
  // carcass and one number pellet.
  EXPECT_EQ(trace,
            "state 0000 BirthTypeDropEarthquake a\n"
            "state 0010 Appear a\n"
            "state 0039 Living a\n"
            "notice 40 vesk\n"
            "bite 320\n"
            "dies 336\n"
            "state 0336 Living a carcass\n"
            "pellets number 1 carcass 1\n"
            "hits 1 punches 5 strikes 3\n"
            // The appear smoke, the landing smoke, the strikes' spark, the
            // burst and the death puff.
            "effects 688 83 328 78 79 80 81 82\n");
  EXPECT_EQ(first.panics, 1) << "the map stand-in's sea finds no water archive";
  const enemy_scene::Result second = enemy_scene::run(600);
  ASSERT_EQ(first.digests.size(), 600u);
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], second.digests[t]) << "tick " << t;
  }
  // Drawing the effects every tick changes no digest.
  const enemy_scene::Result drawn = enemy_scene::run(600, true);
  ASSERT_EQ(drawn.digests.size(), first.digests.size());
  for (std::size_t t = 0; t < first.digests.size(); ++t) {
    ASSERT_EQ(first.digests[t], drawn.digests[t]) << "tick " << t << " with the effects drawn";
  }
  EXPECT_EQ(drawn.trace, first.trace);
  const std::string want = enemy_scene::print(first);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want.substr(want.rfind('\n', want.size() - 2) + 1), "898e73a67059b3e7 f5f9e1eb1bec18bb panics 1\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_ENEMY_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

}  // namespace
