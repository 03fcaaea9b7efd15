// The captain's squad commands over a real plate and tuffs: the C-stick's
// shape, swing and hold, the idle bands and the resting direction, the
// pluck search, the next tuff, the throw's launch, the disband into
// colour groups, lying down on a held X, the sprays and the cut scene's
// orders to the squad and to every tuff.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/AIConstants.h"
#include "Game/BaseItem.h"
#include "Game/CellPyramid.h"
#include "Game/CollPart.h"
#include "Game/Onyon.h"
#include "Game/TuffAINest.h"
#include "support/world_writers.h"
#include "sysCommonU/Stream.h"
#include "Game/GameSystem.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TuffAI.h"
#include "TSM/Navi.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using namespace Game;

constexpr float kPi = 3.1415927f;

class NaviSquadTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void TearDown() override {
    delete ItemTuffhead::mgr;
    ItemTuffhead::mgr = nullptr;
    NaviRequests::get() = NaviRequests();
    tuff_test::TuffWorldTest::TearDown();
  }
  // A tuff of the colour following the captain at the position.
  Tuff* follower(Navi* navi, int colour, const Vector3f& at) {
    Tuff* tuff = born(colour);
    tuff->setPosition(at, false);
    tuff->mNavi = navi;
    TuffAI::ActFormationInitArg arg(navi, 0, 0);
    tuff->mBrain->start(0, &arg);
    return tuff;
  }
  // The C-stick pointing along the world angle (no camera) at the length.
  void cstick(float angle, float m) {
    pad_->mSubStick.mX = -sinByTable(angle) * m;
    pad_->mSubStick.mY = cosByTable(angle) * m;
  }
  ItemTuffhead::Item* sprout(const Vector3f& at, int colour) {
    if (ItemTuffhead::mgr == nullptr) ItemTuffhead::mgr = new ItemTuffhead::Mgr();
    ItemTuffhead::Item* item = ItemTuffhead::mgr->birth();
    ItemTuffhead::InitArg arg;
    arg.mColour = colour;
    arg.mStartSprouted = 1;
    item->init(&arg);
    item->setPosition(at, false);
    // Pluckable: waiting with its head out.
    item->mFsm->transit(item, ItemTuffhead::kWait, nullptr);
    return item;
  }
};

TEST_F(NaviSquadTest, TheCStickShapesSwingsAndSpeedsTheFormation) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  for (int i = 0; i < 6; ++i) follower(navi, 1, Vector3f(static_cast<float>(i) * 10.0f, 0.0f, -30.0f));
  CPlate& plate = *navi->mPlate;
  ASSERT_EQ(plate.mUsedCount, 6);

  // Length: 0.05 is ignored; above it m' = (m - 0.05) / 0.95 gives the
  // shape m' / 0.9 * 0.6 below 0.9 and 1.0 from there.
  struct Shape {
    float m;
    bool active;
    float shape;
  };
  for (const Shape& c : {Shape{0.05f, false, 0.0f}, Shape{0.5f, true, (0.45f / 0.95f) / 0.9f * 0.6f},
                         Shape{0.95f, true, 1.0f}}) {
    cstick(0.0f, c.m);
    navi->steerFormation();
    EXPECT_EQ(navi->isCStickActive(), c.active) << c.m;
    CPlate reference(10);
    reference.setSlotNum(6, c.shape);
    EXPECT_FLOAT_EQ(plate.mWidth, reference.mWidth) << c.m;
  }

  // Swing: under 120 degrees 40 % of the way, beyond at once.
  struct Swing {
    float from, to, expected;
  };
  for (const Swing& c : {Swing{0.0f, 1.5f, 0.6f}, Swing{0.0f, 2.2f, 2.2f}, Swing{1.0f, 0.2f, 0.68f}}) {
    plate.mAngle = c.from;
    cstick(c.to, 0.8f);
    navi->steerFormation();
    EXPECT_NEAR(navi->mFormationAngle, c.expected, 2e-3f) << c.to;
  }

  // Held for 40 ticks the plate leads by three head offsets.
  pad_->mSubStick.mX = 0.0f;
  pad_->mSubStick.mY = 0.0f;
  navi->steerFormation();
  const float head = plate.mParms.mHeadOffset();
  for (int t = 1; t <= 40; ++t) {
    cstick(0.0f, 0.8f);
    navi->steerFormation();
    const float lead = length(plate.mOrigin - navi->mPosition) - plate.mDepth;
    EXPECT_NEAR(lead, t < 40 ? head : 3.0f * head, 1e-3f) << "tick " << t;
  }
}

TEST_F(NaviSquadTest, TheIdleBandsKeepReSortOrPlaceThePlateAndTheRestDirectionHoldsBelowFifty) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mFaceDir = 0.5f;
  Tuff* near = follower(navi, 0, Vector3f(0.0f, 0.0f, 10.0f));
  Tuff* far = follower(navi, 0, Vector3f(0.0f, 0.0f, 100.0f));
  CPlate& plate = *navi->mPlate;
  navi->mFormationLatch = 1;

  // Near: band 0, the plate stays, a re-sort is due.
  plate.setPos(Vector3f(300.0f, 0.0f, 0.0f), 1.0f, Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
  navi->steerFormation();
  EXPECT_EQ(navi->mDistanceBand, 0);
  EXPECT_EQ(navi->mResortFlag, 1);
  EXPECT_FLOAT_EQ(plate.mCaptainPosition.x, 300.0f) << "the plate stays where it is";

  // Middle: band 1, the plate follows on its side of the captain, the
  // pattern keeps its angle.
  near->setPosition(Vector3f(0.0f, 0.0f, 30.0f), false);
  plate.mCentre = Vector3f(-50.0f, 0.0f, 0.0f);
  plate.mAngle = 1.0f;
  navi->steerFormation();
  EXPECT_EQ(navi->mDistanceBand, 1);
  EXPECT_EQ(navi->mBandTicks, 0);
  EXPECT_FLOAT_EQ(plate.mAngle, 1.0f);
  EXPECT_LT(plate.mOrigin.x, -1.0f) << "toward the plate's centre";
  EXPECT_NEAR(plate.mOrigin.z, 0.0f, 1e-3f);
  navi->steerFormation();
  EXPECT_EQ(navi->mBandTicks, 1) << "staying in the band counts";

  // Far: band 2, the re-sort puts the nearer tuff first and the plate is
  // placed behind the captain.
  near->setPosition(Vector3f(0.0f, 0.0f, 90.0f), false);
  far->setPosition(Vector3f(0.0f, 0.0f, 60.0f), false);
  ASSERT_EQ(plate.mSlots[0].mTuff, near);
  navi->steerFormation();
  EXPECT_EQ(navi->mDistanceBand, 2);
  EXPECT_EQ(navi->mResortFlag, 0);
  EXPECT_EQ(plate.mSlots[0].mTuff, far);
  EXPECT_NEAR(plate.mAngle, 0.5f + kPi, 1e-5f);
  EXPECT_EQ(navi->isSquadAtRest(), false);

  // After the C-stick: standing still keeps its direction, walking at 50
  // turns the squad behind the captain for good.
  cstick(2.0f, 0.8f);
  navi->steerFormation();
  pad_->mSubStick.mX = pad_->mSubStick.mY = 0.0f;
  struct Rest {
    float speed;
    float angle;
    std::uint8_t latch;
  };
  for (const Rest& c : {Rest{49.0f, navi->mFormationAngle, 0}, Rest{50.0f, 0.5f + kPi, 1}, Rest{0.0f, 0.5f + kPi, 1}}) {
    navi->mTargetVelocity = Vector3f(c.speed, 0.0f, 0.0f);
    navi->steerFormation();
    EXPECT_NEAR(plate.mAngle, c.angle, 1e-5f) << c.speed;
    EXPECT_EQ(navi->mFormationLatch, c.latch) << c.speed;
  }
}

TEST_F(NaviSquadTest, ThePluckSearchReachesTwentyFourUpAndInVersusOnlyTheTeamsColour) {
  struct Case {
    float height;
    int mode;
    int colour;
    bool found;
  };
  const Case cases[] = {
      {24.0f, kModeStory, 0, true},   {25.0f, kModeStory, 0, false}, {-24.0f, kModeStory, 2, true},
      {0.0f, kModeVersus, 1, true},  {0.0f, kModeVersus, 0, false},
  };
  for (const Case& c : cases) {
    gameSystem->mMode = c.mode;
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->transit(NSID_Walk, nullptr);
    delete ItemTuffhead::mgr;
    ItemTuffhead::mgr = nullptr;
    sprout(Vector3f(20.0f, c.height, 0.0f), c.colour);
    EXPECT_EQ(navi->searchSprout(), c.found) << c.height << " mode " << c.mode << " colour " << c.colour;
    EXPECT_EQ(navi->getStateID(), c.found ? NSID_NukuAdjust : NSID_Walk);
  }
  gameSystem->mMode = kModeStory;

  // The second captain, following, is sent to the next sprout within 200.
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Navi* other = captain(1, Vector3f(50.0f, 0.0f, 0.0f));
  other->mController = nullptr;
  navi->transit(NSID_Walk, nullptr);
  other->transit(NSID_Follow, nullptr);
  delete ItemTuffhead::mgr;
  ItemTuffhead::mgr = nullptr;
  ItemTuffhead::Item* first = sprout(Vector3f(10.0f, 0.0f, 0.0f), 0);
  ItemTuffhead::Item* second = sprout(Vector3f(150.0f, 0.0f, 0.0f), 0);
  ASSERT_TRUE(navi->searchSprout());
  EXPECT_EQ(static_cast<NaviNukuAdjustState*>(navi->mCurrentState)->mSprout, first);
  ASSERT_EQ(other->getStateID(), NSID_NukuAdjust);
  auto* sent = static_cast<NaviNukuAdjustState*>(other->mCurrentState);
  EXPECT_EQ(sent->mSprout, second);
  EXPECT_EQ(sent->mSentAlong, 1);
}

TEST_F(NaviSquadTest, TheNextTuffIsTheNearestHoldableFollowerWithinTwoHundred) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* beyond = follower(navi, 0, Vector3f(201.0f, 0.0f, 0.0f));
  navi->pickNextTuff();
  EXPECT_EQ(navi->mNextTuff, nullptr) << "201 away";
  Tuff* inside = follower(navi, 1, Vector3f(0.0f, 50.0f, 199.0f));
  Tuff* flying = follower(navi, 2, Vector3f(5.0f, 0.0f, 0.0f));
  flying->mFsm->transit(flying, TUFF_Flying, nullptr);
  navi->pickNextTuff();
  EXPECT_EQ(navi->mNextTuff, inside) << "on the ground plane, a flying one does not count";
  inside->mNavi = nullptr;
  navi->pickNextTuff();
  EXPECT_EQ(navi->mNextTuff, nullptr) << "only this captain's tuffs";
  (void)beyond;
}

TEST_F(NaviSquadTest, TheLaunchMeetsItsHeightAtHalfTheLandingTimeAndBlackFallsOnTheTargetFromTheApex) {
  Navi* navi = captain(0, Vector3f(10.0f, 5.0f, 20.0f));
  navi->mFaceDir = 0.0f;
  navi->mIdleTime = 1.0f;
  const float g = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  const NaviParms::Parms& p = navi->getParms()->mNaviParms;
  struct Case {
    int colour;
    float height;
    float time;
  };
  const Case cases[] = {
      {Tuff::kRed, p.mThrowHeightMin(), p.mLandingTime() * 0.5f},
      {Tuff::kYellow, p.mThrowHeightYellow(), p.mLandingTime() * 0.5f},
      {Tuff::kBlack, p.mThrowHeightBlack(), p.mLandingTime() * 0.25f},
  };
  const Vector3f target(10.0f, 5.0f, 145.0f);
  for (const Case& c : cases) {
    Tuff* tuff = follower(navi, c.colour, Vector3f(0.0f, 0.0f, 0.0f));
    navi->launchTuff(tuff, target);
    const Vector3f start = tuff->getPosition();
    EXPECT_FLOAT_EQ(start.y, 15.0f) << "10 up";
    EXPECT_FLOAT_EQ(start.z, 5.0f) << "15 behind";
    const float vy = c.height / c.time + g * 0.5f * c.time;
    EXPECT_FLOAT_EQ(tuff->mVelocity.y, vy) << c.colour;
    // The height above the start at time T is H.
    EXPECT_NEAR(vy * c.time - 0.5f * g * c.time * c.time, c.height, 1e-3f) << c.colour;
    const float h = 140.0f;
    const float flight = c.colour == Tuff::kBlack ? vy / g : 2.0f * vy / g;
    EXPECT_NEAR(tuff->mVelocity.z, h / flight, 1e-3f) << c.colour;
    EXPECT_NEAR(tuff->mVelocity.x, 0.0f, 1e-3f);
    EXPECT_EQ(tuff->mTargetVelocity.z, tuff->mVelocity.z);
  }
  EXPECT_EQ(navi->mSoundObj->countOf(2054), 3);

  // Steering (idle time 0) adds the captain's own ground velocity.
  navi->mIdleTime = 0.0f;
  navi->mVelocity = Vector3f(30.0f, -40.0f, 0.0f);
  Tuff* tuff = follower(navi, Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  navi->launchTuff(tuff, target);
  EXPECT_NEAR(tuff->mVelocity.x, 30.0f, 1e-3f);
}

TEST_F(NaviSquadTest, DisbandingMakesPushedApartColourGroupsThatGatherFree) {
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  std::vector<Tuff*> reds;
  for (int i = 0; i < 9; ++i) reds.push_back(follower(navi, Tuff::kRed, Vector3f(static_cast<float>(i % 3) * 4.0f, 0.0f, 10.0f + static_cast<float>(i / 3) * 4.0f)));
  Tuff* blue = follower(navi, Tuff::kBlue, Vector3f(8.0f, 0.0f, 14.0f));

  gameSystem->resetFlag(GameSystem::kPlayStarted);
  EXPECT_FALSE(navi->disbandSquad()) << "nothing before play starts";
  EXPECT_EQ(reds[0]->getCurrActionID(), 0);

  gameSystem->setFlag(GameSystem::kPlayStarted);
  ASSERT_TRUE(navi->disbandSquad());
  EXPECT_EQ(navi->mSoundObj->mDisbandVoices, 1);
  EXPECT_EQ(navi->mDisbandLock, 60);
  EXPECT_EQ(navi->mPlate->mUsedCount, 0);
  auto gather = [](Tuff* tuff) {
    EXPECT_EQ(tuff->getCurrActionID(), 1);
    return static_cast<TuffAI::ActFree*>(tuff->getCurrAction());
  };
  TuffAI::ActFree* red = gather(reds[0]);
  TuffAI::ActFree* single = gather(blue);
  EXPECT_EQ(red->mMode, 1);
  EXPECT_FLOAT_EQ(red->mGatherAct->mStopDistance, 0.6f * 18.75f) << "r = 6.25 sqrt(9)";
  EXPECT_FLOAT_EQ(single->mGatherAct->mStopDistance, 0.6f * 6.25f);
  const Vector3f c = red->mGatherAct->mPosition;
  const Vector3f b = single->mGatherAct->mPosition;
  EXPECT_GE(length(c - navi->mPosition), 63.75f - 1e-3f) << "d - r - 25 >= 20 from the captain";
  EXPECT_GE(length(c - b), 18.75f + 6.25f + 20.0f - 0.5f) << "apart from the other group";
  for (Tuff* tuff : reds) {
    EXPECT_EQ(gather(tuff)->mGatherAct->mPosition.x, c.x);
    EXPECT_EQ(tuff->mSoundObject->countOf(10240), 1);
  }
  EXPECT_FALSE(navi->disbandSquad()) << "an empty squad with nobody following";
}

// X held in Walk lays the captain down (equipment 9): 35 ticks from a
// press that sent followers off, 16 from one that sent none off, whether
// the squad was empty or all of it refused to leave; without the
// equipment he stays.
TEST_F(NaviSquadTest, HoldingXLaysTheCaptainDownSoonerWhenNobodyLeft) {
  gameSystem->setFlag(GameSystem::kPlayStarted);
  PlayData data;
  playData = &data;
  enum Squad { kEmpty, kLeaving, kRefusing };
  struct Case {
    const char* name;
    Squad squad;
    bool equipped;
    int ticks;  // -1: still walking after 40
  };
  const Case cases[] = {
      {"no squad", kEmpty, true, 16},
      {"a squad that leaves", kLeaving, true, 35},
      {"a squad that all refuse", kRefusing, true, 16},
      {"a squad that all refuse, without the equipment", kRefusing, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.mNaviItemFlags[0][0] = data.mNaviItemFlags[0][1] = 0;
    if (c.equipped) data.setNaviItem(0, 9);
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->transit(NSID_Walk, nullptr);
    std::vector<Tuff*> squad;
    if (c.squad != kEmpty) {
      for (int i = 0; i < 3; ++i) squad.push_back(follower(navi, Tuff::kRed, Vector3f(10.0f * i, 0.0f, 20.0f)));
    }
    if (c.squad == kRefusing) {
      for (Tuff* tuff : squad) tuff->mFsm->transit(tuff, TUFF_DemoWait, nullptr);
    }
    ASSERT_EQ(navi->mPlate->mUsedCount, c.squad == kEmpty ? 0 : 3);
    pad_->mButton.mButton = pad_->mButton.mTrigger = Navi::kButtonX;
    int ticks = 0;
    while (navi->getStateID() == NSID_Walk && ticks < 40) {
      navi->mFsm->exec(navi);
      pad_->mButton.mTrigger = 0;
      ++ticks;
    }
    if (c.ticks < 0) {
      EXPECT_EQ(navi->getStateID(), NSID_Walk);
    } else {
      EXPECT_EQ(navi->getStateID(), NSID_Pellet);
      EXPECT_EQ(ticks, c.ticks);
    }
    pad_->mButton.mButton = 0;
    for (Tuff* tuff : squad) {
      tuff->mFsm->transit(tuff, TUFF_Walk, nullptr);
      tuff->mBrain->start(1, nullptr);
    }
    navi->transit(NSID_Walk, nullptr);
  }
  playData = nullptr;
}

// The cut scene's orders to the squad: into the hole, onto the geyser
// (without the enemy's tuffs, colour 5) or holding still (also without
// them). A member whose state refuses the order (one already hopping into
// a hole) is first made to walk, then given the order with the new
// target; a tuff outside the squad is left alone.
TEST_F(NaviSquadTest, TheCutSceneOrdersSendTheSquadIntoTheHoleOntoTheGeyserOrHoldIt) {
  enum Order { kHole, kGeyser, kHold };
  struct Case {
    const char* name;
    Order order;
    int squadState;  // what the walking members and the hopping one end in
    int enemysState;  // the colour-5 member's
  };
  const Case cases[] = {
      {"into the hole", kHole, TUFF_Holein, TUFF_Holein},
      {"onto the geyser", kGeyser, TUFF_Fountainon, TUFF_Walk},
      {"held", kHold, TUFF_DemoWait, TUFF_Walk},
  };
  const Vector3f target(80.0f, 0.0f, 40.0f);
  const Vector3f earlier(-60.0f, 0.0f, -90.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    Tuff* walking = follower(navi, Tuff::kRed, Vector3f(10.0f, 0.0f, 20.0f));
    Tuff* hopping = follower(navi, Tuff::kBlue, Vector3f(-10.0f, 0.0f, 20.0f));
    Tuff* enemys = follower(navi, Tuff::kKovodizo, Vector3f(0.0f, 0.0f, 30.0f));
    Tuff* outside = born(Tuff::kYellow);
    outside->setPosition(Vector3f(0.0f, 0.0f, -30.0f), false);
    HoleinStateArg before(earlier);
    hopping->mFsm->transit(hopping, TUFF_Holein, &before);
    ASSERT_EQ(hopping->getStateID(), TUFF_Holein);
    ASSERT_EQ(navi->mPlate->mUsedCount, 3);
    switch (c.order) {
      case kHole: navi->sendIntoHole(target); break;
      case kGeyser: navi->sendOntoGeyser(target); break;
      case kHold: navi->holdSquad(); break;
    }
    for (Tuff* tuff : {walking, hopping}) {
      EXPECT_EQ(tuff->getStateID(), c.squadState) << tuff->mColourKind;
      const Vector3f at = tuff->getPosition();
      if (c.order == kHole) {
        // The hop's middle lies halfway to the hole on the ground.
        const Vector3f mid = static_cast<TuffHoleinState*>(tuff->mCurrentState)->mMidpoint;
        EXPECT_NEAR(mid.x, (at.x + target.x) * 0.5f, 1e-3f);
        EXPECT_NEAR(mid.z, (at.z + target.z) * 0.5f, 1e-3f);
      } else if (c.order == kGeyser) {
        // The run-up starts two fifths of the way to the geyser.
        const Vector3f start = static_cast<TuffFountainonState*>(tuff->mCurrentState)->mStart;
        EXPECT_NEAR(start.x, at.x * 0.6f + target.x * 0.4f, 1e-3f);
        EXPECT_NEAR(start.z, at.z * 0.6f + target.z * 0.4f, 1e-3f);
      }
    }
    EXPECT_EQ(enemys->getStateID(), c.enemysState);
    EXPECT_EQ(outside->getStateID(), TUFF_Walk);
    for (Tuff* tuff : {walking, hopping, enemys, outside}) {
      tuff->mFsm->forceTransit(tuff, TUFF_Walk, nullptr);
      tuff->mBrain->start(1, nullptr);
      tuff->kill(nullptr);
    }
  }
}

// The cut scene's call home: every alive tuff, in the squad or not, walks
// to the onyon of its colour, the black and white ones and the enemy's to
// the ship; a colour whose onyon was not made stays where it is.
TEST_F(NaviSquadTest, SendingAllHomeWalksEveryTuffToItsColoursOnyonOrTheShip) {
  ItemOnyon::Mgr nests;
  ItemOnyon::mgr = &nests;
  const std::string legs = test_support::nest_collision_text();
  RamStream stream(const_cast<char*>(legs.data()), static_cast<int>(legs.size()));
  stream.setTextMode();
  nests.mCollFactory[0] = new CollPartFactory();
  nests.mCollFactory[0]->readText(stream);
  nests.mModelData[2] = tuff_test::loadShipModel();
  Onyon* blue = nests.birth(0, Tuff::kBlue);
  Onyon* yellow = nests.birth(0, Tuff::kYellow);
  Onyon* ship = nests.birth(2, 0);
  for (Onyon* nest : {blue, yellow, ship}) nest->setPosition(Vector3f(0.0f, 0.0f, 300.0f), false);
  ship->setPosition(Vector3f(-300.0f, 0.0f, 0.0f), false);

  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  struct Case {
    const char* name;
    int colour;
    bool follows;
    Onyon* home;  // null: not sent
  };
  const Case cases[] = {
      {"a blue follower", Tuff::kBlue, true, blue},     {"a free blue", Tuff::kBlue, false, blue},
      {"a free yellow", Tuff::kYellow, false, yellow},  {"a white follower", Tuff::kWhite, true, ship},
      {"a free black", Tuff::kBlack, false, ship},      {"a red without its onyon", Tuff::kRed, true, nullptr},
  };
  std::vector<Tuff*> tuffs;
  for (const Case& c : cases) {
    Tuff* tuff = c.follows ? follower(navi, c.colour, Vector3f(10.0f, 0.0f, 20.0f)) : born(c.colour);
    if (!c.follows) {
      tuff->setPosition(Vector3f(-20.0f, 0.0f, 10.0f), false);
      tuff->mBrain->start(1, nullptr);
    }
    tuffs.push_back(tuff);
  }
  Tuff* dead = born(Tuff::kBlue);
  dead->setAlive(false);
  navi->sendAllHome();
  for (std::size_t i = 0; i < tuffs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    if (c.home == nullptr) {
      EXPECT_NE(tuffs[i]->getCurrActionID(), 2);
      continue;
    }
    ASSERT_EQ(tuffs[i]->getCurrActionID(), 2);
    EXPECT_EQ(static_cast<TuffAI::ActEnter*>(tuffs[i]->getCurrAction())->mNest, c.home);
  }
  EXPECT_NE(dead->getCurrActionID(), 2) << "only the alive are sent";
  for (Tuff* tuff : tuffs) tuff->mBrain->start(1, nullptr);
  ItemOnyon::mgr = nullptr;
}

// Records the sprays it gets.
struct SprayTarget : public world_test::TestCreature {
  // The spray is all that reaches it here.
  bool stimulate(Interaction& interaction) override {
    kinds.push_back(static_cast<InteractDope&>(interaction).mDopeKind);
    return true;
  }
  std::vector<int> kinds;
};

TEST_F(NaviSquadTest, SprayKindOneReachesAroundTheAimFiftyAheadAndKindZeroTheSquad) {
  const float rect[4] = {-500.0f, -500.0f, 500.0f, 500.0f};
  auto* cells = new CellPyramid();
  cells->create(rect, 100.0f);
  cellMgr = cells;
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  navi->mCursorPosition = Vector3f(0.0f, 0.0f, 100.0f);
  if (navi->mWhistle != nullptr) navi->mWhistle->mPosition = navi->mCursorPosition;
  // Aim (0, 0, 50): at 135 and 130 from it, and 150.
  SprayTarget inside, behind, beyond;
  inside.mPos = Vector3f(0.0f, 0.0f, 185.0f);
  behind.mPos = Vector3f(0.0f, 0.0f, -80.0f);
  beyond.mPos = Vector3f(0.0f, 0.0f, 200.0f);
  for (SprayTarget* t : {&inside, &behind, &beyond}) {
    t->mRadius = 5.0f;
    t->updateCell();
  }
  navi->sprayDope(1, navi->mCursorPosition);
  EXPECT_EQ(inside.kinds, std::vector<int>{1});
  EXPECT_TRUE(behind.kinds.empty()) << "outside the query around the point";
  EXPECT_TRUE(beyond.kinds.empty()) << "more than 140 from the aim";
  for (SprayTarget* t : {&inside, &behind, &beyond}) cells->removeLegs(*t);
  delete cells;
  cellMgr = nullptr;

  Tuff* tuff = follower(navi, 0, Vector3f(0.0f, 0.0f, -20.0f));
  navi->sprayDope(0, navi->mPosition);
  EXPECT_EQ(tuff->getStateID(), TUFF_Dope) << "a walking squad member takes the spray";
}

TEST_F(NaviSquadTest, VersusSpraysAreTheCaptainsOwnAndTheUnlimitedSwitchKeepsThem) {
  playData = new PlayData();
  Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
  playData->setDope(0, 3);
  navi->useDope(0);
  EXPECT_EQ(navi->getDopeCount(0), 2) << "the play data's count outside versus";
  gameSystem->mMode = kModeVersus;
  navi->mSprays[1] = 2;
  NaviRequests::get().unlimitedSprays = true;
  navi->useDope(1);
  EXPECT_EQ(navi->getDopeCount(1), 2);
  NaviRequests::get().unlimitedSprays = false;
  navi->useDope(1);
  EXPECT_EQ(navi->getDopeCount(1), 1);
  navi->addDope(1);
  EXPECT_EQ(navi->getDopeCount(1), 2);
  EXPECT_EQ(playData->getDope(0), 2) << "versus leaves the play data alone";
  delete playData;
  playData = nullptr;
  gameSystem->mMode = kModeStory;
}

}  // namespace
