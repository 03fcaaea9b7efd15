// Golden floors: fixed seeds give the checked-in hashes, the same again
// with the heap's blocks moved, in other processes and without
// optimisation; a small floor under a scripted generator is derived by
// hand.
#include <gtest/gtest.h>

#include <string>

#include "plugProjectEskelinU/CaveGenFixture.h"
#include "plugProjectEskelinU/determinism/CaveGenScene.h"
#include "Game/Cave/RandMapMgr.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "support/process.h"

namespace cave_gen_test {
namespace {

// Self-generated: the scene's hashes as this generator first gave them.
constexpr const char* kGolden =
    "story-1 824bb5dd834d2aa5\n"
    "story-77 d10c445233822604\n"
    "story-4096 3ec6e24c96fdba2c\n"
    "versus-7 e01c52cd69feb6d3\n"
    "versus-8 5504f5736f9114f8\n"
    "versus-fixed-7 beee6661250438e1\n"
    "versus-fixed-open-3 6193b034f2c05055\n"
    "challenge-5 9cb566a7f485078d\n"
    "challenge2p-9 360b07bd016b13c8\n";

class CaveGenDigestTest : public CaveGenTest {};

TEST_F(CaveGenDigestTest, FixedSeedsGiveTheGoldenFloorsEverywhere) {
  Game::Cave::setDrawSource(nullptr, nullptr);
  const std::string first = cave_gen_scene::text(cave_gen_scene::run());
  const std::string moved = cave_gen_scene::text(cave_gen_scene::run(true));
  EXPECT_EQ(first, moved);
  EXPECT_EQ(first, kGolden);
  EXPECT_EQ(panics_.only(), "");
  for (int process = 0; process < 2; ++process) {
    const test_support::ProcessResult run = test_support::run_process({QUISTAL_CAVE_GEN_HASH_O0});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, first) << "process " << process;
  }
}

TEST_F(CaveGenDigestTest, ASmallFloorUnderAScriptedGeneratorIsTheOneDerivedByHand) {
  // A room with one door and a start spot, and a cap; one room wanted.
  const std::vector<cave_units::UnitDef> defs = {
      {"R", 1, 1, 1, {{0, 0, {}}}, {{7, 20.0f, 3.0f, -10.0f, 0.0f, 0.0f, 1, 1}}},
      {"K", 1, 1, 0, {{0, 0, {}}}, {}},
  };
  cave_units::FloorDef def;
  def.rooms = 1;
  // Shuffles (4 caps, 4 rooms), the start room's reorder (4), the capped
  // door pick (1), one permutation for each cap turn tried until turn 2
  // fits (3), the caps' reorder (4), the start spot (1). Every draw 0.
  scriptRepeat(8 + 4 + 1 + 3 + 4 + 1, 0);
  units_ = cave_units::build(defs);
  Game::Cave::GeneratedRandMapMgr mgr(0);
  mgr.setup(units_, 2, cave_units::floor(def), false, nullptr);
  mgr.generate();
  EXPECT_EQ(Game::Cave::drawCount(), 21u);
  EXPECT_EQ(mgr.mDrawsTaken, 21u - 8u);
  ASSERT_EQ(mgr.getPlacedCount(), 2);
  Game::Cave::MapNode* room = mgr.getPlaced(0);
  Game::Cave::MapNode* cap = mgr.getPlaced(1);
  EXPECT_EQ(std::string(room->unitName()), "R");
  EXPECT_EQ(room->rotation(), 0);
  EXPECT_EQ(room->mX, 0);
  EXPECT_EQ(room->mZ, 1);
  EXPECT_EQ(std::string(cap->unitName()), "K");
  EXPECT_EQ(cap->rotation(), 2);
  EXPECT_EQ(cap->mZ, 0);
  EXPECT_EQ(room->linkedNode(0), cap);
  EXPECT_EQ(room->mScore, 0);
  EXPECT_EQ(cap->mScore, 1);
  Vector3f start(0.0f, 0.0f, 0.0f);
  mgr.getStartPosition(start, false);
  EXPECT_EQ(start, Vector3f(105.0f, 53.0f, 245.0f));
  EXPECT_EQ(mgr.getRadarTexture()->getWidth(), 8);
  EXPECT_EQ(mgr.getRadarTexture()->getHeight(), 16);
}

}  // namespace
}  // namespace cave_gen_test
