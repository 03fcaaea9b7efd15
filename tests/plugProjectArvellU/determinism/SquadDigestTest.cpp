// The squad scene keeps its invariants every tick and gives the same
// digests and draw counts every tick in one process after the world's
// globals are put back, in other processes and with the captain and tuff
// code built without optimisation.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "plugProjectArvellU/determinism/SquadScene.h"
#include "support/process.h"
#include "support/scene_run.h"

namespace {

class SquadDigestTest : public world_test::WorldTest {};

TEST_F(SquadDigestTest, TheScriptedTicksRepeatInThisProcessInOthersAndWithoutOptimisation) {
  // Both runs start from the globals as a new process has them, whichever
  // scene an earlier test of the process left behind.
  Game::reset_world_globals();
  std::vector<std::uint64_t> firstDraws;
  const std::vector<std::uint64_t> first = squad_scene::run(squad_scene::kTicks, &firstDraws);
  Game::reset_world_globals();
  std::vector<std::uint64_t> secondDraws;
  const std::vector<std::uint64_t> second = squad_scene::run(squad_scene::kTicks, &secondDraws);
  ASSERT_EQ(first.size(), static_cast<std::size_t>(squad_scene::kTicks));
  for (std::size_t t = 0; t < first.size(); ++t) {
    ASSERT_EQ(first[t], second[t]) << "tick " << t + 1;
    ASSERT_EQ(firstDraws[t], secondDraws[t]) << "tick " << t + 1;
  }
  const std::string want = test_support::digestLine(first, &firstDraws);
  // Self-generated: the scene's digests as this simulation first gave them.
  EXPECT_EQ(want, "913ff25dabb01cd7 9b4e2683186f9d27 b238e5274bdb2cc2\n") << "the golden digests";
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_SQUAD_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, want) << "process " << process;
  }
}

// The script does what it says: tuffs are whistled, held, thrown and
// disbanded, the captain punches, the raider's harms and the pond reach
// tuffs and the second captain, and every tick keeps the invariants.
TEST_F(SquadDigestTest, TheScriptWhistlesThrowsDisbandsAndKeepsTheInvariants) {
  squad_scene::Scene scene;
  std::set<int> tuffStates;
  std::set<int> captainStates;
  std::set<int> secondStates;
  int formationMost = 0;
  for (int t = 0; t < squad_scene::kTicks; ++t) {
    scene.tick();
    ASSERT_EQ(scene.invariants(), "") << "tick " << t + 1;
    captainStates.insert(scene.mNavis->getAt(0)->getStateID());
    secondStates.insert(scene.mNavis->getAt(1)->getStateID());
    for (int i = 0; i < scene.mTuffs->mMax; ++i) {
      if (scene.mTuffs->isLive(i)) tuffStates.insert(scene.mTuffs->mArray[i].getStateID());
    }
    formationMost = std::max(formationMost, scene.mNavis->getAt(0)->mPlate->mUsedCount);
  }
  EXPECT_GT(formationMost, 10) << "the whistle brought the free ones in";
  // The raider's harms and the pond.
  for (int state : {Game::TUFF_Panic, Game::TUFF_Drown, Game::TUFF_Blow, Game::TUFF_KokeDamage, Game::TUFF_Dying}) {
    EXPECT_EQ(tuffStates.count(state), 1u) << "tuff state " << state;
  }
  EXPECT_GT(scene.mDead, 0) << "fire, water, gas or the bomb killed some";
  for (int state : {Game::TUFF_LookAt, Game::TUFF_Hanged, Game::TUFF_Flying}) {
    EXPECT_EQ(tuffStates.count(state), 1u) << "tuff state " << state;
  }
  for (int state : {Game::NSID_Gather, Game::NSID_ThrowWait, Game::NSID_Throw}) {
    EXPECT_EQ(captainStates.count(state), 1u) << "captain state " << state;
  }
  for (int state : {Game::NSID_Flick, Game::NSID_KokeDamage}) {
    EXPECT_EQ(secondStates.count(state), 1u) << "second captain state " << state;
  }
}

}  // namespace
