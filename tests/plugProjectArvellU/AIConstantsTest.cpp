// The AI constants and the optimise controller: their defaults, the
// constants' file, and how the game system makes them with the dynamics
// parameters and the particle pool.
#include "Game/AIConstants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/DynCreature.h"
#include "Game/GameSystem.h"
#include "plugProjectArvellU/WorldFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using world_test::WorldTest;

std::vector<std::uint8_t> bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// No constants file is put on the disc here, so every value comes from the constructor, which also
// publishes the object as the global.
TEST_F(WorldTest, WithoutTheFileTheConstantsKeepTheirDefaultsIncludingAStatedGravity) {
  Game::AIConstants constants;
  EXPECT_EQ(Game::aiConstants, &constants);
  EXPECT_FLOAT_EQ(constants.mParms.mGravity(), Game::AIConstants::kDefaultGravity);
  EXPECT_EQ(constants.mParms.mDopeCount(), 2);
  EXPECT_EQ(constants.mParms.mDebt(), 10000);
  EXPECT_FLOAT_EQ(constants.mParms.mCameraAngle(), 180.0f);
  // The first camera looks back along the start direction (given in degrees).
  EXPECT_FLOAT_EQ(constants.startCameraAngle(0.0f), kPi);
  // The start angle is added to the camera angle before the conversion to radians: 180 + 90 = 270
  // degrees.
  EXPECT_FLOAT_EQ(constants.startCameraAngle(90.0f), 270.0f * (1.0f / 180.0f) * kPi);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldTest, TheFileSetsTheValuesItNamesInAnyOrderUntilEnd) {
  // The keys stand in another order than the checks, "speed" matches no parameter, and "dopecount"
  // follows "end", so its 9 must not replace the default 2.
  kit().insertDisc({{"/user/Arvell/aiConstants.txt",
                     bytes("debt 5000\r\ngravity 1200.5\r\n# unknown keys are dropped\r\nspeed 3\r\n"
                           "camera_angle 90\r\nend\r\ndopecount 9\r\n")}});
  Game::AIConstants constants;
  EXPECT_FLOAT_EQ(constants.mParms.mGravity(), 1200.5f);
  EXPECT_EQ(constants.mParms.mDebt(), 5000);
  EXPECT_EQ(constants.mParms.mDopeCount(), 2) << "read stops at end";
  // The file's 90 replaces the default 180, so a start angle of 180 again gives 270 degrees.
  EXPECT_FLOAT_EQ(constants.startCameraAngle(180.0f), 270.0f * (1.0f / 180.0f) * kPi);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(WorldTest, TheOptimiseControllerHasItsTwoSwitchesAndClearsTheGlobalWhenDestroyed) {
  auto* controller = new Game::OptimiseController();
  EXPECT_EQ(Game::optimiseController, controller);
  EXPECT_STREQ(controller->mParms.mName, "Dynamics");
  const struct {
    const char* key;
    const char* label;
    bool value;
  } table[] = {{"c000", "タフレット首", true}, {"c001", "コリジョンバッファ有効", false}};
  for (const auto& row : table) {
    std::uint32_t id = 0;
    // Packs the four key characters into one id, first character highest: "c000" becomes
    // 0x63303030 and "c001" 0x63303031.
    for (int i = 0; i < 4; ++i) id = (id << 8) | static_cast<std::uint8_t>(row.key[i]);
    // The cast relies on both table rows naming bool parameters; a row of another type would need
    // its own cast.
    auto* parm = static_cast<Parm<bool>*>(controller->mParms.findParm(id));
    // Has to be an ASSERT, as the lines below dereference the pointer.
    ASSERT_NE(parm, nullptr) << row.key;
    EXPECT_STREQ(parm->mComment, row.label);
    EXPECT_EQ((*parm)(), row.value) << row.key;
    EXPECT_FALSE(parm->mMin);
    EXPECT_TRUE(parm->mMax);
  }
  EXPECT_TRUE(controller->isTuffNeckOn());
  delete controller;
  EXPECT_EQ(Game::optimiseController, nullptr);
}

TEST_F(WorldTest, TheGameSystemMakesTheDynamicsObjectsOnceRemakesThePoolAndConstantsOnInitAndDropsTheController) {
  Game::GameSystem* gs = makeGameSystem();
  ASSERT_NE(DynamicsParms::sInstance, nullptr);
  ASSERT_NE(Game::optimiseController, nullptr);
  DynamicsParms* parms = DynamicsParms::sInstance;
  Game::OptimiseController* controller = Game::optimiseController;
  {
    // A second system built while the first lives must reuse both objects, so the pointers saved
    // above are compared. It is destroyed at the closing brace, so the pool and constants checks
    // that follow also show that its end leaves those globals set.
    Game::GameSystem second(nullptr);
    EXPECT_EQ(DynamicsParms::sInstance, parms);
    EXPECT_EQ(Game::optimiseController, controller);
  }
  ASSERT_NE(Game::dynParticleMgr, nullptr);
  EXPECT_EQ(Game::dynParticleMgr->getCapacity(), 512);
  EXPECT_EQ(Game::dynParticleMgr->getChildCount(), 0);
  ASSERT_NE(Game::aiConstants, nullptr);
  // Puts one particle in the pool, so that the zero count after init() can only come from a pool
  // that was emptied or replaced.
  Game::dynParticleMgr->birth();
  gs->init();
  EXPECT_EQ(Game::dynParticleMgr->getChildCount(), 0) << "a fresh pool";
  // The global and the system's own member must name the same object after init(), or users of the
  // two would work on different pools.
  EXPECT_EQ(Game::dynParticleMgr, gs->mDynParticleMgr);
  EXPECT_EQ(Game::aiConstants, gs->mAIConstants);
  // Deleting the live system must clear all three globals, or they would point at freed objects.
  delete gs;
  EXPECT_EQ(Game::dynParticleMgr, nullptr);
  EXPECT_EQ(Game::aiConstants, nullptr);
  EXPECT_EQ(Game::optimiseController, nullptr) << "the controller goes with the live system";
  // Building again after the teardown shows that making the controller depends on the global being
  // null, not on a once-per-process step.
  gs = makeGameSystem();
  EXPECT_NE(Game::optimiseController, nullptr) << "and the next one makes a fresh controller";
  delete gs;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
