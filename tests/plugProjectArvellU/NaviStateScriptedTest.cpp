// The captain's special and scripted moves as the game runs them: lying
// as the "vesk" pellet and getting up or being whistled awake, holding and
// throwing a bomb, rising into the ship, jumping into a hole, a route walk
// without a goal and the retired climb.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Game/BaseItem.h"
#include "Game/Interaction.h"
#include "Game/NaviState.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "TSM/Navi.h"
#include "musl_math.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/PanicCapture.h"

namespace {

using namespace Game;

class NaviStateScriptedTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    playData->setDemoFlag(39);
    gameSystem->setFlag(GameSystem::kPlayActive);
    gameSystem->mTimeMgr->mDayCount = 1;
    PelletList::clear();
    PelletList::add(1, "vesk");
    pelletMgr = new PelletMgr();
    pelletMgr->setupResources();
  }
  void TearDown() override {
    delete pelletMgr;
    pelletMgr = nullptr;
    PelletList::clear();
    delete ItemHole::mgr;
    ItemHole::mgr = nullptr;
    delete playData_;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  Navi* walking(int index, const Vector3f& at) {
    Navi* navi = captain(index, at);
    navi->init(nullptr);
    navi->setPosition(at, false);
    navi->mController = pad_;
    navi->setAlive(true);
    navi->transit(NSID_Walk, nullptr);
    return navi;
  }
  void press(std::uint32_t bits) { pad_->mButton.mTrigger = bits; }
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
      const float s = index == 0 ? 1.3f : 1.5f;
      EXPECT_FLOAT_EQ(pellet->mScale.y, s) << index;
      EXPECT_FLOAT_EQ(pellet->getPosition().y, 25.0f) << "raised by 5";
      EXPECT_FALSE(navi->isCollisionActive());
      press(0);
      navi->mFsm->exec(navi);
      EXPECT_EQ(static_cast<NaviPelletState*>(navi->mCurrentState)->mPhase, 0);
      end(navi);
      press(button);
      navi->mFsm->exec(navi);
      auto* lying = static_cast<NaviPelletState*>(navi->mCurrentState);
      EXPECT_EQ(lying->mPhase, 2) << button;
      press(0);
      end(navi);
      navi->mFsm->exec(navi);
      EXPECT_EQ(navi->getStateID(), NSID_Walk);
      EXPECT_EQ(navi->mPellet, nullptr);
      EXPECT_TRUE(navi->isCollisionActive());
    }
  }
}

TEST_F(NaviStateScriptedTest, TheOtherCaptainsWhistleWakesALyingCaptainAndItsPelletGoes) {
  Navi* player = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* lying = walking(1, Vector3f(50.0f, 0.0f, 0.0f));
  lying->mController = nullptr;
  lying->transit(NSID_Pellet, nullptr);
  ASSERT_NE(lying->mPellet, nullptr);
  Creature* pellet = lying->mPellet;
  InteractFue whistle(player, false, true);
  EXPECT_TRUE(lying->stimulate(whistle));
  EXPECT_EQ(lying->getStateID(), NSID_Follow);
  EXPECT_EQ(lying->mPellet, nullptr);
  EXPECT_FALSE(pellet->isAlive());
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
  const Vector3f hold = carry->mHoldMatrix.getColumn(3);
  EXPECT_NEAR(hold.x, musl_sinf(0.6f) * 17.0f, 1e-4f);
  EXPECT_NEAR(hold.y, 4.8f, 1e-4f);
  EXPECT_NEAR(hold.z, musl_cosf(0.6f) * 17.0f, 1e-4f);
  EXPECT_EQ(bomb.mCaptureMatrix, &carry->mHoldMatrix);
  press(Navi::kButtonA);
  navi->mFsm->exec(navi);
  EXPECT_EQ(carry->mThrowing, 1);
  SysShape::KeyEvent release;
  release.mType = 1;
  navi->onKeyEvent(release);
  EXPECT_EQ(bomb.mCaptureMatrix, nullptr);
  EXPECT_NEAR(bomb.mVel.x, musl_sinf(0.6f) * 260.0f, 1e-3f);
  EXPECT_FLOAT_EQ(bomb.mVel.y, 340.0f);
  EXPECT_NEAR(bomb.mVel.z, musl_cosf(0.6f) * 260.0f, 1e-3f);
  EXPECT_EQ(navi->mSoundObj->countOf(2054), 1);
  end(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);

  // B lets a held bomb go; without a bomb there is nothing to carry.
  world_test::TestCreature other;
  other.setAlive(true);
  NaviCreatureArg second(&other);
  navi->transit(NSID_CarryBomb, &second);
  press(Navi::kButtonB);
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_EQ(other.mCaptureMatrix, nullptr);
  navi->transit(NSID_CarryBomb, nullptr);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
}

TEST_F(NaviStateScriptedTest, TheRiseIntoTheShipSpeedsUpBy720AndShrinksToAQuarter) {
  Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->transit(NSID_Demo_Ufo, nullptr);
  auto* ufo = static_cast<NaviDemo_UfoState*>(navi->mCurrentState);
  ufo->mSubState = 1;
  ufo->mStart = Vector3f(0.0f, 0.0f, 0.0f);
  ufo->mGoal = Vector3f(0.0f, 120.0f, 0.0f);
  ufo->mDistance = 120.0f;
  ufo->mRiseSpeed = 0.0f;
  ufo->mProgress = 0.0f;
  int ticks = 0;
  float lastSpeed = -1.0f;
  while (ufo->mSubState == 1 && ticks < 1000) {
    navi->mFsm->exec(navi);
    EXPECT_GT(ufo->mRiseSpeed, lastSpeed);
    lastSpeed = ufo->mRiseSpeed;
    ++ticks;
  }
  EXPECT_NEAR(lastSpeed, 720.0f * ticks / 60.0f, 1e-2f);
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_NEAR(navi->mScale.x, 1.0f - 0.75f * 1.0f, 0.05f) << "about a quarter at the goal";

  // A goal at the start: done at once, no division by zero.
  navi->transit(NSID_Demo_Ufo, nullptr);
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
  ItemHole::mgr->birth()->setPosition(Vector3f(0.0f, 0.0f, 400.0f), false);
  Navi* navi = walking(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->transit(NSID_Demo_HoleIn, nullptr);
  auto* hole = static_cast<NaviDemo_HoleInState*>(navi->mCurrentState);
  ASSERT_NE(hole->mHole, nullptr);
  EXPECT_FLOAT_EQ(hole->mHole->getPosition().z, 40.0f);
  navi->mFsm->exec(navi);
  EXPECT_EQ(hole->mSubState, 1) << "within 50";
  navi->mFsm->exec(navi);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 0.0f) << "waits for its key";
  end(navi);
  navi->mFsm->exec(navi);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 240.0f);
  EXPECT_FLOAT_EQ(navi->mVelocity.z, 2.0f);
  EXPECT_NE(navi->mMoveFlags & FakeTuff::kMapCollisionOff, 0u);
  EXPECT_EQ(hole->mSubState, 2);

  navi->setMapCollision(true);
  navi->transit(NSID_PathMove, nullptr);
  EXPECT_EQ(navi->getStateID(), NSID_Walk) << "no goal";
  common_test::PanicCapture panics;
  navi->transit(NSID_Climb, nullptr);
  EXPECT_EQ(panics.only(), "navi climb\n");
}

}  // namespace
