// The captain's special and scripted moves as the game runs them: lying
// as the "vesk" pellet and getting up or being whistled awake, holding and
// throwing a bomb, walking to the ship and rising into it, jumping into a
// hole, a route walk node by node or without a goal and the retired climb.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "Game/BaseItem.h"
#include "Game/Interaction.h"
#include "Game/MapMgr.h"
#include "Game/NaviStateScripted.h"
#include "Game/Onyon.h"
#include "Game/Pathfinder.h"
#include "Game/Route.h"
#include "Game/NaviState.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Quarto/Q3D/Q3DModelLoader.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "support/world_writers.h"
#include "support/q3d_model_writer.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

using namespace Game;

// Plays the captain's scripted states through his own machine, one exec() at a time, with button
// presses and animation ends fed in by hand. The helper walking() gives a captain in Walk with the
// shared pad, a test then enters the state it wants, and the state object's phase and fields show
// how far it got. The states set velocities but nothing here moves the captain, so the walking
// tests add the target velocity to his position themselves at 60 ticks a second. The flat map,
// with height 0 and no ray hits, serves the route walk. Globals that a test points at its own
// locals are cleared before it returns.
struct FlatMap : public MapMgr {
  void getBoundBox2d(float[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

// Length over the ground: y is ignored, so a difference in height does not count toward the
// walking distances and speeds below.
float ground(const Vector3f& v) { return std::hypot(v.x, v.z); }

// Supplies what the scripted states look up in globals: play data, an active game system on day 1,
// and a pellet manager that knows the "vesk" pellet. The hole and nest managers are left to the
// tests that need them.
class NaviStateScriptedTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    playData->setDemoFlag(39);
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->mTimeMgr->mDayCount = 1;
    // The list is reached through static calls and outlives a test, so it is cleared before
    // filling and again in TearDown.
    PelletList::clear();
    PelletList::add(1, "vesk");
    pelletMgr = new PelletMgr();
    pelletMgr->setupResources();
  }
  void TearDown() override {
    delete pelletMgr;
    pelletMgr = nullptr;
    PelletList::clear();
    // Tests that made no hole or nest manager rely on delete doing nothing with a null pointer.
    delete ItemHole::mgr;
    ItemHole::mgr = nullptr;
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = nullptr;
    delete playData_;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  // Puts a captain into Walk at the given place, setting the position again after init().
  // Whichever captain is asked for gets the same pad_, so a test that wants one without a player
  // clears his mController afterwards.
  Navi* walking(int index, const Vector3f& at) {
    Navi* navi = captain(index, at);
    navi->init(nullptr);
    navi->setPosition(at, false);
    navi->mController = pad_;
    navi->setAlive(true);
    navi->transit(NSID_Walk, nullptr);
    return navi;
  }
  // Replaces the whole trigger mask instead of adding to it, so press(0) lets go of the last
  // button.
  void press(std::uint32_t bits) { pad_->mButton.mTrigger = bits; }
  // Tells the captain that his motion has finished. The tests do not play motions to their end, so
  // states that wait for the end key need this call to move on.
  static void end(Navi* navi) {
    SysShape::KeyEvent event;
    event.mType = SysShape::KeyEvent::kAnimationEnd;
    navi->onKeyEvent(event);
  }

  PlayData* playData_ = nullptr;
};

TEST_F(NaviStateScriptedTest, ALyingCaptainIsTheVeskPelletAndGetsUpOnAnyFaceButtonOrTheDPad) {
  for (const std::uint32_t button : {Navi::kButtonA, Navi::kButtonB, Navi::kButtonX, Navi::kDpadLeft, Navi::kDpadUp}) {
    for (int index : {0, 1}) {
      Navi* navi = walking(index, Vector3f(10.0f, 20.0f, 30.0f));
      navi->transit(NSID_Pellet, nullptr);
      ASSERT_NE(navi->mPellet, nullptr);
      auto* pellet = static_cast<Pellet*>(navi->mPellet);
      // The pellet is scaled to the captain who lies in it: 1.3 for the first and 1.5 for the
      // second.
      const float s = index == 0 ? 1.3f : 1.5f;
      EXPECT_FLOAT_EQ(pellet->mScale.y, s) << index;
      EXPECT_FLOAT_EQ(pellet->getPosition().y, 25.0f) << "raised by 5";
      EXPECT_FALSE(navi->isCollisionActive());
      press(0);
      navi->mFsm->exec(navi);
      // Without a button the tick changes nothing and he goes on lying.
      EXPECT_EQ(static_cast<NaviPelletState*>(navi->mCurrentState)->mPhase, 0);
      end(navi);
      press(button);
      navi->mFsm->exec(navi);
      auto* lying = static_cast<NaviPelletState*>(navi->mCurrentState);
      EXPECT_EQ(lying->mPhase, 2) << button;
      // The button is let go before he is back on his feet, so Walk doesn't start with it pressed.
      press(0);
      end(navi);
      // A second end key closes the getting up, and this tick returns him to Walk. Leaving takes
      // the pellet away and turns his collision on again.
      navi->mFsm->exec(navi);
      EXPECT_EQ(navi->getStateID(), NSID_Walk);
      EXPECT_EQ(navi->mPellet, nullptr);
      EXPECT_TRUE(navi->isCollisionActive());
    }
  }
}

// Carried, the lying captain follows his pellet: its turn and his own
// scale, his feet half the pellet's height under its centre.
TEST_F(NaviStateScriptedTest, ACarriedCaptainTakesHisPelletsTurnAndPlace) {
  for (int index : {0, 1}) {
    SCOPED_TRACE(index);
    Navi* navi = walking(index, Vector3f(10.0f, 20.0f, 30.0f));
    navi->transit(NSID_Pellet, nullptr);
    ASSERT_NE(navi->mPellet, nullptr);
    auto* pellet = static_cast<Pellet*>(navi->mPellet);
    const float s = index == 0 ? 1.3f : 1.5f;
    EXPECT_FLOAT_EQ(navi->viewGetBaseScale(), s);
    pellet->mHeight = 12.0f;
    // The matrix holds the pellet's centre at height 40. With a height of 12 his feet belong 12 /
    // 2 = 6 lower, at 34.
    pellet->mBaseTrMatrix.makeRT(Vector3f(100.0f, 40.0f, -50.0f), Vector3f(0.0f, 0.5f, 0.0f));
    navi->doAnimation();
    EXPECT_NEAR(navi->mPosition.x, 100.0f, 1e-4f);
    EXPECT_NEAR(navi->mPosition.y, 34.0f, 1e-4f);
    EXPECT_NEAR(navi->mPosition.z, -50.0f, 1e-4f);
    for (int column = 0; column < 3; ++column) {
      // Columns 0 to 2 are the axes. The pellet's matrix gives the turn and the captain's own
      // scale gives their length, 1.3 or 1.5.
      const Vector3f want = pellet->mBaseTrMatrix.getColumn(column) * s;
      const Vector3f got = navi->mBaseTrMatrix.getColumn(column);
      EXPECT_NEAR(got.x, want.x, 1e-5f) << column;
      EXPECT_NEAR(got.y, want.y, 1e-5f) << column;
      EXPECT_NEAR(got.z, want.z, 1e-5f) << column;
    }
    // Put down and up again, he walks from where he was carried to.
    press(Navi::kButtonA);
    end(navi);
    navi->mFsm->exec(navi);
    press(0);
    end(navi);
    navi->mFsm->exec(navi);
    ASSERT_EQ(navi->getStateID(), NSID_Walk);
    // Now he is in Walk and his matrix is built from his own position. Column 3, the translation,
    // shows that he kept the carried height of 34.
    navi->doAnimation();
    EXPECT_NEAR(navi->mPosition.x, 100.0f, 1e-4f);
    EXPECT_NEAR(navi->mBaseTrMatrix.getColumn(3).y, 34.0f, 1e-4f);
  }
}

TEST_F(NaviStateScriptedTest, TheOtherCaptainsWhistleWakesALyingCaptainAndItsPelletGoes) {
  Navi* player = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* lying = walking(1, Vector3f(50.0f, 0.0f, 0.0f));
  // Without a controller he is the captain nobody steers, and the whistle makes him follow.
  lying->mController = nullptr;
  lying->transit(NSID_Pellet, nullptr);
  ASSERT_NE(lying->mPellet, nullptr);
  // Kept before the whistle, because mPellet is null afterwards and the old pellet still has to be
  // asked whether it is alive.
  Creature* pellet = lying->mPellet;
  InteractFue whistle(player, false, true);
  EXPECT_TRUE(lying->stimulate(whistle));
  EXPECT_EQ(lying->getStateID(), NSID_Follow);
  EXPECT_EQ(lying->mPellet, nullptr);
  EXPECT_FALSE(pellet->isAlive());
}

// Walking into a bomb in versus with the stick pushed adds 3 a touch; the
// touch after the count reached 58 (the 21st) picks it up. Not outside
// versus, with the stick at half a push or less, a held bomb or another
// enemy.
TEST_F(NaviStateScriptedTest, InVersusABombPushedLongEnoughIsPickedUp) {
  // A creature whose enemy type can be chosen per case, as the pick-up depends on the type that
  // getEnemyTypeID() reports.
  struct Enemy : public world_test::TestCreature {
    int getEnemyTypeID() override { return mType; }
    int mType = NaviWalkState::kBombType;
  };
  const struct {
    const char* what;
    int mode;
    // The diagonal push of 0.6 on both axes counts, while 0.5 on both does not, though its length
    // is about 0.71. The limit is therefore not simply a stick length of 0.5.
    float stickX, stickY;
    int type;
    bool held;
    int pickedAt;  // touch number, 0: never
  } cases[] = {
      {"pushed in versus", kModeVersus, 0.8f, 0.0f, NaviWalkState::kBombType, false, 21},
      {"pushed diagonally", kModeVersus, -0.6f, 0.6f, NaviWalkState::kBombType, false, 21},
      {"story mode", kModeStory, 0.8f, 0.0f, NaviWalkState::kBombType, false, 0},
      {"half a push", kModeVersus, 0.5f, 0.5f, NaviWalkState::kBombType, false, 0},
      {"already held", kModeVersus, 0.8f, 0.0f, NaviWalkState::kBombType, true, 0},
      {"another enemy", kModeVersus, 0.8f, 0.0f, 35, false, 0},
  };
  Matrix34 hold;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gameSystem->mMode = static_cast<std::uint32_t>(c.mode);
    // Entering Walk has to start the push count anew: both pushed cases expect exactly 21 touches,
    // and a count left over from the case before would shorten the second.
    Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
    pad_->mMainStick.mX = c.stickX;
    pad_->mMainStick.mY = c.stickY;
    Enemy bomb;
    bomb.mObjectTypeID = 2;
    bomb.mType = c.type;
    bomb.setAlive(true);
    // A capture matrix that isn't null is what marks the bomb as already held.
    if (c.held) bomb.mCaptureMatrix = &hold;
    CollEvent touch;
    touch.mCollidingCreature = &bomb;
    int picked = 0;
    // After 19 touches the count is 57, still below 58. The 20th makes it 60, and the 21st finds
    // it high enough. Thirty touches leave room to show that the other cases do not pick the bomb
    // up.
    for (int i = 1; i <= 30 && picked == 0; ++i) {
      navi->mCurrentState->onCollision(navi, touch);
      if (navi->getStateID() == NSID_CarryBomb) picked = i;
    }
    EXPECT_EQ(picked, c.pickedAt);
    if (picked != 0) {
      EXPECT_EQ(static_cast<NaviCarryBombState*>(navi->mCurrentState)->mBomb, &bomb);
      bomb.mCaptureMatrix = nullptr;
    }
    // The bomb is a local of this pass, so he leaves the carrying state before it goes out of
    // scope.
    navi->transit(NSID_Walk, nullptr);
    bomb.mCaptureMatrix = nullptr;
  }
  pad_->mMainStick.mX = pad_->mMainStick.mY = 0.0f;
  gameSystem->mMode = kModeStory;
}

TEST_F(NaviStateScriptedTest, ABombIsHeldSeventeenAheadAndThrownAt260Out340Up) {
  Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mFaceDir = 0.6f;
  world_test::TestCreature bomb;
  bomb.setAlive(true);
  NaviCreatureArg arg(&bomb);
  navi->transit(NSID_CarryBomb, &arg);
  ASSERT_EQ(navi->getStateID(), NSID_CarryBomb);
  EXPECT_EQ(navi->mSoundObj->countOf(2217), 1);
  auto* carry = static_cast<NaviCarryBombState*>(navi->mCurrentState);
  // The bomb goes over his head while his legs keep walking.
  if (navi->mSecondaryAnimator.mMgr != nullptr) {
    EXPECT_TRUE(navi->isMotion(41));
    ASSERT_NE(navi->mSecondaryAnimator.mCurrentAnim, nullptr);
    EXPECT_EQ(navi->mSecondaryAnimator.mCurrentAnim->mId, FakeTuff::kMotionDash);
  } else {
    ADD_FAILURE() << "the captain has no motions";
  }
  // Column 3 of the hold matrix is the place of the bomb: 17 ahead along the facing gives about
  // (9.57, 4.8, 14.05) for a captain at the origin.
  const Vector3f hold = carry->mHoldMatrix.getColumn(3);
  // Facing 0.6 through the game's sine table: (0.5631993, 0.8263211).
  EXPECT_NEAR(hold.x, 0.5631993f * 17.0f, 1e-4f);
  EXPECT_NEAR(hold.y, 4.8f, 1e-4f);
  EXPECT_NEAR(hold.z, 0.8263211f * 17.0f, 1e-4f);
  // The bomb points at the matrix inside the state, so while it is held it takes its place from
  // there.
  EXPECT_EQ(bomb.mCaptureMatrix, &carry->mHoldMatrix);
  press(Navi::kButtonA);
  // The button starts the throw without letting go. The bomb leaves his hands when the motion's
  // key of type 1 arrives.
  navi->mFsm->exec(navi);
  EXPECT_EQ(carry->mThrowing, 1);
  SysShape::KeyEvent release;
  release.mType = 1;
  navi->onKeyEvent(release);
  EXPECT_EQ(bomb.mCaptureMatrix, nullptr);
  // The same facing as for the hold, now times 260: about 146.4 in x and 214.8 in z.
  EXPECT_NEAR(bomb.mVel.x, 0.5631993f * 260.0f, 1e-3f);
  EXPECT_FLOAT_EQ(bomb.mVel.y, 340.0f);
  EXPECT_NEAR(bomb.mVel.z, 0.8263211f * 260.0f, 1e-3f);
  EXPECT_EQ(navi->mSoundObj->countOf(2054), 1);
  end(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);

  // B lets a held bomb go; without a bomb there is nothing to carry.
  world_test::TestCreature other;
  other.setAlive(true);
  NaviCreatureArg second(&other);
  navi->transit(NSID_CarryBomb, &second);
  // Putting the bomb down needs no key of a motion: one tick with B ends the state and clears the
  // bomb's capture matrix.
  press(Navi::kButtonB);
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_EQ(other.mCaptureMatrix, nullptr);
  // With no argument there is no bomb, and the transition itself already ends in Walk.
  navi->transit(NSID_CarryBomb, nullptr);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
}

TEST_F(NaviStateScriptedTest, TheRiseIntoTheShipSpeedsUpBy720AndShrinksToAQuarter) {
  Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->transit(NSID_Demo_Ufo, nullptr);
  auto* ufo = static_cast<NaviDemo_UfoState*>(navi->mCurrentState);
  // There is no ship in this test, so the walk to it is skipped: the rise is phase 1, and its
  // start, goal and distance are filled in by hand.
  ufo->mSubState = 1;
  ufo->mStart = Vector3f(0.0f, 0.0f, 0.0f);
  ufo->mGoal = Vector3f(0.0f, 120.0f, 0.0f);
  ufo->mDistance = 120.0f;
  ufo->mRiseSpeed = 0.0f;
  ufo->mProgress = 0.0f;
  int ticks = 0;
  // Starts below zero so that the first tick's speed passes the growth check too.
  float lastSpeed = -1.0f;
  // The tick limit ends the test if the rise never reaches its goal.
  while (ufo->mSubState == 1 && ticks < 1000) {
    navi->mFsm->exec(navi);
    EXPECT_GT(ufo->mRiseSpeed, lastSpeed);
    lastSpeed = ufo->mRiseSpeed;
    ++ticks;
  }
  // At 60 ticks a second, 720 per second squared adds 12 to the speed each tick, so the final
  // speed follows from the number of ticks.
  EXPECT_NEAR(lastSpeed, 720.0f * ticks / 60.0f, 1e-2f);
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  // The scale falls by three quarters over the whole way: 1 - 0.75 = 0.25 when the progress is 1.
  // The tolerance allows for where the last tick lands.
  EXPECT_NEAR(navi->mScale.x, 1.0f - 0.75f * 1.0f, 0.05f) << "about a quarter at the goal";

  // A goal at the start: done at once, no division by zero.
  navi->transit(NSID_Demo_Ufo, nullptr);
  // The pointer from the first rise still serves, because the machine enters the same state object
  // again.
  ufo->mSubState = 1;
  ufo->mStart = ufo->mGoal = navi->mPosition;
  ufo->mDistance = 0.0f;
  ufo->mProgress = 0.0f;
  ufo->mRiseSpeed = 0.0f;
  navi->mFsm->exec(navi);
  EXPECT_EQ(ufo->mSubState, 2);
  EXPECT_FALSE(std::isnan(navi->mPosition.y));
}

TEST_F(NaviStateScriptedTest, TheHoleJumpLeaps240WithTheMapOffAndARouteWalkNeedsAGoal) {
  ItemHole::mgr = new ItemHole::Mgr();
  ItemHole::mgr->birth()->setPosition(Vector3f(0.0f, 0.0f, 40.0f), false);
  // A second hole much farther away, so that the check on z = 40 shows the nearest one being
  // chosen.
  ItemHole::mgr->birth()->setPosition(Vector3f(0.0f, 0.0f, 400.0f), false);
  Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->transit(NSID_Demo_HoleIn, nullptr);
  auto* hole = static_cast<NaviDemo_HoleInState*>(navi->mCurrentState);
  ASSERT_NE(hole->mHole, nullptr);
  EXPECT_FLOAT_EQ(hole->mHole->getPosition().z, 40.0f);
  navi->mFsm->exec(navi);
  EXPECT_EQ(hole->mSubState, 1) << "within 50";
  // In phase 1 he stands until the end key comes, so a tick without it must give no upward speed.
  navi->mFsm->exec(navi);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 0.0f) << "waits for its key";
  end(navi);
  navi->mFsm->exec(navi);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 240.0f);
  EXPECT_FLOAT_EQ(navi->mVelocity.z, 2.0f);
  // Map collision goes off with the leap, as the ground would otherwise stop him on his way into
  // the hole.
  EXPECT_NE(navi->mMoveFlags & FakeTuff::kMapCollisionOff, 0u);
  EXPECT_EQ(hole->mSubState, 2);

  // The leap left the map collision off, so it is turned on again before the next states are
  // tried.
  navi->setMapCollision(true);
  navi->transit(NSID_PathMove, nullptr);
  EXPECT_EQ(navi->getStateID(), NSID_Walk) << "no goal";
  common_test::PanicCapture panics;
  navi->transit(NSID_Climb, nullptr);
  EXPECT_EQ(panics.only(), "navi climb\n");
}

TEST_F(NaviStateScriptedTest, TheCaptainWalksToTheShipsDoorAtHalfSpeedAndRisesFromThereTowardItsGoal) {
  Navi* navi = walking(0, Vector3f(-40.0f, 0.0f, 90.0f));
  navi->transit(NSID_Demo_Ufo, nullptr);
  auto* ufo = static_cast<NaviDemo_UfoState*>(navi->mCurrentState);
  // No nest manager exists yet, so the state finds no ship. It has to stay in phase 0 with no
  // target velocity.
  navi->mFsm->exec(navi);
  EXPECT_EQ(ufo->mSubState, 0) << "no ship: it waits";
  EXPECT_FLOAT_EQ(ground(navi->mTargetVelocity), 0.0f);

  ItemOnyon::mgr = new ItemOnyon::Mgr();
  // The model's "goal" joint high above the ship: (5, 150, -10) in its
  // frame, (190, 150, -35) for the ship at (200, 0, -30) facing +x.
  test_support::Q3DModelWriter model;
  model.joint_names = {"root", "goal"};
  model.joint_translations = {{0.0f, 0.0f, 0.0f}, {5.0f, 150.0f, -10.0f}};
  model.joints = 2;
  const std::vector<std::uint8_t> file = model.build();
  auto* image = static_cast<std::uint8_t*>(QKRHeap::alloc(static_cast<std::uint32_t>(file.size()), 32, nullptr));
  std::memcpy(image, file.data(), file.size());
  // Index 2 is the same number that birth() gets as the kind below, so the ship is given this
  // model with its "goal" joint.
  ItemOnyon::mgr->mModelData[2] = Q3DModelLoader::loadModel(image, static_cast<std::uint32_t>(file.size()), 0x21020030);
  Onyon* ship = ItemOnyon::mgr->birth(2, 0);
  ASSERT_EQ(ItemOnyon::mgr->mSlots[4], ship);
  // A quarter turn takes the joint's (5, -10) in x and z to (-10, -5) in the world. Added to the
  // ship's place, that gives 190 and -35.
  ship->setFaceDir(1.5707964f);
  ship->setPosition(Vector3f(200.0f, 0.0f, -30.0f), false);
  const Vector3f goal = ship->getIntakePos();
  ASSERT_NEAR(length(goal - Vector3f(190.0f, 150.0f, -35.0f)), 0.0f, 1e-3f);
  const Vector3f door = ship->getDeliveryPos();
  ASSERT_NEAR(ground(door - ship->getPosition()), 135.0f, 0.01f);
  const float half = navi->getParms()->mNaviParms.mWalkSpeed() * 0.5f;
  int ticks = 0;
  for (; ticks < 2000; ++ticks) {
    // Measured before the tick, since the state decides from the place he has at that moment.
    const Vector3f to = door - navi->mPosition;
    navi->mFsm->exec(navi);
    if (ufo->mSubState != 0) break;
    // He is still walking, so he must be at least 30 from the door; closer than that the state
    // goes on to the rise.
    ASSERT_GE(ground(to), 30.0f) << ticks;
    const Vector3f v = navi->mTargetVelocity;
    EXPECT_NEAR(ground(v), half, 1e-3f) << ticks;
    // The cross product is zero when the velocity lies along the line to the door. Its size grows
    // with the distance, and so does the tolerance.
    EXPECT_NEAR(v.x * to.z - v.z * to.x, 0.0f, 1e-2f * ground(to)) << "toward the door, " << ticks;
    // The cross product would also be zero when walking straight away from the door; a positive
    // dot product rules that out.
    EXPECT_GT(v.x * to.x + v.z * to.z, 0.0f) << ticks;
    // Moves him by one tick of 1/60 second, as the state only sets the target velocity.
    navi->setPosition(navi->mPosition + v * (1.0f / 60.0f), false);
  }
  ASSERT_EQ(ufo->mSubState, 1);
  const Vector3f start = navi->mPosition;
  EXPECT_LT(ground(door - start), 30.0f);
  EXPECT_GT(ticks, 10) << "it walked there";
  EXPECT_FLOAT_EQ(ground(navi->mTargetVelocity), 0.0f) << "stopped";
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 0.0f);
  // The rise starts where it stopped and measures to the ship's goal.
  EXPECT_EQ(ufo->mStart.x, start.x);
  EXPECT_EQ(ufo->mStart.z, start.z);
  EXPECT_EQ(ufo->mGoal.y, goal.y);
  // The rise is measured in all three axes, unlike the walk to the door, which looks at the ground
  // distance alone.
  const Vector3f span = goal - start;
  EXPECT_NEAR(ufo->mDistance, std::sqrt(span.x * span.x + span.y * span.y + span.z * span.z), 1e-3f);
  EXPECT_FLOAT_EQ(ufo->mProgress, 0.0f);
  EXPECT_FLOAT_EQ(ufo->mRiseSpeed, 0.0f);
  // The count goes on from the walk, so the limit of 4000 covers both parts together.
  while (ufo->mSubState == 1 && ticks < 4000) {
    navi->mFsm->exec(navi);
    ++ticks;
  }
  EXPECT_GT(navi->mPosition.y, 100.0f) << "carried up toward the goal";
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
}

TEST_F(NaviStateScriptedTest, ARouteWalkGoesAtOneHundredFiftyAndTakesTheNextNodeWithinFifteen) {
  FlatMap map;
  // The map, route and finder are locals reached through globals and pointers, so these are set
  // back to null at the end of the test.
  mapMgr = &map;
  panics_.messages().clear();  // the map's water: no archive here
  GameRouteMgr route;
  // An L of four points; the goal lies beside the last one.
  const std::string text = test_support::route_text(
      {{{0, 0, 0}, 10, {1}}, {{120, 0, 0}, 10, {0, 2}}, {{120, 0, 90}, 10, {1, 3}}, {{-60, 0, 90}, 10, {2}}});
  RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  stream.setTextMode();
  route.read(stream);
  map.mRouteMgr = &route;
  Pathfinder finder;
  finder.setup(4, &route);
  pathfinder = &finder;

  Navi* navi = walking(0, Vector3f(40.0f, 0.0f, -7.0f));
  NaviPathMoveArg goal(Vector3f(-57.0f, 0.0f, 94.0f));
  navi->transit(NSID_PathMove, &goal);
  ASSERT_EQ(navi->getStateID(), NSID_PathMove);
  auto* move = static_cast<NaviPathMoveState*>(navi->mCurrentState);
  // A handle of 0 means no search, so this shows that entering the state has started one.
  ASSERT_NE(move->mHandle, 0u);
  navi->mFsm->exec(navi);
  EXPECT_EQ(move->mSubState, 0) << "the search runs";
  // The state only asks for the result; the test itself has to advance the finder until the search
  // is done.
  for (int i = 0; i < 50 && finder.check(move->mHandle) == PathfindContext::kSearching; ++i) finder.update();
  navi->mFsm->exec(navi);
  ASSERT_EQ(move->mSubState, 1);
  // Point 3 can be reached only from 2, and 2 from the start's side only through 1. The route thus
  // holds at least 1, 2 and 3, and four points if it begins at 0.
  ASSERT_GE(move->mNodeCount, 3);
  EXPECT_EQ(move->mNodes[move->mNodeCount - 1], 3) << "the point nearest the goal";
  EXPECT_EQ(move->mNodes[move->mNodeCount - 2], 2);

  int taken = 0;
  for (int tick = 0; tick < 2000 && navi->getStateID() == NSID_PathMove; ++tick) {
    const int node = move->mCurrentNode;
    // The node and the way to it are taken before the tick, because the tick may already move on
    // to the next node.
    const Vector3f to = route.getWayPoint(move->mNodes[node])->mPosition - navi->mPosition;
    navi->mFsm->exec(navi);
    // Reaching the last node ends the state within the tick, so there is no next node to compare
    // and the loop stops here.
    if (navi->getStateID() != NSID_PathMove) {
      EXPECT_LT(ground(to), 15.0f);
      EXPECT_EQ(node, move->mNodeCount - 1) << "past the last node";
      break;
    }
    const bool near = ground(to) < 15.0f;
    EXPECT_EQ(move->mCurrentNode, near ? node + 1 : node) << tick;
    taken += near ? 1 : 0;
    const Vector3f v = navi->mTargetVelocity;
    EXPECT_NEAR(ground(v), 150.0f, 1e-2f) << tick;
    // This holds on the tick that takes a node as well: the velocity still points at the node just
    // reached, and the turn toward the next one comes a tick later.
    EXPECT_NEAR(v.x * to.z - v.z * to.x, 0.0f, 1e-2f * ground(to) + 1e-3f) << "along d, " << tick;
    // At 150 a second a tick covers 2.5, far less than the radius of 15, so he can't step over a
    // node.
    navi->setPosition(navi->mPosition + v * (1.0f / 60.0f), false);
  }
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  // The last node is missing from the count because taking it leaves the state, and the loop
  // breaks before adding it.
  EXPECT_EQ(taken, move->mNodeCount - 1) << "every node but the last taken in turn";
  EXPECT_EQ(move->mHandle, 0u) << "the search released";
  // The walk ends near the last route point (-60, 0, 90), not at the goal of (-57, 0, 94) itself.
  EXPECT_LT(ground(navi->mPosition - Vector3f(-60.0f, 0.0f, 90.0f)), 15.0f);
  pathfinder = nullptr;
  map.mRouteMgr = nullptr;
  mapMgr = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
