// The enemy object: its flag words, birth, the order of the per-frame
// passes, culling, the entry step by game mode, the sight test and its
// fatal reports.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/GameSystem.h"
#include "TSM/EnemyBase.h"
#include "plugProjectArvellU/WideView.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "sysVTU/Graphics.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::EnemyTest;

// Puts single spaces between the log's entries so that a whole pass order can be compared as one
// string. No space goes in while the text is still empty, and an empty log gives an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
  return text;
}

// The manager's enemies exist before any birth, so slot 0 can be read while its flag words are
// still zero. The birth then hands out that same object, and the change in mFlagsA comes from the
// birth alone.
TEST_F(EnemyTest, FlagsAreZeroWhenMadeAndTheDefaultWordAfterOnInit) {
  Probe::Mgr* mgr = makeProbes(2);
  ASSERT_NE(mgr, nullptr);
  Game::EnemyBase* fresh = mgr->getEnemy(0);
  EXPECT_EQ(fresh->mFlagsA, 0u);
  EXPECT_EQ(fresh->mFlagsB, 0u);
  EXPECT_EQ(fresh->mCreatureID, 0);
  // Creature IDs follow the slot in the manager and are there before a birth.
  EXPECT_EQ(mgr->getEnemy(1)->mCreatureID, 1);
  EXPECT_EQ(fresh->getObjType(), 2);
  Game::EnemyBase* enemy = bear();
  ASSERT_EQ(enemy, fresh);
  EXPECT_EQ(enemy->mFlagsA, 0x100099E8u);
  // The same word by its bits: E8 holds bits 3, 5, 6 and 7, 99 holds bits 8, 11, 12 and 15, and
  // the leading 1 is bit 28. A change to the default flags has to be made in both checks.
  EXPECT_EQ(enemy->mFlagsA, (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 11) | (1u << 12) |
                                (1u << 15) | (1u << 28));
  EXPECT_EQ(enemy->mFlagsB, 0u);
}

TEST_F(EnemyTest, BirthPlacesTheEnemyResetsItAndTakesItsValuesFromTheParameters) {
  Probe::Mgr* mgr = makeProbes(1);
  // The parameters are changed before the birth because the birth copies life, mass and radius out
  // of them. Each gets its own number, so a value taken from the wrong parameter shows.
  Game::EnemyParmsBase::Parms& g = mgr->mProbeParms->mGeneral;
  g.mLife.mValue = 321.0f;
  g.mMass.mValue = 4.5f;
  g.mLodRadius.mValue = 77.0f;
  Game::EnemyBase* enemy = mgr->getEnemy(0);
  // The fields are dirtied first; without this the checks for null, zero and 1 below could pass on
  // an enemy that the birth had not reset at all.
  enemy->mTargetCreature = enemy;
  enemy->mHeldItem = enemy;
  enemy->mStuckCount = 3;
  enemy->mVelocity = Vector3f(1.0f, 2.0f, 3.0f);
  enemy->mLifetime = 9.0f;
  enemy->mBattleSoundState = 0;
  Game::EnemyBirthArg arg;
  arg.mPosition = Vector3f(5.0f, 6.0f, 7.0f);
  arg.mFaceDir = 1.5f;
  arg.mLifetime = 12.0f;
  arg.mTreasureCode = 0x0304;
  arg.mPelletInfo.mColour = 1;
  arg.mRecordStats = 0;
  ASSERT_EQ(general()->birth(1, arg), enemy);
  EXPECT_EQ(enemy->mFlagsA & Game::EnemyFlagA::kInUse, Game::EnemyFlagA::kInUse);
  EXPECT_EQ(enemy->mPosition, Vector3f(5.0f, 6.0f, 7.0f));
  EXPECT_EQ(enemy->mHomePosition, Vector3f(5.0f, 6.0f, 7.0f));
  // The face direction becomes the turn about y, and the other two angles stay 0.
  EXPECT_EQ(enemy->mRotation, Vector3f(0.0f, 1.5f, 0.0f));
  EXPECT_FLOAT_EQ(enemy->getFaceDir(), 1.5f);
  EXPECT_EQ(enemy->mVelocity, Vector3f(0.0f, 0.0f, 0.0f));
  EXPECT_EQ(enemy->mTargetCreature, nullptr);
  EXPECT_EQ(enemy->mHeldItem, nullptr);
  EXPECT_EQ(enemy->mStuckCount, 0);
  EXPECT_FLOAT_EQ(enemy->mLife, 321.0f);
  EXPECT_FLOAT_EQ(enemy->mMaxLife, 321.0f);
  EXPECT_FLOAT_EQ(enemy->mMass, 4.5f);
  EXPECT_FLOAT_EQ(enemy->mNormalMass, 4.5f);
  EXPECT_FLOAT_EQ(enemy->mLodSphere.mRadius, 77.0f);
  EXPECT_EQ(enemy->mHidden, 1) << "the entry step shows it";
  EXPECT_EQ(enemy->mBattleSoundState, 1);
  // The manager hands the argument's values on after the birth.
  EXPECT_FLOAT_EQ(enemy->mLifetime, 12.0f);
  EXPECT_EQ(enemy->mDropCode, 0x0304);
  EXPECT_EQ(enemy->mPelletInfo.mColour, 1);
  EXPECT_EQ(enemy->mRecordStats, 0);
  EXPECT_EQ(mgr->mNumObjects, 1);
}

// Stuck to another creature, an enemy that has no pose of its own for it
// is posed as when free: its matrix follows it, scaled and turned.
TEST_F(EnemyTest, AStuckEnemyIsPosedAsAFreeOneWhereverItIsMoved) {
  Probe::config().mNoCulling = true;
  makeProbes(2);
  Game::EnemyBase* holder = bear(0, Vector3f(0.0f, 0.0f, 0.0f));
  Game::EnemyBase* enemy = bear(0, Vector3f(10.0f, 20.0f, 30.0f));
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(enemy, nullptr);
  Matrix34 free;
  // The free turn has to come first: it leaves the matrix that the stuck turn is compared with.
  for (const bool stuck : {false, true}) {
    enemy->mStickTarget = stuck ? holder : nullptr;
    enemy->mPosition = Vector3f(-40.0f, 5.0f, 60.0f);
    enemy->mRotation = Vector3f(0.0f, 0.5f, 0.0f);
    enemy->mScale = Vector3f(2.0f, 2.0f, 2.0f);
    // A fresh matrix before each pose keeps the stuck turn from passing on what the free turn left
    // behind.
    enemy->mBaseTrMatrix = Matrix34();
    enemy->doAnimationCalc();
    const Matrix34& m = enemy->mBaseTrMatrix;
    EXPECT_EQ(m.getColumn(3), Vector3f(-40.0f, 5.0f, 60.0f)) << stuck;
    const Vector3f x = m.getColumn(0);
    // A turn keeps a column's length, so the length of column 0 is the scale alone, 2.
    EXPECT_NEAR(std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z), 2.0f, 1e-4f) << stuck << ": scaled";
    // Turning by 0.5 about y leaves 2 * cos(0.5), about 1.755, in x. The tolerance is wider than
    // for the length because the game's cosine comes from a table.
    EXPECT_NEAR(x.x, 2.0f * std::cos(0.5f), 1e-2f) << stuck << ": turned (table cosine)";
    if (!stuck) {
      free = m;
      continue;
    }
    // Exact equality holds here because both turns start from the same position, rotation and
    // scale and should run the same calculation.
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) EXPECT_EQ(m.mMatrix[r][c], free.mMatrix[r][c]) << r << c;
    }
  }
  enemy->mStickTarget = nullptr;
}

TEST_F(EnemyTest, TheFramePassesReachALivingEnemyInTheSectionsOrder) {
  Probe::config().mNoCulling = true;
  makeProbes(1);
  bear();
  // Cleared after the birth, so that the string below holds the passes and nothing from the setup.
  Probe::log().clear();
  Game::GeneralEnemyMgr& g = *general();
  g.doAnimation();
  g.doEntry();
  g.doSetView(0);
  g.doViewCalc();
  g.doSimulation(1.0f / 60.0f);
  Graphics graphics;
  g.doDirectDraw(graphics);
  EXPECT_EQ(joinLines(Probe::log()),
            "0:update 0:doUpdate 0:a.exec 0:doAnimation 0:doEntry 0:doSetView 0:doViewCalc 0:doSimulation "
            "0:doDirectDraw");

  // The update flags gate the two halves of the fan-out.
  Probe::log().clear();
  // Bit 0 lets doAnimation and doSimulation through, bit 1 the entry, view and draw passes. With 2
  // the first two calls log nothing and doEntry does; with 1 the view and draw calls are silent
  // and doSimulation logs; with 2 again doSimpleDraw reaches the manager.
  g.mUpdateFlags = 2;
  g.doAnimation();
  g.doSimulation(1.0f / 60.0f);
  g.doEntry();
  g.mUpdateFlags = 1;
  g.doSetView(0);
  g.doViewCalc();
  g.doDirectDraw(graphics);
  g.doSimpleDraw(nullptr);
  g.doSimulation(1.0f / 60.0f);
  g.mUpdateFlags = 2;
  g.doSimpleDraw(nullptr);
  EXPECT_EQ(joinLines(Probe::log()), "0:doEntry 0:doSimulation 1:mgr.doSimpleDraw");
}

TEST_F(EnemyTest, TheCreatureCollisionPassFallsBetweenTheViewCalculationAndTheSimulation) {
  Probe::config().mNoCulling = true;
  makeProbes(2);
  // Two enemies 15 apart with spheres of 10: one touching pair.
  Game::EnemyBase* enemies[] = {bear(0, Vector3f(0.0f, 20.0f, 0.0f)), bear(0, Vector3f(15.0f, 20.0f, 0.0f))};
  for (Game::EnemyBase* enemy : enemies) {
    ASSERT_NE(enemy, nullptr);
    // The test makes these trees and deletes them itself at the end. Each sphere is built around
    // the enemy's position at this moment, so the enemies have to be placed before.
    auto* tree = new Game::CollTree();
    Sys::Sphere sphere(enemy->mPosition, 10.0f);
    tree->createSingleSphere(nullptr, -1, sphere, nullptr);
    enemy->mCollTree = tree;
  }
  const float area[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  Game::CellPyramid& cells = *cellPyramid(area, 108.0f);
  // A section's first pass pairs every leg (later ones only the objects
  // the update manager schedules, and there is none here).
  Game::CellPyramid::resetPassMethod();
  Probe::log().clear();
  // The section's order: the objects' passes with the cell pyramid's
  // collision pass before the simulation.
  Game::GeneralEnemyMgr& g = *general();
  g.doAnimation();
  g.doEntry();
  g.doSetView(0);
  g.doViewCalc();
  // The collision pass is no part of the manager's fan-out and has to be called here by hand,
  // after the view calculation, so that the simulation already finds the collision events.
  cells.collisionPass();
  g.doSimulation(1.0f / 60.0f);
  Graphics graphics;
  g.doDirectDraw(graphics);
  // Within doAnimation each enemy finishes its update, animation step and pose before the next one
  // starts. The other passes go through both enemies before the following pass begins.
  EXPECT_EQ(joinLines(Probe::log()),
            "0:update 0:doUpdate 0:a.exec 0:doAnimation 1:update 1:doUpdate 1:a.exec 1:doAnimation "
            "0:doEntry 1:doEntry 0:doSetView 1:doSetView 0:doViewCalc 1:doViewCalc "
            "0:collisionCallback 1:collisionCallback 0:doSimulation 1:doSimulation 0:doDirectDraw 1:doDirectDraw");
  // One touching pair gives two callbacks, and each enemy is told of the other.
  EXPECT_EQ(enemies[0]->mCollEvent.mCollidingCreature, enemies[1]);
  EXPECT_EQ(enemies[1]->mCollEvent.mCollidingCreature, enemies[0]);
  for (Game::EnemyBase* enemy : enemies) {
    delete enemy->mCollTree;
    // Set to null so that the enemy does not keep a pointer to the deleted tree.
    enemy->mCollTree = nullptr;
  }
}

// With culling on, an enemy needs one reason to be updated: a pellet, bit 0x04 or 0x08 of its LOD,
// or the falling flag. Without the culling flag it is updated whatever the rest says. The first
// row has none of these and is the base the others change in one place.
TEST_F(EnemyTest, AnEnemyIsUpdatableWhenCarriedUnculledVisibleHoldingStickersOrFallingFromADrop) {
  Probe::Mgr* mgr = makeProbes(1);
  Game::EnemyBase* enemy = mgr->getEnemy(0);
  Probe::Obj carcass;
  const struct {
    const char* name;
    bool carried;
    bool culled;
    std::uint8_t lod;
    std::uint32_t flagsB;
    bool updatable;
  } cases[] = {
      {"culled, unseen", false, true, 0x00, 0, false},
      {"carried", true, true, 0x00, 0, true},
      {"not culled", false, false, 0x00, 0, true},
      {"visible", false, true, 0x04, 0, true},
      {"holding stickers", false, true, 0x08, 0, true},
      {"a viewport's bit alone", false, true, 0x10, 0, false},
      {"falling from a drop", false, true, 0x00, Game::EnemyFlagB::kDropFalling, true},
      {"zero mass alone", false, true, 0x00, Game::EnemyFlagB::kDropZeroMass, false},
  };
  for (const auto& c : cases) {
    enemy->mPellet = c.carried ? &carcass : nullptr;
    // The flag words are assigned whole, so no row inherits a bit from the row before.
    enemy->mFlagsA = c.culled ? Game::EnemyFlagA::kCulling : 0;
    enemy->mLod = c.lod;
    // Both LOD fields get the row's value, because mLod alone is not enough: at the wide edge
    // below it has bit 0x04 and the enemy is still not updatable.
    enemy->mLayoutLod = c.lod;
    enemy->mFlagsB = c.flagsB;
    EXPECT_EQ(enemy->isUpdatable(), c.updatable) << c.name;
  }
  // The pellet pointer leads to a local object and must not outlive it. It would also make the
  // enemy updatable in the view checks that follow.
  enemy->mPellet = nullptr;
  // Seen by the console frame's view, or only through the sides a 16:9
  // window widens: there it is neither animated nor drawn.
  enemy->mFlagsA = Game::EnemyFlagA::kCulling;
  enemy->mFlagsB = 0;
  wide_view::WideView view;
  view.widen(wide_view::kWide);
  for (const wide_view::Place place : {wide_view::kAhead, wide_view::kWideEdge}) {
    Sys::Sphere sphere;
    enemy->getLODSphere(sphere);
    view.look(sphere, place, 300.0f);
    Game::CreatureLODParms sphereOnly;
    enemy->updateLOD(sphereOnly);
    EXPECT_NE(enemy->mLod & 0x04, 0) << "seen by the window's camera " << place;
    EXPECT_EQ(enemy->isUpdatable(), place == wide_view::kAhead) << place;
    // Set to hidden beforehand, so that a 0 afterwards proves livingEntry showed the enemy; at the
    // wide edge it stays hidden.
    enemy->mHidden = 1;
    enemy->livingEntry();
    EXPECT_EQ(enemy->mHidden != 0, place == wide_view::kWideEdge) << place;
  }
}

TEST_F(EnemyTest, TwoViewportModesHideButRegisterAnUnseenEnemyTheOthersSkipIt) {
  makeGameSystem();
  Probe::Mgr* mgr = makeProbes(1);
  Game::EnemyBase* enemy = bear();
  ASSERT_NE(enemy, nullptr);
  // The modes fall into two groups: versus and two-player challenge hide an unseen enemy but enter
  // it, while the others leave mHidden untouched at 7 and do not enter it. A seen enemy is shown
  // and entered in all five. Rows expecting 0 entered come after rows that left 1, so the entry
  // has to write mEntered anew each time.
  const struct {
    std::uint32_t mode;
    bool visible;
    std::uint8_t hidden;
    std::uint8_t entered;
  } cases[] = {
      {Game::kModeStory, false, 7, 0},        {Game::kModeVersus, false, 1, 1},
      {Game::kModeChallenge1P, false, 7, 0},  {Game::kModeChallenge2P, false, 1, 1},
      {Game::kModePictureBook, false, 7, 0},  {Game::kModeStory, true, 0, 1},
      {Game::kModeVersus, true, 0, 1},        {Game::kModeChallenge1P, true, 0, 1},
      {Game::kModeChallenge2P, true, 0, 1},   {Game::kModePictureBook, true, 0, 1},
  };
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    enemy->mHidden = 7;  // untouched shows as 7
    // 0x14 is the visible bit 0x04 together with a viewport's bit 0x10.
    enemy->mLod = c.visible ? 0x14 : 0x00;
    enemy->mLayoutLod = enemy->mLod;
    enemy->doEntry();
    EXPECT_EQ(enemy->mHidden, c.hidden) << c.mode << " visible " << c.visible;
    EXPECT_EQ(enemy->mEntered, c.entered) << c.mode << " visible " << c.visible;
  }
  // There a seen enemy covered by its fitted stone stays hidden, yet is
  // registered.
  ASSERT_NE(enemy->mStoneObj, nullptr);
  Game::gameSystem->mMode = Game::kModeVersus;
  enemy->mFlagsA |= Game::EnemyFlagA::kPetrified;
  for (const bool fitted : {true, false}) {
    // The petrified flag alone does not hide the enemy: with the stone not yet fitted it is still
    // shown, and only the fitted stone takes its place.
    enemy->mStoneObj->mFlags = fitted ? Game::EnemyStone::Obj::kFitted : 0;
    enemy->mHidden = 7;
    enemy->mLod = 0x14;
    enemy->mLayoutLod = enemy->mLod;
    enemy->doEntry();
    EXPECT_EQ(enemy->mHidden, fitted ? 1 : 0) << "petrified, stone fitted " << fitted;
    EXPECT_EQ(enemy->mEntered, 1) << "petrified, stone fitted " << fitted;
  }
  enemy->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  // A carried carcass takes the two-viewport way in the story too: unseen,
  // it is hidden and registered.
  Game::gameSystem->mMode = Game::kModeStory;
  Probe::Obj pellet;
  enemy->mPellet = &pellet;
  enemy->mHidden = 7;
  enemy->mLod = 0x00;
  enemy->mLayoutLod = 0x00;
  enemy->doEntry();
  EXPECT_EQ(enemy->mHidden, 1) << "carried, unseen";
  EXPECT_EQ(enemy->mEntered, 1) << "carried, unseen";
  // The carried state has to end here, or the checks below would still take the two-viewport way
  // in story mode; the pellet is also a local object.
  enemy->mPellet = nullptr;
  enemy->mFlagsA |= Game::EnemyFlagA::kNotDrawn;
  enemy->mLod = 0x04;
  enemy->mLayoutLod = 0x04;
  enemy->doEntry();
  EXPECT_EQ(enemy->mEntered, 0) << "not drawn: never registered";
  // The carried step left mHidden at 1, so this 0 shows that the entry still clears it for a seen
  // enemy. The flag holds back the registration, not the choice of hidden or shown.
  EXPECT_EQ(enemy->mHidden, 0);
  // Nor in the two-viewport modes, seen or not.
  Game::gameSystem->mMode = Game::kModeVersus;
  for (const std::uint8_t lod : {0x14, 0x00}) {
    enemy->mLod = lod;
    enemy->mLayoutLod = lod;
    enemy->doEntry();
    EXPECT_EQ(enemy->mEntered, 0) << "not drawn, two viewports, lod " << int{lod};
    EXPECT_EQ(enemy->mHidden, lod != 0 ? 0 : 1) << int{lod};
  }
  (void)mgr;
}

// The face is in radians and the view angle in degrees. The angle is allowed to either side, so 90
// admits a target exactly at the right angle and 89.9 does not. A target exactly at the distance,
// 100 of 100, is not seen.
TEST_F(EnemyTest, TheSightTestIsStrictAtTheDistanceAndInclusiveAtTheAngleAcrossTheWrap) {
  Probe::Mgr* mgr = makeProbes(2);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, 0.0f, 0.0f));
  Game::EnemyBase* target = bear(0, Vector3f(0.0f, 0.0f, 100.0f));
  ASSERT_NE(target, nullptr);
  constexpr float deg = kPi / 180.0f;
  // In the first wrap row the target lies at -10 degrees, which is 350, and the face is at 10. A
  // plain difference would be 340, but the true one is 20 and fits into 25. The row with three
  // full turns plus 0.1 leaves 0.1 radians, about 5.7 degrees, within 10.
  const struct {
    const char* name;
    Vector3f at;
    float face;
    float distance;
    float angle;
    bool seen;
  } cases[] = {
      {"ahead, inside", {0.0f, 0.0f, 100.0f}, 0.0f, 100.5f, 10.0f, true},
      {"exactly at the distance", {0.0f, 0.0f, 100.0f}, 0.0f, 100.0f, 10.0f, false},
      {"height counts", {0.0f, 60.0f, 80.0f}, 0.6435011f, 99.9f, 10.0f, false},
      {"exactly at the angle", {100.0f, 0.0f, 0.0f}, 0.0f, 200.0f, 90.0f, true},
      {"beyond the angle", {100.0f, 0.0f, 0.0f}, 0.0f, 200.0f, 89.9f, false},
      {"across the wrap", {-17.364818f, 0.0f, 98.480774f}, 10.0f * deg, 200.0f, 25.0f, true},
      {"across the wrap the other way", {17.364818f, 0.0f, 98.480774f}, 350.0f * deg, 200.0f, 25.0f, true},
      {"a face below 0", {-9.983342f, 0.0f, 99.500417f}, 0.1f - kTwoPi, 200.0f, 25.0f, true},
      {"face beyond 2 pi", {0.0f, 0.0f, 100.0f}, kTwoPi * 3.0f + 0.1f, 200.0f, 10.0f, true},
      {"behind", {0.0f, 0.0f, -100.0f}, 0.0f, 200.0f, 179.0f, false},
  };
  for (const auto& c : cases) {
    target->mPosition = c.at;
    // The face is written straight into the field, so values below 0 and beyond 2 pi reach the
    // sight test as they are.
    enemy->mFaceDir = c.face;
    EXPECT_EQ(enemy->isTargetInSight(target, c.distance, c.angle), c.seen) << c.name;
  }
  (void)mgr;
}

// Either reason is enough: farther than both distances with a height difference below 30, or
// outside the view angle. At (60, 0, 20) the distance is about 63, not beyond 80, but the
// direction is about 71.6 degrees aside, more than 60, so the target is lost.
TEST_F(EnemyTest, ATargetIsLostBeyondBothDistancesWithinTheHeightOrOutsideTheViewAngle) {
  Probe::Mgr* mgr = makeProbes(2);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, 0.0f, 0.0f));
  Game::EnemyBase* target = bear(0, Vector3f(0.0f, 0.0f, 100.0f));
  ASSERT_NE(target, nullptr);
  enemy->mFaceDir = 0.0f;
  // Distances 50 and 80 (in either order), height 30, view angle 60.
  const struct {
    const char* name;
    Vector3f at;
    bool lost;
  } cases[] = {
      {"beyond both, level", {0.0f, 0.0f, 100.0f}, true},
      {"beyond one only", {0.0f, 0.0f, 70.0f}, false},
      {"beyond one, at the other", {0.0f, 0.0f, 80.0f}, false},
      {"beyond both, just within the height", {0.0f, 29.0f, 100.0f}, true},
      {"beyond both, too high to count", {0.0f, 30.0f, 100.0f}, false},
      {"beyond both, too low to count", {0.0f, -30.0f, 100.0f}, false},
      {"near but outside the view", {60.0f, 0.0f, 20.0f}, true},
      {"near but outside the view on the other side", {-60.0f, 0.0f, 20.0f}, true},
      {"near, well inside the view", {25.0f, 0.0f, 43.30127f}, false},
      {"near, 59 degrees aside", {34.286692f, 0.0f, 20.601523f}, false},
      {"near, 61 degrees aside", {34.984788f, 0.0f, 19.392385f}, true},
  };
  for (const float a : {50.0f, 80.0f}) {
    for (const auto& c : cases) {
      target->mPosition = c.at;
      // 130 - a gives the other distance, 80 for 50 and 50 for 80, so each row runs with the two
      // swapped and must give the same answer.
      EXPECT_EQ(enemy->isTargetLost(target, a, 130.0f - a, 30.0f, 60.0f), c.lost) << c.name << ", first distance " << a;
    }
  }
  (void)mgr;
}

// The life gauge stands fp27 over the enemy and shows its share of life,
// only for an enemy with a gauge, seen, and while no cut scene pauses.
TEST_F(EnemyTest, TheLifeGaugeShowsOverASeenEnemyWithOneOutsideACutScene) {
  Game::GameSystem* game = makeGameSystem();
  Probe::Mgr* mgr = makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(10.0f, 20.0f, 30.0f));
  ASSERT_NE(enemy, nullptr);
  // Set after the birth: the gauge reads this height when it is asked for. Life and maximum are
  // likewise overwritten here because the birth filled them from the parameters.
  mgr->mProbeParms->mGeneral.mLifeHeight.mValue = 35.0f;
  enemy->mLife = 30.0f;
  enemy->mMaxLife = 120.0f;
  const struct {
    const char* what;
    bool gauge;
    std::uint8_t lod, pause;
    bool visible;
  } cases[] = {
      {"shown", true, 0x04, 0, true},
      {"no gauge", false, 0x04, 0, false},
      {"unseen: a viewport's bit alone", true, 0x10, 0, false},
      {"a cut scene pauses", true, 0x04, 1, false},
  };
  for (const auto& c : cases) {
    // Only the gauge's bit changes, and the default flags from the birth stay as they are.
    enemy->mFlagsA = c.gauge ? (enemy->mFlagsA | Game::EnemyFlagA::kLifeGauge)
                             : (enemy->mFlagsA & ~Game::EnemyFlagA::kLifeGauge);
    enemy->mLod = c.lod;
    game->mIsMoviePause = c.pause;
    Game::LifeGaugeParam param;
    // Neither -1 nor 3 is an expected result, so the checks below show that the call wrote both
    // fields.
    param.mLifeRatio = -1.0f;
    param.mSize = 3.0f;
    enemy->getLifeGaugeParam(param);
    EXPECT_EQ(param.mIsVisible, c.visible) << c.what;
    if (!c.visible) continue;
    // The height is 20 of the enemy plus 35 of the parameter, 55, and the ratio is 30 of 120,
    // 0.25.
    EXPECT_EQ(param.mPosition, Vector3f(10.0f, 55.0f, 30.0f)) << c.what;
    EXPECT_FLOAT_EQ(param.mLifeRatio, 0.25f) << c.what;
    EXPECT_FLOAT_EQ(param.mSize, 10.0f) << c.what;
  }
  game->mIsMoviePause = 0;
  // With a maximum of 0 the ratio has to come out as 0 instead of a division by zero.
  enemy->mMaxLife = 0.0f;
  Game::LifeGaugeParam none;
  enemy->getLifeGaugeParam(none);
  EXPECT_FLOAT_EQ(none.mLifeRatio, 0.0f) << "no max life: an empty gauge";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyTest, AnUnknownBirthTypeAndAnAbolishedCategoryStopTheGame) {
  makeProbes(1);
  // The test records a panic instead of stopping, so the birth goes on after its report and still
  // returns the enemy in slot 0.
  EXPECT_EQ(bear(6), general()->getEnemyMgr(1)->getEnemy(0));
  EXPECT_EQ(panics_.only(), "Unknown birth type:6");
  panics_.messages().clear();

  Probe::Obj enemy;
  // Types 33 and 35 give kind 8 in whatever category they are listed, even in 3 and 6, which
  // report a fatal error for type 1 below. Looking at the category before the type would break the
  // last two rows.
  const struct {
    int category;
    int type;
    int kind;
  } cases[] = {{0, 12, 3}, {1, 1, 2}, {2, 2, 8}, {4, 0, 9}, {7, 30, 6}, {8, 73, 7}, {1, 33, 8}, {2, 35, 8},
               {3, 33, 8}, {6, 35, 8}};  // the two kinds come before the abolished categories
  for (const auto& c : cases) {
    TSM::EnemyBase* sound = TSM::createEnemySound(&enemy, c.category, c.type);
    ASSERT_NE(sound, nullptr) << c.category;
    EXPECT_EQ(sound->getKindCode(), c.kind) << c.category << " type " << c.type;
    // The caller owns the sound object and deletes it.
    delete sound;
  }
  // Category 5 also gives null but reports nothing, unlike 3 and 6.
  EXPECT_EQ(TSM::createEnemySound(&enemy, 5, 1), nullptr) << "category 5 has no sound object";
  EXPECT_EQ(panics_.only(), "");
  for (int category : {3, 6}) {
    EXPECT_EQ(TSM::createEnemySound(&enemy, category, 1), nullptr);
    EXPECT_EQ(panics_.only(), "abolished type\n") << category;
    // Cleared in each turn, so that category 6 is checked against its own message alone.
    panics_.messages().clear();
  }
}

}  // namespace

namespace {

TEST_F(EnemyTest, ACollisionEventIsKeptForTheFrameItCameIn) {
  Probe::config().mNoCulling = true;
  makeProbes(2);
  Game::EnemyBase* enemy = bear();
  Game::EnemyBase* other = bear();
  Game::CollEvent event;
  event.mCollidingCreature = other;
  enemy->collisionCallback(event);
  EXPECT_EQ(enemy->mCollEvent.mCollidingCreature, other);
  EXPECT_NE(enemy->mFlagsA & Game::EnemyFlagA::kCollEvent, 0u);
  // The flag lasts from the callback to the next doAnimation, so code that reads it must run
  // between the two.
  general()->doAnimation();
  EXPECT_EQ(enemy->mFlagsA & Game::EnemyFlagA::kCollEvent, 0u) << "the next frame's common update clears it";
  Sys::Sphere sphere;
  enemy->mMapCollOffset = Vector3f(0.0f, 5.0f, 0.0f);
  enemy->getMapCollisionSphere(sphere);
  // The offset is added to the position, so the sphere's centre lies 5 above the enemy.
  EXPECT_EQ(sphere.mPosition, enemy->mPosition + Vector3f(0.0f, 5.0f, 0.0f));
  EXPECT_FLOAT_EQ(sphere.mRadius, 40.0f) << "fp01";
  EXPECT_EQ(enemy->getCommonEffectPos(), enemy->mPosition + Vector3f(0.0f, 45.0f, 0.0f));
}

}  // namespace
