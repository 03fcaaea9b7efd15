// The enemy's simulation step on a stub map (a flat floor, one wall and
// one water box): resting and static enemies, the push taken off the
// traced speed, the wall and landing callbacks on first contact, water in
// and out, the quiet removal below the world, and a world without a map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/RoomMapMgr.h"
#include "Game/SeaMgr.h"
#include "plugProjectArvellU/CaveFloorFixture.h"
#include "plugProjectGorvathU/EnemyServiceFixture.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyServiceTest;
using enemy_test::FlatMap;
namespace FlagA = Game::EnemyFlagA;

// Steps one probe enemy at a time through doSimulation and reads back its position, velocity,
// flags and the calls its callbacks wrote to the probe log. The first tests run on a flat map that
// counts its traces and can carry a wall and water boxes, one runs with no map, and the last
// builds a cave floor. Enemies are born by bear after makeProbes. The log is shared static state,
// so the tests clear it just before the calls they count.
constexpr float kFrame = 1.0f / 60.0f;

class EnemyMoveTest : public EnemyServiceTest {
 protected:
  void SetUp() override {
    EnemyServiceTest::SetUp();
    sys->mDeltaTime = kFrame;
    // The probe reads this in onInit and clears its culling bit there, so it must be set before an
    // enemy is born.
    Probe::config().mNoCulling = true;
  }
  void step(Game::EnemyBase* enemy, int frames = 1) {
    for (int i = 0; i < frames; ++i) enemy->doSimulation(kFrame);
  }
  // Log entries read "id:call" and are compared whole, so only calls of the creature with id 0 are
  // counted. An enemy born under another id would count as 0.
  static int logged(const char* what) {
    return static_cast<int>(std::count(Probe::log().begin(), Probe::log().end(), std::string("0:") + what));
  }
};

TEST_F(EnemyMoveTest, ARestingStoneMovesOnlyWhilePushedAndAStaticEnemyNever) {
  FlatMap* map = flatMap();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor, 0.0f));
  // One step lets the enemy find the floor, which the resting case below takes as given.
  step(enemy);
  ASSERT_TRUE(enemy->onFloor());
  enemy->mFlagsA |= FlagA::kRestingStone;
  enemy->mTargetVelocity = Vector3f(100.0f, 0.0f, 0.0f);
  // The map's trace counter is compared rather than reset, so unchanged means that the enemy did
  // not even ask the map.
  const int traces = map->mTraces;
  step(enemy, 5);
  EXPECT_EQ(enemy->mPosition.x, 0.0f) << "resting";
  EXPECT_EQ(map->mTraces, traces) << "no trace while resting";
  enemy->mCollisionPush = Vector3f(60.0f, 0.0f, 0.0f);
  step(enemy);
  EXPECT_GT(enemy->mPosition.x, 0.0f) << "pushed";
  EXPECT_NE(enemy->mFlagsA & FlagA::kPushed, 0u);
  EXPECT_EQ(enemy->mCollisionPush, Vector3f(0.0f, 0.0f, 0.0f)) << "the push is used up";
  // Taken after the single pushed step. The check after four more steps compares with this value,
  // so the step that drops the pushed flag must not move the enemy either.
  const float moved = enemy->mPosition.x;
  step(enemy);
  EXPECT_EQ(enemy->mFlagsA & FlagA::kPushed, 0u) << "on the floor again: the push ends";
  step(enemy, 3);
  EXPECT_FLOAT_EQ(enemy->mPosition.x, moved) << "resting again";

  // The resting bit goes out as the static bit comes in, so that the static bit alone has to hold
  // the enemy still.
  enemy->mFlagsA = (enemy->mFlagsA & ~FlagA::kRestingStone) | FlagA::kStatic;
  const int before = map->mTraces;
  for (int i = 0; i < 4; ++i) {
    // The push is renewed before each step, since one step may use it up, as it did above.
    enemy->mCollisionPush = Vector3f(60.0f, 0.0f, 60.0f);
    step(enemy);
  }
  EXPECT_FLOAT_EQ(enemy->mPosition.x, moved) << "a static enemy never moves";
  EXPECT_EQ(map->mTraces, before);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(EnemyMoveTest, ThePushIsTakenOffTheTracedSpeedOnlyWhenItIsTheSmaller) {
  flatMap();
  makeProbes(1);
  const struct {
    float velocity, push, expected;
  } cases[] = {
      {100.0f, 30.0f, 100.0f},  // traced 130, push 30: 130 - 30
      {-50.0f, 100.0f, 50.0f},  // traced 50, push 100: kept
      {0.0f, 40.0f, 40.0f},     // traced 40, push 40: kept
  };
  // The traced speed is the length of velocity plus push. With -50 and 100 it is 50, less than the
  // push, so nothing is taken off; at 40 and 40 the two are equal, and that also keeps the speed.
  for (const auto& c : cases) {
    Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, 500.0f, 0.0f));
    // A flying enemy high over the floor should neither fall nor land, so its y speed can be
    // expected to be exactly 0.
    enemy->mFlagsA |= FlagA::kFlying;
    // Current and target velocity are the same, which leaves the push as the only cause of a
    // change in x.
    enemy->mVelocity = enemy->mTargetVelocity = Vector3f(c.velocity, 0.0f, 0.0f);
    enemy->mCollisionPush = Vector3f(c.push, 40.0f, 0.0f);
    step(enemy);
    EXPECT_FLOAT_EQ(enemy->mVelocity.x, c.expected) << c.velocity << " " << c.push;
    EXPECT_EQ(enemy->mVelocity.y, 0.0f) << "the push's y is not used";
    // Only one probe was made, so each enemy is killed before the next pass bears another.
    general()->getEnemyMgr(1)->kill(enemy);
  }
}

TEST_F(EnemyMoveTest, APictureBookEnemyBornInWaterIsInItBeforeItsFirstStep) {
  FlatMap* map = flatMap();
  ASSERT_NE(map->mSeaMgr, nullptr);
  auto* water = new Game::AABBWaterBox();
  water->create(Vector3f(-100.0f, 0.0f, -100.0f), Vector3f(100.0f, 60.0f, 100.0f));
  water->update();
  map->mSeaMgr->addWaterBox(water);
  makeGameSystem();
  makeProbes(2);
  for (const auto& [mode, inWater] : {std::pair{Game::kModePictureBook, true}, std::pair{Game::kModeStory, false}}) {
    Game::gameSystem->mMode = mode;
    // Cleared before the birth, because in picture book mode the inWater call is made while the
    // enemy is being born, ahead of any step.
    Probe::log().clear();
    Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor, 0.0f));
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->inWater(), inWater) << mode;
    EXPECT_EQ(logged("inWater"), inWater ? 1 : 0) << mode;
    step(enemy);
    EXPECT_TRUE(enemy->inWater()) << mode << ": the step finds it in any mode";
    general()->getEnemyMgr(1)->kill(enemy);
  }
  Game::gameSystem->mMode = Game::kModeStory;
  // The test owns the box, so it is taken out of the sea manager before it is deleted; otherwise
  // the manager could be left with a dangling pointer.
  map->mSeaMgr->removeWaterBox(water);
  delete water;
}

TEST_F(EnemyMoveTest, WallsAndFloorsCallBackOnTheirFirstContactAndWaterOnlyOnChanges) {
  FlatMap* map = flatMap();
  map->mWall = true;
  map->mWallX = 400.0f;
  ASSERT_NE(map->mSeaMgr, nullptr);
  auto* water = new Game::AABBWaterBox();
  water->create(Vector3f(100.0f, 0.0f, -100.0f), Vector3f(200.0f, 60.0f, 100.0f));
  water->update();
  map->mSeaMgr->addWaterBox(water);
  // A second box right after the first: the enemy walks from one into the
  // other without leaving the water.
  auto* next = new Game::AABBWaterBox();
  next->create(Vector3f(200.0f, 0.0f, -100.0f), Vector3f(300.0f, 60.0f, 100.0f));
  next->update();
  map->mSeaMgr->addWaterBox(next);
  panics_.messages().clear();
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, FlatMap::kFloor + 100.0f, 0.0f));
  Probe::log().clear();
  // Sixty frames, one second, for a drop of 100 units, with frames left over on the floor to show
  // that standing there does not call bounce again.
  step(enemy, 60);
  EXPECT_EQ(logged("bounce"), 1) << "landing once";
  EXPECT_TRUE(enemy->onFloor());
  // At 600 units a second the enemy covers 10 units a frame, so the 120 frames below are enough to
  // cross the water from 100 to 300 and then keep pressing on the wall at 400.
  enemy->mTargetVelocity = Vector3f(600.0f, 0.0f, 0.0f);
  enemy->parms()->mProperty.mAccel.mValue = kFrame;
  int entered = -1;
  int left = -1;
  for (int i = 0; i < 120; ++i) {
    step(enemy);
    if (entered < 0 && enemy->inWater()) entered = i;
    // Only the first dry frame after entering is kept. A dry gap at the seam between the boxes
    // would put it near x 200 and raise the logged call counts above 1.
    if (entered >= 0 && left < 0 && !enemy->inWater()) left = i;
  }
  EXPECT_GE(entered, 0);
  EXPECT_GT(left, entered);
  EXPECT_GT(enemy->mPosition.x, 300.0f) << "left through the second box";
  EXPECT_EQ(logged("inWater"), 1);
  EXPECT_EQ(logged("outWater"), 1);
  EXPECT_EQ(enemy->mWaterEffects, 1) << "the ripple made once";
  EXPECT_EQ(enemy->mWaterFades, 1) << "and faded once";
  EXPECT_EQ(logged("wall"), 1) << "the wall once, though the contact lasts";
  // The wall stops the enemy's collision sphere, not its centre, so the centre rests one radius
  // short of 400.
  EXPECT_NEAR(enemy->mPosition.x + enemy->parms()->mGeneral.mMapCollRadius(), 400.0f, 1e-3f);
  EXPECT_EQ(logged("bounce"), 1);
  map->mSeaMgr->removeWaterBox(water);
  map->mSeaMgr->removeWaterBox(next);
  delete water;
  delete next;
}

TEST_F(EnemyMoveTest, BelowTheWorldAnEnemyIsRemovedQuietlyAndWithoutAMapNothingIsAsked) {
  makeProbes(1);
  Game::EnemyBase* enemy = bear(0, Vector3f(0.0f, 0.0f, 0.0f));
  enemy->setDropCode(0x400);
  // The limit of 600 frames, ten seconds, ends the loop if the enemy is never removed. Normally it
  // ends when the in-use bit goes out.
  for (int i = 0; i < 600 && enemy->isEvent(FlagA::kInUse); ++i) step(enemy);
  EXPECT_FALSE(enemy->isEvent(FlagA::kInUse)) << "gone below -500";
  EXPECT_LT(enemy->mPosition.y, -500.0f);
  EXPECT_EQ(enemy->mDeathEffects, 0);
  EXPECT_TRUE(pellets(1).empty()) << "no carcass";
  EXPECT_EQ(stat(1).mDefeatCount, 0);
  EXPECT_FALSE(stat(1).isMet()) << "no statistics";
  ASSERT_EQ(pellets(4).size(), 1u) << "the held item comes out first";
  EXPECT_EQ(pellets(4)[0]->mCarryWait, 149) << "and is let go (2.5 s in whole frames)";
  EXPECT_EQ(enemy->mHeldItem, nullptr);
  EXPECT_FALSE(enemy->inWater());
  EXPECT_EQ(panics_.only(), "");
}


// On the standard cave floor, traced by the cave's own map manager.
class EnemyCaveMoveTest : public EnemyMoveTest, public cave_test::CaveFloorWorld {
 protected:
  // The base fixture comes first, then the disc, then the cave world that is built on it. Messages
  // from the building are dropped so that the test sees only its own.
  void SetUp() override {
    EnemyMoveTest::SetUp();
    kit().insertDisc(cave_test::standardDisc());
    CaveFloorWorld::setUp();
    standardRooms();
    build();
    panics_.messages().clear();
  }
  // Undone in the reverse order, so the cave world goes while the base fixture still stands.
  void TearDown() override {
    CaveFloorWorld::tearDown();
    EnemyMoveTest::TearDown();
  }
};

TEST_F(EnemyCaveMoveTest, AnEnemyWalkingIntoTheCaveWallCallsItsWallCallbackOnce) {
  makeProbes(1);
  // Room 1's floor (y 0), east of the square's wall (x 330, facing +x).
  Game::EnemyBase* enemy = bear(0, Vector3f(430.0f, 0.0f, 150.0f));
  step(enemy, 30);
  ASSERT_TRUE(enemy->onFloor());
  Probe::log().clear();
  // 300 units a second is 5 units a frame. From x 430 to the wall at 330 is at most 100 units, or
  // 20 frames at full speed, so most of the 90 frames are spent in contact.
  enemy->mTargetVelocity = Vector3f(-300.0f, 0.0f, 0.0f);
  enemy->parms()->mProperty.mAccel.mValue = kFrame;
  step(enemy, 90);
  EXPECT_EQ(logged("wall"), 1) << "the wall once, though the contact lasts";
  // This wall faces +x and the enemy stands on its far side, so here the radius is subtracted.
  EXPECT_NEAR(enemy->mPosition.x - enemy->parms()->mGeneral.mMapCollRadius(), 330.0f, 0.5f) << "held by it";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
