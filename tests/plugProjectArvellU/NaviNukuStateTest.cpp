// The captain's pluck: the walk up to a sprout with its arrival thresholds
// and ways of giving up, the pull with its loop sound and the pluck in a
// row, and the second captain that helps and goes back to following.
#include "Game/NaviNukuState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/ItemTuffhead.h"
#include "Game/MoviePlayer.h"
#include "Game/NaviParms.h"
#include "Game/PlayData.h"
#include "Game/TuffState.h"
#include "Game/TuffStatePlant.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using namespace Game;
namespace TH = Game::ItemTuffhead;

// Builds an event with just its type set, so a test can signal the pull or the end of an animation
// without playing one.
SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

// Fixture for the pluck with a sprout manager, a movie player and captains without models. Tests
// mostly run the current state's `exec` directly and send its key events by hand, so each tick and
// each animation end happens exactly when the test says.
class NaviNukuStateTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    play_ = new PlayData();
    playData = play_;
    // The movie player is a member of the fixture, so TearDown only clears the global and must not
    // delete it.
    moviePlayer = &movie_;
    // Fixes the tick at a thirtieth of a second. The expected speeds rest on it: 0.5 units a tick
    // is 15 a second, and 100 a second is 3.33 units a tick.
    sys->mDeltaTime = 1.0f / 30.0f;
    TH::mgr = new TH::Mgr();
  }
  void TearDown() override {
    delete TH::mgr;
    TH::mgr = nullptr;
    moviePlayer = nullptr;
    playData = nullptr;
    delete play_;
    TuffWorldTest::TearDown();
  }
  // A waiting sprout (pluckable) of the colour and head.
  TH::Item* sprout(const Vector3f& at, int colour = Tuff::kRed, int head = TH::kBud) {
    TH::Item* item = TH::mgr->birth();
    TH::InitArg arg;
    arg.mColour = colour;
    arg.mHead = static_cast<std::int16_t>(head);
    arg.mStartSprouted = 1;
    item->init(&arg);
    item->setPosition(at, false);
    item->mFsm->transit(item, TH::kWait, nullptr);
    return item;
  }
  // A captain with the test motions, walking.
  Navi* walker(int index, const Vector3f& at) {
    Navi* navi = captain(index, at);
    // A captain who is already alive is not initialised again. After an `init` the position is set
    // once more.
    if (!navi->isAlive()) {
      navi->init(nullptr);
      navi->setPosition(at, false);
    }
    // Both animators get the fake motion set before the transit, so the states have motions to
    // start and `isMotion` has something to compare.
    navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
    navi->transit(NSID_Walk, nullptr);
    return navi;
  }
  // Sends the captain up to a sprout. `sentAlong` 1 marks the helper, who goes back to Follow
  // instead of Walk when he gives up.
  void adjust(Navi* navi, TH::Item* item, std::uint8_t sentAlong = 0) {
    NaviNukuAdjustArg arg(item, sentAlong);
    navi->transit(NSID_NukuAdjust, &arg);
  }
  // Asks the state machine, not the captain, for the state object, so its fields can still be read
  // after he has moved on to another state.
  static NaviNukuAdjustState* adjustState(Navi* navi) {
    return static_cast<NaviNukuAdjustState*>(navi->mFsm->getState(NSID_NukuAdjust));
  }
  static NaviNukuState* nukuState(Navi* navi) { return static_cast<NaviNukuState*>(navi->mFsm->getState(NSID_Nuku)); }
  // One tick of the captain's state and a move by its velocity (no map).
  void step(Navi* navi) {
    navi->mCurrentState->exec(navi);
    navi->setPosition(navi->getPosition() + navi->getVelocity() * sys->mDeltaTime, false);
  }
  // The plant creature pulled out by the captain (null for none).
  Tuff* pulled() {
    for (int i = 0; i < tuffs_->mMax; ++i) {
      if (tuffs_->isLive(i) && tuffs_->mArray[i].getStateID() == TUFF_Nukare) return &tuffs_->mArray[i];
    }
    return nullptr;
  }

  PlayData* play_ = nullptr;
  MoviePlayer movie_;
};

TEST_F(NaviNukuStateTest, TheCaptainStandsSixShortFacingTheSproutAndPullsOnlyInsideTheThresholds) {
  const Vector3f at(40.0f, 5.0f, 70.0f);
  const Vector3f start(0.0f, 5.0f, 30.0f);
  const float facing = wrapAngle(atan2Radian(40.0f, 40.0f));
  // The start and the sprout are 40 apart on both axes, so the six units split evenly: 4.243 each,
  // and the stand point is about (35.757, 65.757).
  const float short6 = 6.0f / std::sqrt(2.0f);
  // Each case puts the captain off the stand point (height, ground, facing)
  // and runs one tick.
  struct Case {
    float height;
    float ground;
    float turn;
    bool pulls;
  };
  // The pull needs a height difference under 10, a ground distance under 2 and a turn whose limit
  // lies between 0.314 and 0.3142. Height and ground are judged apart: -9.9 with 1.9 still pulls,
  // though the straight distance is about 10.08.
  const Case cases[] = {{9.9f, 0.0f, 0.0f, true},  {10.0f, 0.0f, 0.0f, false}, {-9.9f, 1.9f, 0.0f, true},
                        {0.0f, 2.0f, 0.0f, false}, {0.0f, 0.0f, 0.314f, true}, {0.0f, 0.0f, -0.3142f, false}};
  for (const Case& c : cases) {
    Navi* navi = walker(0, start);
    adjust(navi, sprout(at, Tuff::kYellow, TH::kFlower));
    ASSERT_EQ(navi->getStateID(), NSID_NukuAdjust);
    NaviNukuAdjustState* state = adjustState(navi);
    EXPECT_NEAR(state->mFacingTarget, facing, 1e-5f);
    EXPECT_NEAR(state->mStandPoint.x, 40.0f - short6, 1e-4f);
    EXPECT_NEAR(state->mStandPoint.z, 70.0f - short6, 1e-4f);
    EXPECT_TRUE(navi->isMotion(FakeTuff::kMotionWalk));
    EXPECT_EQ(navi->mMass, 0.0f) << "nothing pushes a captain walking up";
    EXPECT_TRUE(play_->isDemoFlag(0));

    // Places the captain off the stand point by exactly the case's amounts, so a single `exec`
    // decides between pulling and walking on.
    navi->setPosition(state->mStandPoint + Vector3f(c.ground, c.height, 0.0f), false);
    navi->setFaceDir(wrapAngle(facing + c.turn));
    navi->mCurrentState->exec(navi);
    EXPECT_EQ(navi->getStateID(), c.pulls ? NSID_Nuku : NSID_NukuAdjust)
        << c.height << " " << c.ground << " " << c.turn;
    if (!c.pulls) {
      // Not yet: a fifth of the turn, and on toward the stand point (at
      // 0.5 a tick when nearer than 100 a second).
      EXPECT_NEAR(angleDifference(navi->getFaceDir(), facing), c.turn * 0.8f, 1e-4f);
      // Two units away is less than one full tick of 3.33, so he creeps at 0.5 a tick, which is 15
      // a second. Cases with no ground offset expect no speed at all.
      EXPECT_NEAR(length(navi->getVelocity()), c.ground > 0.0f ? 15.0f : 0.0f, 1e-3f) << c.ground;
      EXPECT_EQ(navi->getVelocity(), navi->mTargetVelocity);
    }
    // Leaves the pluck states before the creatures and sprouts are killed, so the next case starts
    // from Walk with empty pools.
    navi->transit(NSID_Walk, nullptr);
    tuffs_->killAll();
    TH::mgr->killAll();
  }
}

TEST_F(NaviNukuStateTest, OnArrivalThePlantCreatureOfTheSproutIsPulledAndTheMassComesBackAfterThePull) {
  Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
  TH::Item* item = sprout(Vector3f(0.0f, 0.0f, 30.0f), Tuff::kYellow, TH::kFlower);
  adjust(navi, item);
  // The stand point is 24 units off, about eight ticks at 3.33 a tick. The limit of 40 just stops
  // the loop if he never arrives.
  for (int t = 0; t < 40 && navi->getStateID() == NSID_NukuAdjust; ++t) {
    EXPECT_EQ(navi->mMass, 0.0f);
    step(navi);
    if (t == 0) {
      EXPECT_NEAR(length(navi->getVelocity()), 100.0f, 1e-3f);
    }
  }
  ASSERT_EQ(navi->getStateID(), NSID_Nuku);
  // The sprout is used up on arrival and a plant creature takes its place, with its colour, head
  // and position. The captain's facing is set to the target exactly, not just within the
  // threshold.
  EXPECT_FALSE(item->isAlive());
  EXPECT_EQ(navi->getFaceDir(), adjustState(navi)->mFacingTarget);
  Tuff* tuff = pulled();
  ASSERT_NE(tuff, nullptr);
  EXPECT_EQ(tuff->mColourKind, Tuff::kYellow);
  EXPECT_EQ(tuff->mHappa, TH::kFlower);
  EXPECT_EQ(tuff->getPosition(), Vector3f(0.0f, 0.0f, 30.0f));
  EXPECT_EQ(tuff->mNavi, navi);
  EXPECT_TRUE(tuff->isMotion(44)) << "a single pluck";
  EXPECT_TRUE(navi->isMotion(NaviNukuState::kPullMotion));
  EXPECT_EQ(navi->mMass, 0.0f) << "still 0 while pulling";
  EXPECT_EQ(navi->mSoundObj->last(), 2051);

  // The end of the animation ends the pull. The mass stays 0 through both pluck states and returns
  // to 1 on this exit, together with a cooldown of 10.
  nukuState(navi)->onKeyEvent(navi, key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_EQ(navi->mMass, 1.0f);
  EXPECT_EQ(navi->mActionCooldown, 10);
}

TEST_F(NaviNukuStateTest, TheWalkUpEndsOnElevenWallHitsAHeldBACutSceneAGoneSproutOrNoRoomForAPlantCreature) {
  struct Case {
    const char* what;
    std::uint8_t sentAlong;
    int leavesFor;
  };
  // `sentAlong` changes two things: giving up leads to Follow instead of Walk, and a held B is
  // ignored. Ten wall hits are still tolerated; the eleventh ends the walk.
  const Case cases[] = {{"ten wall hits", 0, NSID_NukuAdjust}, {"eleven wall hits", 0, NSID_Walk},
                        {"eleven wall hits", 1, NSID_Follow},  {"B held", 0, NSID_Walk},
                        {"B held", 1, NSID_NukuAdjust},        {"cut scene", 0, NSID_Walk},
                        {"cut scene", 1, NSID_Follow},         {"sprout gone", 1, NSID_Follow},
                        {"no room", 0, NSID_Walk}};
  for (const Case& c : cases) {
    const std::string what = c.what;
    Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
    // A helper normally has no pad. The B case keeps it, so the test shows that the button is
    // ignored and not merely out of reach.
    if (c.sentAlong != 0 && what != "B held") navi->mController = nullptr;
    TH::Item* item = sprout(Vector3f(0.0f, 0.0f, 100.0f));
    // Starts from a count other than 0, so the reset on giving up can be seen.
    navi->mPluckingInRow = 3;
    adjust(navi, item, c.sentAlong);
    WallEvent wall;
    if (what == "ten wall hits") {
      for (int i = 0; i < 10; ++i) navi->mCurrentState->onWallHit(navi, wall);
    } else if (what == "eleven wall hits") {
      // The hits are only reported here; the captain gives up in the `exec` that follows.
      for (int i = 0; i < 11; ++i) navi->mCurrentState->onWallHit(navi, wall);
    } else if (what == "B held") {
      pad_->mButton.mButton = Navi::kButtonB;
    } else if (what == "cut scene") {
      movie_.mFlags |= MoviePlayer::kActive;
    } else if (what == "sprout gone") {
      item->kill(nullptr);
    } else if (what == "no room") {
      // At the sprout, with every slot of the plant creatures used.
      navi->setPosition(adjustState(navi)->mStandPoint, false);
      TuffMgr::sBirthMode = 1;
      // Takes slots until `born` returns null, so the pull has none left for its creature. The
      // sprout must then survive.
      while (born() != nullptr) {
      }
      TuffMgr::sBirthMode = 0;
    }
    navi->mCurrentState->exec(navi);
    EXPECT_EQ(navi->getStateID(), c.leavesFor) << what << " sent along " << int(c.sentAlong);
    if (c.leavesFor != NSID_NukuAdjust) {
      EXPECT_EQ(navi->mPluckingInRow, 0) << what;
      EXPECT_EQ(navi->mMass, 1.0f) << what;
      EXPECT_EQ(adjustState(navi)->mWallHits, 0) << what;
    }
    if (what == "no room") {
      EXPECT_TRUE(item->isAlive()) << "the sprout stays";
    }
    // The movie flags and the pad belong to the fixture and carry over between cases, so both are
    // cleared and the captain gets back the pad that a helper case took away.
    movie_.mFlags &= ~MoviePlayer::kActive;
    pad_->mButton.mButton = 0;
    navi->mController = pad_;
    navi->transit(NSID_Walk, nullptr);
    tuffs_->killAll();
    TH::mgr->killAll();
  }
}

TEST_F(NaviNukuStateTest, TheCaptainSlidesPastAPushableCreatureButIgnoresCaptainsAndNests) {
  Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
  adjust(navi, sprout(Vector3f(0.0f, 0.0f, 200.0f)));
  world_test::TestCreature rock;
  rock.setPosition(Vector3f(0.0f, 0.0f, 20.0f), false);
  rock.setPushable(true);
  CollEvent touch;
  touch.mCollidingCreature = &rock;
  // The collision only records something to avoid. The next `exec` turns the velocity aside and
  // clears the count, so a single touch bends the path for one tick.
  navi->mCurrentState->onCollision(navi, touch);
  EXPECT_EQ(adjustState(navi)->mAvoidCount, 1);
  navi->mCurrentState->exec(navi);
  // Straight at the creature: 0.65 across and 0.35 on, at the same speed.
  const Vector3f v = navi->getVelocity();
  EXPECT_NEAR(length(v), 100.0f, 1e-3f);
  // The direction (0.65, 0.35) is about 0.738 long, so at speed 100 some 47.4 goes forward and
  // 88.0 sideways.
  EXPECT_NEAR(v.z / length(v), 0.35f / std::sqrt(0.65f * 0.65f + 0.35f * 0.35f), 1e-4f);
  EXPECT_EQ(adjustState(navi)->mAvoidCount, 0);
  navi->mCurrentState->exec(navi);
  EXPECT_NEAR(navi->getVelocity().z, 100.0f, 1e-3f) << "one tick only";

  rock.setPushable(false);
  navi->mCurrentState->onCollision(navi, touch);
  EXPECT_EQ(adjustState(navi)->mAvoidCount, 0) << "an unpushable creature";
  Tuff* tuff = born();
  // Set pushable so that only its being a plant creature can explain why it is not avoided.
  touch.mCollidingCreature = tuff;
  tuff->setPushable(true);
  navi->mCurrentState->onCollision(navi, touch);
  EXPECT_EQ(adjustState(navi)->mAvoidCount, 0) << "a plant creature";

  Navi* other = captain(1, Vector3f(5.0f, 0.0f, 0.0f));
  // This type number makes the same creature count as a nest, which the captain passes through. A
  // plant creature still collides with him, although he does not steer around it.
  rock.mObjectTypeID = 1026;
  EXPECT_TRUE(navi->mCurrentState->ignoresCollisionWith(navi, other));
  EXPECT_TRUE(navi->mCurrentState->ignoresCollisionWith(navi, &rock)) << "a nest";
  EXPECT_FALSE(navi->mCurrentState->ignoresCollisionWith(navi, tuff));
}

TEST_F(NaviNukuStateTest, ThePullsLoopSoundNeedsTheParameterAndLettingGoOfAPlucksTheNextSproutInARow) {
  NaviParms::Parms& parms = captain(0, Vector3f())->getParms()->mNaviParms;
  // p042 0 (its default): the count goes below 0 and 10273 never plays.
  for (const int loops : {0, 2}) {
    parms.mPluckLoopCount.mValue = loops;
    Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
    NaviFlagArg arg(false);
    navi->transit(NSID_Nuku, &arg);
    NaviNukuState* nuku = nukuState(navi);
    for (int pull = 1; pull <= 3; ++pull) {
      nuku->onKeyEvent(navi, key(NaviNukuState::kPullKey));
      EXPECT_EQ(nuku->mLoopCount, loops - pull);
      EXPECT_EQ(navi->mSoundObj->countOf(10273), loops != 0 && pull >= loops ? 1 : 0) << loops << " pull " << pull;
    }
    EXPECT_EQ(nuku->mLoopDone, loops != 0 ? 1 : 0);
    EXPECT_EQ(nuku->mPullSeen, 1);
    // Empties the log so the next case counts its sounds from zero.
    navi->mSoundObj->clearLog();
  }
  // The parameter is put back because the rest of the test uses the same captain's parameters.
  parms.mPluckLoopCount.mValue = 0;

  // A held first, then let go: every tick counts, the end of the pull
  // walks to the next sprout within p060, which is pulled in a row.
  Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
  TH::Item* first = sprout(Vector3f(0.0f, 0.0f, 10.0f));
  TH::Item* next = sprout(Vector3f(150.0f, 0.0f, 0.0f), Tuff::kBlue);
  adjust(navi, first);
  // Jumps to the stand point so the next `exec` starts the pull without the walk.
  navi->setPosition(adjustState(navi)->mStandPoint, false);
  navi->mCurrentState->exec(navi);
  ASSERT_EQ(navi->getStateID(), NSID_Nuku);
  navi->mCurrentState->exec(navi);
  EXPECT_EQ(navi->mPluckingInRow, 0) << "A not yet held";
  pad_->mButton.mButton = Navi::kButtonA;
  navi->mCurrentState->exec(navi);
  pad_->mButton.mButton = 0;
  // One tick with A held and three after letting go give 3, not 4: A must have been held before
  // and be released for a tick to count.
  for (int t = 0; t < 3; ++t) navi->mCurrentState->exec(navi);
  EXPECT_EQ(navi->mPluckingInRow, 3);
  EXPECT_EQ(nukuState(navi)->mContinue, 1);
  nukuState(navi)->onKeyEvent(navi, key(SysShape::KeyEvent::kAnimationEnd));
  ASSERT_EQ(navi->getStateID(), NSID_NukuAdjust);
  EXPECT_EQ(adjustState(navi)->mSprout, next);
  EXPECT_EQ(navi->mPluckingInRow, 3) << "kept while plucking in a row";
  // Removes the first creature, so `pulled` below can only find the one from the second sprout.
  tuffs_->killAll();
  navi->setPosition(adjustState(navi)->mStandPoint, false);
  // The jump skips the gradual turn, so the facing is set by hand; otherwise the turn limit could
  // hold back the pull.
  navi->setFaceDir(adjustState(navi)->mFacingTarget);
  navi->mCurrentState->exec(navi);
  ASSERT_EQ(navi->getStateID(), NSID_Nuku);
  EXPECT_TRUE(navi->isMotion(NaviNukuState::kPullInRowMotion));
  ASSERT_NE(pulled(), nullptr);
  EXPECT_TRUE(pulled()->isMotion(45)) << "pulled in a row";

  // A long row stays a row: the count stops at 255.
  navi->mPluckingInRow = 254;
  // Set directly in place of a press and release on the pad. Three ticks from 254 would reach 257,
  // but the count must hold at 255.
  nukuState(navi)->mAHeld = 1;
  for (int t = 0; t < 3; ++t) navi->mCurrentState->exec(navi);
  EXPECT_EQ(navi->mPluckingInRow, 255);

  // Nothing more in reach: Walk, and the row ends.
  nukuState(navi)->onKeyEvent(navi, key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_EQ(navi->mPluckingInRow, 0);
}

TEST_F(NaviNukuStateTest, APressOfANearASproutPlucksItAndTheFollowingCaptainHelpsThenFollowsAgain) {
  Navi* navi = walker(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* other = walker(1, Vector3f(-30.0f, 0.0f, 0.0f));
  // Without a pad the second captain can follow and be sent along as the helper.
  other->mController = nullptr;
  NaviFlagArg follow(false);
  other->transit(NSID_Follow, &follow);
  ASSERT_EQ(other->getStateID(), NSID_Follow);
  TH::Item* near = sprout(Vector3f(0.0f, 0.0f, 20.0f));
  TH::Item* second = sprout(Vector3f(-60.0f, 0.0f, 40.0f), Tuff::kBlue);
  pad_->mButton.mTrigger = pad_->mButton.mButton = Navi::kButtonA;
  navi->mCurrentState->exec(navi);
  // The press lasts a single tick. A stays held, but the helper has no pad to read it from.
  pad_->mButton.mTrigger = 0;
  ASSERT_EQ(navi->getStateID(), NSID_NukuAdjust);
  // Both captains change state within the first one's single `exec`, and the helper gets the other
  // sprout, not the one already taken.
  ASSERT_EQ(other->getStateID(), NSID_NukuAdjust);
  EXPECT_EQ(adjustState(other)->mSprout, second);
  // Only the helper is stepped, so the first captain never reaches his sprout and it must still be
  // alive below. The helper has 44 units to go, about 13 ticks.
  for (int t = 0; t < 60 && other->getStateID() == NSID_NukuAdjust; ++t) step(other);
  ASSERT_EQ(other->getStateID(), NSID_Nuku);
  EXPECT_FALSE(second->isAlive());
  EXPECT_TRUE(near->isAlive()) << "the first captain's sprout";
  // The helper never plucks in a row, and follows again when its pull ends.
  for (int t = 0; t < 3; ++t) other->mCurrentState->exec(other);
  EXPECT_EQ(other->mPluckingInRow, 0);
  nukuState(other)->onKeyEvent(other, key(SysShape::KeyEvent::kAnimationEnd));
  EXPECT_EQ(other->getStateID(), NSID_Follow);
}

}  // namespace
