// The tuff by itself: its colours, speeds and strengths, water, doping,
// its leaf joints and the things it looks at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Game/AIConstants.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/PlatMgr.h"
#include "Game/PlayData.h"
#include "TSM/Tuff.h"
#include "Game/TuffEffectSet.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "plugProjectArvellU/WideView.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Triangle.h"
#include "sysCommonU/PanicCapture.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "Quarto/Q3D/Q3DModel.h"
#include "Quarto/Q3D/Q3DMtxCalc.h"
#include "Quarto/Q3D/Q3DMtxBuffer.h"
#include "sysVTU/ShapeModel.h"

namespace {

using namespace Game;

class TuffTest : public tuff_test::TuffWorldTest {};

TEST_F(TuffTest, EachColourHasItsScaleSphereWeightAndModel) {
  struct Row {
    int colour;
    float scale, radius;
    int weight;
    const char* model;
  };
  const Row rows[] = {{0, 1.0f, 4.0f, 1, "tuff_t2_blue"},   {1, 1.0f, 4.0f, 1, "tuff_t2_red"},
                      {2, 1.0f, 4.0f, 1, "tuff_t2_yellow"}, {3, 1.2f, 4.0f, 10, "tuff_t2_black"},
                      {4, 0.8f, 4.0f, 1, "tuff_t2_white"},  {5, 1.0f, 7.0f, 1, "tuff_kovodizo"},
                      {6, 1.0f, 4.0f, 1, "tuff_ninjin"}};
  for (const Row& row : rows) {
    Tuff* tuff = born();
    tuff->changeShape(row.colour);
    EXPECT_EQ(tuff->mColourKind, row.colour);
    EXPECT_FLOAT_EQ(tuff->mScale.x, row.scale) << row.colour;
    EXPECT_FLOAT_EQ(tuff->mScale.z, row.scale) << row.colour;
    EXPECT_FLOAT_EQ(tuff->mBoundingSphere.mRadius, row.radius) << row.colour;
    EXPECT_EQ(tuff->getDownfloorMass(), row.weight) << row.colour;
    EXPECT_STREQ(Tuff::kColours[row.colour].mModelName, row.model);
    EXPECT_EQ(tuffs_->getColourWeight(row.colour), row.weight);
    EXPECT_NE(tuff->mLeafTipJoint, nullptr);
    EXPECT_NE(tuff->mHeadJoint, nullptr);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  common_test::PanicCapture panics;
  tuffs_->getColourWeight(7);
  EXPECT_EQ(panics.only(), "T2Assert");
}

TEST_F(TuffTest, SpeedAttackAndCarryPowerFollowColourStageAndDoping) {
  struct Row {
    int colour, stage;
    bool doped;
    float speedAt0, speedAt1, attack, carry;
  };
  const Row rows[] = {
      {1, 0, false, 84.0f, 120.0f, 15.0f, 1.0f},         {1, 1, false, 84.0f, 140.0f, 15.0f, 1.5f},
      {1, 2, false, 84.0f, 170.0f, 15.0f, 2.0f},         {0, 0, false, 84.0f, 120.0f, 10.0f, 1.0f},
      {2, 0, false, 84.0f, 120.0f, 10.0f, 1.0f},         {3, 0, false, 84.0f * 0.6f, 72.0f, 10.0f, 0.5f},
      {3, 2, false, 84.0f * 0.6f, 102.0f, 10.0f, 1.5f},  {4, 0, false, 168.0f, 240.0f, 1.0f, 1.5f},
      {4, 1, false, 168.0f, 280.0f, 1.0f, 2.0f},         {5, 0, false, 84.0f, 120.0f, 10.0f, 1.0f},
      {1, 0, true, 190.0f, 190.0f, 25.0f, 2.0f},         {4, 0, true, 190.0f, 190.0f, 25.0f, 2.5f},
  };
  for (const Row& row : rows) {
    Tuff* tuff = born();
    tuff->changeShape(row.colour);
    tuff->changeHappa(row.stage);
    if (row.doped) tuff->startDope(0);
    EXPECT_NEAR(tuff->getSpeed(0.0f), row.speedAt0, 1e-3f) << row.colour << "/" << row.stage;
    EXPECT_NEAR(tuff->getSpeed(1.0f), row.speedAt1, 1e-3f) << row.colour << "/" << row.stage;
    EXPECT_FLOAT_EQ(tuff->getAttackDamage(), row.attack) << row.colour << "/" << row.stage;
    EXPECT_FLOAT_EQ(tuff->getCarryPower(), row.carry) << row.colour << "/" << row.stage;
    gameSystem->mMode = kModeVersus;
    EXPECT_FLOAT_EQ(tuff->getAttackDamage(), row.doped ? 25.0f : 15.0f) << "versus " << row.colour;
    gameSystem->mMode = kModeStory;
    // A direction scaled to the speed, within a distance.
    Vector3f dir(0.0f, 0.0f, 1.0f);
    tuff->setSpeed(-1.0f, dir);
    EXPECT_NEAR(tuff->mTargetVelocity.z, -row.speedAt1, 1e-3f);
    EXPECT_NEAR(tuff->getSpeedWithin(1.0f, 1.0f), 1.0f / sys->mDeltaTime, 1e-2f);
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
  EXPECT_EQ(tuffs_->mDopedCount, 0) << "the end takes doping back";
}

// Blue and colour 5 never drown; others start drowning in water unless
// they are rising faster than 0.1.
TEST_F(TuffTest, OnlyColoursThatCannotSwimDrownAndNotWhileRising) {
  for (int colour = 0; colour <= 5; ++colour) {
    for (const float rise : {0.0f, 0.5f}) {
      Tuff* tuff = born();
      tuff->changeShape(colour);
      tuff->mVelocity.y = rise;
      tuff->inWaterCallback(nullptr);
      const bool drowns = colour != 0 && colour != 5 && rise <= 0.1f;
      EXPECT_EQ(tuff->getStateID(), drowns ? TUFF_Drown : TUFF_Walk) << colour << " rising " << rise;
      TuffKillArg quiet(1);
      tuff->kill(&quiet);
    }
  }
}

TEST_F(TuffTest, AModelWithoutTheLeafJointsIsFatal) {
  test_support::Q3DModelWriter writer;
  writer.joints = 5;
  const std::vector<std::uint8_t> file = writer.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  tuffs_->mColourModels[Tuff::kYellow] = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0);
  tuffs_->createModelMgr(1);
  Tuff* tuff = born();
  common_test::PanicCapture panics;
  tuff->changeShape(Tuff::kYellow);
  ASSERT_EQ(panics.messages().size(), 2u);
  EXPECT_EQ(panics.messages()[0], "happajnt3 not found!\n");
  EXPECT_EQ(panics.messages()[1], "happajnt1 not found!\n");
}

// The first doping in play asks for its cut scene once (demo flag 10);
// the doped count rises and falls with it and never goes below 0.
TEST_F(TuffTest, DopingCountsMarksItsFirstSceneAndRunsOut) {
  PlayData play;
  playData = &play;
  gameSystem->setFlag(GameSystem::kPlayActive);
  Tuff* first = born();
  Tuff* second = born();
  EXPECT_TRUE(first->startDope(1));
  EXPECT_FALSE(first->startDope(1)) << "already doped";
  EXPECT_TRUE(play.isDemoFlag(10));
  EXPECT_EQ(first->mSoundObject->countOf(10321), 1);
  EXPECT_EQ(first->mSoundObject->countOf(10325), 1);
  EXPECT_TRUE(second->startDope(0));
  EXPECT_EQ(tuffs_->mDopedCount, 2);
  const int ticks = static_cast<int>(30.0f / sys->mDeltaTime) + 2;
  for (int i = 0; i < ticks; ++i) first->updateDope();
  EXPECT_FALSE(first->isDoped());
  EXPECT_EQ(first->mSoundObject->countOf(10323), 1);
  EXPECT_EQ(tuffs_->mDopedCount, 1);
  tuffs_->mDopedCount = 0;
  second->endDope();
  EXPECT_EQ(tuffs_->mDopedCount, 0) << "never below 0";
  playData = nullptr;
}

// The pick among n things to look at: one draw per candidate until one is
// taken, none for the last; then one draw for the look's time.
TEST_F(TuffTest, LookAroundDrawsOncePerCandidateUntilOneIsPicked) {
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* pyramid = new CellPyramid();
  pyramid->create(rect, 100.0f);
  cellMgr = pyramid;
  std::vector<world_test::TestCreature> things(4);
  Tuff* tuff = born();
  tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  tuff->updateCell();
  auto expected = [](std::uint32_t seed, int n) {
    std::uint32_t state = seed;
    int draws = 0;
    for (int k = 0; k < n - 1; ++k) {
      state = state * 1103515245u + 12345u;
      ++draws;
      if (static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f < 1.0f / static_cast<float>(n - k)) break;
    }
    return draws + 1;
  };
  for (int n = 1; n <= 4; ++n) {
    things[n - 1].mPos = Vector3f(20.0f * n, 0.0f, 0.0f);
    things[n - 1].updateCell();
    for (std::uint32_t seed : {3u, 41u, 977u, 31337u}) {
      tuff->mLookCreature = nullptr;
      qstl::rng::srand(seed);
      tuff->lookAround();
      EXPECT_EQ(tuff_test::drawsSince(seed), expected(seed, n)) << n << " candidates, seed " << seed;
    }
  }
  for (auto& thing : things) thing.exitCell();
  // Burying: not next to a cave hole, cave entrance or big fountain, nor
  // on a floor that forbids it.
  EXPECT_TRUE(tuff->canBury());
  for (const std::int16_t type : {1029, 1034, 1036, 1035}) {
    world_test::TestCreature hole;
    hole.mObjectTypeID = type;
    hole.mPos = Vector3f(60.0f, 0.0f, 0.0f);
    hole.updateCell();
    EXPECT_EQ(tuff->canBury(), type == 1035) << type;
    hole.exitCell();
  }
  Sys::Triangle floor;
  floor.mCode.setCode(0, 0, 1);
  tuff->mBounceTriangle = &floor;
  EXPECT_FALSE(tuff->canBury());
  tuff->mBounceTriangle = nullptr;
  tuff->exitCell();
  cellMgr = nullptr;
  delete pyramid;
}

// A tufflet's joints animate (and its collision parts and leaf follow them)
// only at the near level the console frame's view gives: one a 16:9
// window shows only through its widened side is drawn, not animated.
TEST_F(TuffTest, TheJointsAnimateOnlyWhereTheConsoleFrameSeesTheTuffletNear) {
  wide_view::WideView view;
  Tuff* tuff = born(0);
  tuff->setPosition(Vector3f(10.0f, 0.0f, -20.0f), false);
  tuff->startMotion(FakeTuff::kMotionWalk, FakeTuff::kMotionWalk, nullptr, nullptr);
  // The walk's joint calculation, as a loaded motion has one (on the
  // test's kit heap).
  SysShape::AnimInfo* walk = tuff->mSecondaryAnimator.mCurrentAnim;
  ASSERT_NE(walk, nullptr);
  walk->mCalc = Q3DMtxCalcAnimation<void, void>::create(0, walk->mAnm);
  ASSERT_NE(walk->mCalc, nullptr);
  const struct {
    float scale;
    wide_view::Place place;
    bool drawn, animated;
  } cases[] = {{1.0f, wide_view::kAhead, true, true},
               {wide_view::kWide, wide_view::kAhead, true, true},
               {wide_view::kWide, wide_view::kWideEdge, true, false},
               {1.0f, wide_view::kWideEdge, false, false}};
  for (const auto& c : cases) {
    view.widen(c.scale);
    Sys::Sphere sphere;
    tuff->getLODSphere(sphere);
    // Near: larger than 0.01 on the screen.
    view.look(sphere, c.place, view.depthFor(sphere, 0.05f));
    tuff->doAnimation();
    EXPECT_EQ((tuff->mLod & 0x04) != 0, c.drawn) << c.scale << " " << c.place;
    Q3DJoint* root = tuff->mModel->mJoints[0].mKitJoint;
    Q3DJoint* upper = tuff->mModel->mJoints[4].mKitJoint;
    ASSERT_NE(root, nullptr);
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(root->mMtxCalc != nullptr, c.animated) << c.scale << " " << c.place;
    EXPECT_EQ(upper->mMtxCalc != nullptr, c.animated) << c.scale << " " << c.place;
  }
  walk->mCalc = nullptr;
}

// The head joint turns by the look angles while its own body's model is
// calculated: another tuff of the same model data stays at rest, and so
// does the turned one with the neck switch off.
TEST_F(TuffTest, TheHeadJointTurnsByTheLookWhileItsOwnModelIsCalculated) {
  auto* optimise = new OptimiseController();
  Tuff* turned = born(1);
  Tuff* still = born(1);
  for (Tuff* tuff : {turned, still}) {
    tuff->mLod = 0;  // near: joint by joint
    tuff->setPosition(Vector3f(10.0f, 0.0f, -20.0f), false);
  }
  const int head = turned->mModel->getJointIndex("headjnt");
  ASSERT_EQ(head, 7);
  auto headMatrix = [head](Tuff* tuff) {
    Matrix34 m;
    std::memcpy(m.mMatrix, tuff->mModel->mModel->getMtxBuffer()->mJointMtx[head], sizeof m.mMatrix);
    return m;
  };
  const float yaw = 0.6f, pitch = 0.3f;
  turned->mLookYaw = yaw;
  turned->mLookPitch = pitch;
  turned->doAnimation();
  still->doAnimation();
  const Matrix34 rest = headMatrix(still);
  const Matrix34 m = headMatrix(turned);
  // rest x Rx(yaw) x Rz(-pitch) on the rotation; the translation stays.
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(-pitch), sp = std::sin(-pitch);
  const float r[3][3] = {{cp, -sp, 0.0f}, {cy * sp, cy * cp, -sy}, {sy * sp, sy * cp, cy}};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const float want = rest.mMatrix[i][0] * r[0][j] + rest.mMatrix[i][1] * r[1][j] + rest.mMatrix[i][2] * r[2][j];
      EXPECT_NEAR(m.mMatrix[i][j], want, 2e-3f) << i << "," << j;
    }
    EXPECT_FLOAT_EQ(m.mMatrix[i][3], rest.mMatrix[i][3]) << i;
  }
  float change = 0.0f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) change = std::fmax(change, std::fabs(m.mMatrix[i][j] - rest.mMatrix[i][j]));
  }
  EXPECT_GT(change, 0.25f) << "turned at all";

  optimise->mParms.mTuffNeck.mValue = false;
  turned->doAnimation();
  const Matrix34 off = headMatrix(turned);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(off.mMatrix[i][j], rest.mMatrix[i][j]) << i << "," << j;
  }
}

// The effect set over the shared emitters: the halo shows only while the
// dope glow is off, the fire ends with its burn-out smoke for 60 updates,
// and a suspended set stops everything, keeps what is switched meanwhile
// and restarts it all.
TEST_F(TuffTest, TheEffectSetStartsAndEndsTheSharedEffectsOfItsFlags) {
  Tuff* tuff = born(1);
  TuffEffectSet& set = *tuff->mEffectSet;
  auto on = [](const CNode& context) { return context.mParent != nullptr; };
  tuff->setFreeGlow(true);
  EXPECT_TRUE(on(set.mEffects.mKourin.mContext)) << "the free tuff's halo in its colour";
  EXPECT_EQ(set.mEffects.mKourin.mColour, 1);
  tuff->setDopeEffect(true);
  EXPECT_FALSE(on(set.mEffects.mKourin.mContext)) << "the dope glow hides the halo";
  EXPECT_TRUE(on(set.mEffects.mDoping));
  tuff->setDopeEffect(false);
  EXPECT_TRUE(on(set.mEffects.mKourin.mContext));
  EXPECT_FALSE(on(set.mEffects.mDoping));

  set.setFlag(TuffEffectSet::kFire, true);
  EXPECT_TRUE(on(set.mEffects.mBurn.mFirst));
  EXPECT_FALSE(on(set.mEffects.mBurnSmoke));
  set.setFlag(TuffEffectSet::kFire, false);
  EXPECT_FALSE(on(set.mEffects.mBurn.mFirst));
  EXPECT_TRUE(on(set.mEffects.mBurnSmoke)) << "the burn-out smoke";
  for (int i = 0; i < 60; ++i) set.update();
  EXPECT_TRUE(on(set.mEffects.mBurnSmoke)) << "for 60 updates";
  set.update();
  EXPECT_FALSE(on(set.mEffects.mBurnSmoke));

  set.setInWater(true);
  EXPECT_NE(set.mEffects.mFlags & efx::TTuffEffectSet::kRipples, 0u);
  set.suspend();
  EXPECT_FALSE(on(set.mEffects.mKourin.mContext));
  EXPECT_EQ(set.mEffects.mFlags & efx::TTuffEffectSet::kRipples, 0u);
  set.setFlag(TuffEffectSet::kGas, true);
  EXPECT_FALSE(on(set.mEffects.mGas)) << "nothing starts while suspended";
  set.restore();
  EXPECT_TRUE(on(set.mEffects.mKourin.mContext));
  EXPECT_TRUE(on(set.mEffects.mGas));
  EXPECT_NE(set.mEffects.mFlags & efx::TTuffEffectSet::kRipples, 0u);
  EXPECT_EQ(set.mFlags, TuffEffectSet::kFreeGlow | TuffEffectSet::kGas | TuffEffectSet::kInWater);

  TuffKillArg quiet(1);
  tuff->kill(&quiet);
  EXPECT_FALSE(on(set.mEffects.mKourin.mContext));
  EXPECT_FALSE(on(set.mEffects.mGas));
}

// A death counts for the enemy that dealt the lethal blow in the story
// (type 98 kept as 99); a removal, a tuff no enemy hit and the versus mode
// count nothing.
TEST_F(TuffTest, ADeathCountsForItsKillerEnemyInTheStoryOnly) {
  PlayData play;
  playData = &play;
  struct Row {
    int killer;
    bool removal;
    std::uint32_t mode;
    int counted;  // the type whose count rises, -1 for none
  };
  const Row rows[] = {{7, false, kModeStory, 7},   {98, false, kModeStory, 99}, {7, true, kModeStory, -1},
                      {-1, false, kModeStory, -1}, {7, false, kModeVersus, -1}};
  for (const Row& row : rows) {
    play.mTekiStat.clear();
    gameSystem->mMode = row.mode;
    Tuff* tuff = born(1);
    if (row.killer >= 0) tuff->setKillerEnemyType(row.killer);
    TuffKillArg arg(row.removal ? 1 : 0);
    tuff->kill(&arg);
    for (int type : {7, 98, 99}) {
      EXPECT_EQ(play.mTekiStat.getTekiInfo(type)->mTuffKillCount, type == row.counted ? 1 : 0)
          << row.killer << " " << row.removal << " " << row.mode << " type " << type;
    }
  }
  gameSystem->mMode = kModeStory;
  playData = nullptr;
}

// An electric plate shocks every tuff standing on it but a yellow one and
// forgets the enemy last on record; any other plate does nothing.
TEST_F(TuffTest, AnElectricPlateShocksEveryColourButYellow) {
  struct Row {
    const char* plate;
    int colour;
    bool shocked;
  };
  const Row rows[] = {{"elec", 0, true},  {"elec", 1, true},  {"elec", 2, false}, {"elec", 3, true},
                      {"elec", 4, true},  {"gate", 1, false}, {"gate", 4, false}};
  for (const Row& row : rows) {
    Tuff* tuff = born(row.colour);
    tuff->setKillerEnemyType(7);
    PlatInstance plate;
    plate.mId.setText(row.plate);
    PlatEvent event;
    event.mInstance = &plate;
    tuff->platCallback(event);
    EXPECT_EQ(tuff->getStateID(), row.shocked ? TUFF_DenkiDying : TUFF_Walk) << row.plate << " " << row.colour;
    EXPECT_EQ(tuff->mKillerEnemyType, row.shocked ? -1 : 7) << row.plate << " " << row.colour;
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

// Each tuff has one collision sphere, its bounding sphere on the model's
// root joint: it follows the tuff, and two tuffs whose spheres overlap
// push each other apart while two farther apart leave each other alone.
TEST_F(TuffTest, ItsOneCollisionSphereFollowsItAndPushesAnOverlappingTuffAway) {
  struct Row {
    Vector3f other;
    bool touching;
  };
  const Vector3f at(30.0f, 0.0f, -20.0f);
  const Row rows[] = {{Vector3f(33.0f, 0.0f, -18.0f), true}, {Vector3f(36.0f, 0.0f, -26.0f), false}};
  for (const Row& row : rows) {
    Tuff* a = born(1);
    Tuff* b = born(2);
    a->setPosition(at, false);
    b->setPosition(row.other, false);
    ASSERT_NE(a->mCollTree, nullptr);
    CollPart* part = a->mCollTree->mPart;
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->mPartId.match(makeFourCharId("root")));
    EXPECT_EQ(part->getChild(), nullptr);
    EXPECT_EQ(part->getNext(), nullptr);
    EXPECT_FLOAT_EQ(part->mRadius, a->mBoundingSphere.mRadius);
    EXPECT_NEAR(part->mCentre.x, at.x, 1e-4f);
    EXPECT_NEAR(part->mCentre.z, at.z, 1e-4f);
    a->mCollisionPush = b->mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    a->checkCollision(b);
    const Vector3f apart = row.other - at;
    if (row.touching) {
      EXPECT_LT(a->mCollisionPush.dot(apart), 0.0f) << "a is pushed away from b";
      EXPECT_GT(b->mCollisionPush.dot(apart), 0.0f) << "b is pushed away from a";
    } else {
      EXPECT_EQ(length(a->mCollisionPush), 0.0f);
      EXPECT_EQ(length(b->mCollisionPush), 0.0f);
    }
    TuffKillArg quiet(1);
    a->kill(&quiet);
    b->kill(&quiet);
  }
}

}  // namespace
