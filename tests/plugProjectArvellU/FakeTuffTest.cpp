// The walking body on flat and sloped maps: steering and slopes, the
// walking motion's choice and hysteresis, the head's limits, the fall
// recovery and the footsteps.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/BaseItem.h"
#include "Game/CollPart.h"
#include "Game/PlayData.h"
#include "Game/RoomMapMgr.h"
#include "TSM/Tuff.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/Triangle.h"

namespace {

using namespace Game;

constexpr float kPi = 3.1415927f;

// A plane through the origin tilted about the z axis by `slope` (it
// rises toward +x), one triangle with the given slide code: a sphere that
// reaches it is pushed out and loses the velocity into it.
struct PlaneMap : public MapMgr {
  PlaneMap(float slope, int slideCode) : mNormal(-std::sin(slope), std::cos(slope), 0.0f) {
    mTriangle.mCode.setCode(0, slideCode, 0);
  }
  void getBoundBox2d(float rect[4]) override {
    rect[0] = rect[1] = -10000.0f;
    rect[2] = rect[3] = 10000.0f;
  }
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    Vector3f& v = *info.mVelocity;
    c += v * dt;
    const float d = mNormal.dot(c);
    if (d >= info.mMoveSphere->mRadius + 0.01f) return;
    c += mNormal * (info.mMoveSphere->mRadius - d);
    const float into = v.dot(mNormal);
    if (into < 0.0f) v -= mNormal * into;
    info.mFloorTriangle = &mTriangle;
    info.mFloorNormal = mNormal;
  }
  float getHeight(const Vector3f& p) override { return -(mNormal.x * p.x + mNormal.z * p.z) / mNormal.y; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}

  Vector3f mNormal;
  Sys::Triangle mTriangle;
};

class FakeTuffTest : public tuff_test::TuffWorldTest {
 protected:
  void TearDown() override {
    delete map_;
    mapMgr = nullptr;
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = nullptr;
    TuffWorldTest::TearDown();
  }
  float dt() const { return sys->mDeltaTime; }
  PlaneMap& map(float slope, int slideCode) {
    delete map_;
    map_ = new PlaneMap(slope, slideCode);
    mapMgr = map_;
    return *map_;
  }
  // A captain standing on the map at x, with the walking motions.
  Navi* walker(float x) {
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->initFakeTuff();
    navi->initMotion();
    const float y = map_ != nullptr ? map_->getHeight(Vector3f(x, 0.0f, 0.0f)) : 0.0f;
    navi->setPosition(Vector3f(x, y, 0.0f), false);
    return navi;
  }
  static void tick(FakeTuff& body, float dt) {
    body.doAnimation();
    body.doSimulation(dt);
  }
  PlaneMap* map_ = nullptr;
};

// A body that wants to stand stays on a plain slope (the slope part of
// gravity is taken back every tick) and slides down a slippery one.
TEST_F(FakeTuffTest, AZeroTargetHoldsOnAPlainSlopeAndSlidesOnASlipperyOne) {
  for (const int code : {0, 2}) {
    map(0.3f, code);
    Navi* navi = walker(0.0f);
    for (int i = 0; i < 30; ++i) tick(*navi, dt());
    const float settled = navi->mPosition.x;
    for (int i = 0; i < 60; ++i) tick(*navi, dt());
    const float moved = settled - navi->mPosition.x;
    if (code == 0) {
      EXPECT_NEAR(moved, 0.0f, 0.01f) << "no drift on slide code 0";
      EXPECT_NE(navi->mWalkableFloor, nullptr);
    } else {
      EXPECT_GT(moved, 50.0f) << "slide code 2 carries the body down the slope";
    }
  }
}

// One steering step from rest on a tilted floor: the slope term by slide
// code (k 2.5 for code 2, 4.0 for a captain with upgrade 7, 1.0 for the
// other codes; the cancelling term for code 0 only below a target of 0.1).
TEST_F(FakeTuffTest, TheSlopeTermFollowsTheSlideCodeAndTheCaptainsUpgrade) {
  PlayData play;
  playData = &play;
  const float slope = 0.4f;
  const float g = aiConstants->mParms.mGravity();
  struct Case {
    int code;
    bool tuff;
    bool upgrade;
    float target;
    float along;  // the slope term along the fall line, over g x dt
  };
  const float sinSlope = std::sin(slope);
  const Case cases[] = {
      {2, false, false, 0.0f, 2.5f}, {2, false, true, 0.0f, 4.0f}, {2, true, true, 0.0f, 2.5f},
      {1, false, true, 0.0f, 1.0f},  {3, true, false, 0.0f, 1.0f}, {0, false, false, 0.0f, -sinSlope},
      {0, false, false, 0.05f, -sinSlope}, {0, false, false, 0.1f, 0.0f},
  };
  for (const Case& c : cases) {
    PlaneMap& plane = map(slope, c.code);
    play.mNaviItemFlags[0][1] = c.upgrade ? (1u << 7) : 0u;  // equipment 7
    FakeTuff* body = c.tuff ? static_cast<FakeTuff*>(born()) : walker(0.0f);
    body->mBounceTriangle = &plane.mTriangle;
    body->mBounceNormal = plane.mNormal;
    body->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // A target across the fall line, so only the slope term lies along it.
    body->mTargetVelocity = Vector3f(0.0f, 0.0f, c.target);
    body->updateVelocity();
    // The fall line, down the plane toward -x.
    const float along = body->mVelocity.dot(Vector3f(-std::cos(slope), -std::sin(slope), 0.0f));
    EXPECT_NEAR(along / (g * dt()), c.along, 1e-3f)
        << "code " << c.code << (c.tuff ? " tuff" : " captain") << (c.upgrade ? " upgrade" : "") << " target "
        << c.target;
    if (c.tuff) {
      TuffKillArg quiet(1);
      static_cast<Tuff*>(body)->kill(&quiet);
    }
  }
  playData = nullptr;
}

// The walking motion from the ground speed: standing to walking on the
// second tick, walking to running on the fifth with the stride's frame
// kept, stepping at 60 while turning in place.
TEST_F(FakeTuffTest, TheWalkingMotionChangesAfterItsHysteresisAndKeepsTheStride) {
  Navi* navi = walker(0.0f);
  ASSERT_TRUE(navi->isMotion(FakeTuff::kMotionStand));
  auto step = [&](float speed) {
    navi->mOldPosition = navi->mPosition;
    navi->mPosition.x += speed * dt();
    navi->updateWalkMotion();
  };
  step(12.0f);
  EXPECT_EQ(FakeTuff::motionOf(navi->mSecondaryAnimator), FakeTuff::kMotionStand) << "first tick: pending";
  step(12.0f);
  EXPECT_EQ(FakeTuff::motionOf(navi->mSecondaryAnimator), FakeTuff::kMotionWalk) << "second tick: walking";
  EXPECT_EQ(FakeTuff::motionOf(navi->mPrimaryAnimator), FakeTuff::kMotionWalk);
  EXPECT_NEAR(navi->mMotionSpeed, 60.0f + 30.0f * (12.0f - 8.0f) / 12.0f, 1e-3f);

  navi->mSecondaryAnimator.setCurrFrame(17.0f);
  navi->mPrimaryAnimator.setCurrFrame(13.0f);
  for (int i = 1; i <= 4; ++i) {
    step(50.0f);
    EXPECT_EQ(FakeTuff::motionOf(navi->mSecondaryAnimator), FakeTuff::kMotionWalk) << "tick " << i;
  }
  step(50.0f);
  EXPECT_EQ(FakeTuff::motionOf(navi->mSecondaryAnimator), FakeTuff::kMotionRun) << "fifth tick: running";
  EXPECT_FLOAT_EQ(navi->mSecondaryAnimator.mFrame, 17.0f) << "the stride goes on";
  EXPECT_FLOAT_EQ(navi->mPrimaryAnimator.mFrame, 13.0f);
  EXPECT_NEAR(navi->mMotionSpeed, 40.0f + 20.0f * (50.0f - 20.0f) / 75.0f, 1e-3f);

  // Turning on the spot.
  navi->startMotion(FakeTuff::kMotionStand, FakeTuff::kMotionStand, nullptr, nullptr);
  for (int i = 0; i < 5; ++i) {
    navi->mOldFaceDir = navi->mFaceDir;
    navi->mFaceDir += 0.05f;
    step(1.0f);
  }
  EXPECT_EQ(FakeTuff::motionOf(navi->mSecondaryAnimator), FakeTuff::kMotionStep);
  EXPECT_FLOAT_EQ(navi->mMotionSpeed, 60.0f);
}

TEST_F(FakeTuffTest, TheForbiddenUpperMotionWhileWalkingIsFatal) {
  Navi* navi = walker(0.0f);
  navi->mPrimaryAnimator.startAnim(FakeTuff::kMotionForbidden, nullptr);
  common_test::PanicCapture panics;
  navi->updateWalkMotion();
  EXPECT_EQ(panics.only(), "damedayo!\n");
}

// Threshold pairs the file makes equal leave every speed a finite rate
// inside the motions' ranges.
TEST_F(FakeTuffTest, EqualWalkThresholdsGiveFiniteRates) {
  FakeTuffParms parms;
  auto& p = parms.mFakeTuffParms;
  const struct {
    float walk, run, escape;
  } files[] = {{20.0f, 20.0f, 95.0f}, {8.0f, 40.0f, 40.0f}, {30.0f, 30.0f, 30.0f}};
  for (const auto& file : files) {
    p.mWalkStart.mValue = file.walk;
    p.mRunStart.mValue = file.run;
    p.mEscapeStart.mValue = file.escape;
    for (const float speed : {file.walk - 0.5f, file.walk, file.run, file.escape, file.escape + 10.0f}) {
      Navi* navi = walker(0.0f);
      navi->mParms = &parms;
      navi->startMotion(FakeTuff::kMotionWalk, FakeTuff::kMotionWalk, nullptr, nullptr);
      for (int i = 0; i < 6; ++i) {
        navi->mOldPosition = navi->mPosition;
        navi->mPosition.x += speed * dt();
        navi->updateWalkMotion();
      }
      EXPECT_TRUE(std::isfinite(navi->mMotionSpeed)) << file.walk << " " << file.run << " " << speed;
      EXPECT_GE(navi->mMotionSpeed, 30.0f);
      EXPECT_LE(navi->mMotionSpeed, 90.0f);
      navi->mParms = nullptr;
    }
  }
}

// The head turns at most 120 degrees either way and 60 up or down, and a
// target behind it is reached the long way, through the front.
TEST_F(FakeTuffTest, TheHeadKeepsItsLimitsAndNeverTurnsThroughItsBack) {
  Navi* navi = walker(0.0f);
  navi->mFaceDir = 0.0f;
  auto inBack = [](float yaw) { return yaw > 2.0f * kPi / 3.0f + 1e-4f && yaw < 4.0f * kPi / 3.0f - 1e-4f; };
  // To the left side, within the limit.
  navi->mLookPoint = Vector3f(100.0f * std::sin(1.7f), 0.0f, 100.0f * std::cos(1.7f));
  navi->mLookTarget = &navi->mLookPoint;
  for (int i = 0; i < 60; ++i) navi->updateLook();
  EXPECT_NEAR(navi->mLookYaw, 1.7f, kPi / 20.0f + 1e-3f);
  // Now behind on the right: the head swings back through the front.
  navi->mLookPoint = Vector3f(100.0f * std::sin(3.5f), 0.0f, 100.0f * std::cos(3.5f));
  bool crossedFront = false;
  for (int i = 0; i < 60; ++i) {
    navi->updateLook();
    EXPECT_FALSE(inBack(navi->mLookYaw)) << i << " " << navi->mLookYaw;
    if (navi->mLookYaw > 1.5f * kPi) crossedFront = true;
  }
  EXPECT_TRUE(crossedFront);
  EXPECT_FLOAT_EQ(navi->mLookYaw, 4.0f * kPi / 3.0f) << "held at the limit";
  // High above: the pitch stops at 60 degrees.
  navi->mLookPoint = Vector3f(0.0f, 1000.0f, 10.0f);
  for (int i = 0; i < 60; ++i) navi->updateLook();
  EXPECT_FLOAT_EQ(navi->mLookPitch, kPi / 3.0f);
  // Without a target both angles return to rest.
  navi->clearLook();
  for (int i = 0; i < 60; ++i) navi->updateLook();
  EXPECT_EQ(navi->mLookYaw, 0.0f);
  EXPECT_EQ(navi->mLookPitch, 0.0f);
  // turnTo with a target level in z keeps the facing.
  navi->mFaceDir = 1.0f;
  navi->turnTo(navi->mPosition + Vector3f(50.0f, 0.0f, 0.0f));
  EXPECT_EQ(navi->mFaceDir, 1.0f);
}

// Below -300 a tuff plays its falling sound every tick; a captain goes to
// the ship, else the pod, else the onyon of his team's colour, 150 above.
TEST_F(FakeTuffTest, AFallenBodyRecoversOverTheShipThePodOrItsTeamsOnyon) {
  Tuff* tuff = born();
  tuff->setPosition(Vector3f(0.0f, -350.0f, 0.0f), false);
  tuff->doSimulation(dt());
  tuff->doSimulation(dt());
  EXPECT_EQ(tuff->mSoundObject->countOf(10295), 2);
  EXPECT_TRUE(tuff->Creature::isAlive()) << "killed only below -500";

  struct Nest {
    int kind, colour;
    float x;
  };
  struct Case {
    std::vector<Nest> nests;
    float expectedX;
  };
  const Case cases[] = {
      {{{Onyon::kOnyon, 1, 10.0f}, {Onyon::kPod, 0, 20.0f}, {Onyon::kShip, 0, 30.0f}}, 30.0f},
      {{{Onyon::kOnyon, 1, 10.0f}, {Onyon::kPod, 0, 20.0f}}, 20.0f},
      {{{Onyon::kOnyon, 0, 10.0f}, {Onyon::kOnyon, 1, 40.0f}}, 40.0f},
  };
  for (const Case& c : cases) {
    delete ItemOnyon::mgr;
    ItemOnyon::mgr = new ItemOnyon::Mgr();
    for (const Nest& nest : c.nests) {
      Onyon* onyon = ItemOnyon::mgr->birth(nest.kind, nest.colour);
      onyon->setPosition(Vector3f(nest.x, 5.0f, 0.0f), false);
    }
    Navi* navi = walker(0.0f);
    navi->setPosition(Vector3f(0.0f, -350.0f, 0.0f), false);
    navi->doSimulation(dt());
    EXPECT_FLOAT_EQ(navi->mPosition.x, c.expectedX);
    EXPECT_FLOAT_EQ(navi->mPosition.y, 155.0f);
  }
  delete ItemOnyon::mgr;
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Navi* navi = walker(0.0f);
  navi->setPosition(Vector3f(0.0f, -350.0f, 0.0f), false);
  common_test::PanicCapture panics;
  navi->doSimulation(dt());
  EXPECT_EQ(panics.only(), "no recover onyon\n");
}

// Recovery is for the band between -300 and -500 only: a captain put
// below -500 (the map answers -128000 where it has no floor) is killed by
// the fall-out check on his first move and never brought back.
TEST_F(FakeTuffTest, ACaptainPutBelowTheKillLineDiesInsteadOfRecovering) {
  ItemOnyon::mgr = new ItemOnyon::Mgr();
  Onyon* ship = ItemOnyon::mgr->birth(Onyon::kShip, 0);
  ship->setPosition(Vector3f(30.0f, 5.0f, 0.0f), false);
  Navi* navi = walker(0.0f);
  navi->setPosition(Vector3f(0.0f, -128000.0f, 0.0f), false);
  navi->doSimulation(dt());
  EXPECT_FALSE(navi->Creature::isAlive());
  EXPECT_LT(navi->mPosition.y, -127000.0f) << "not put over the ship";
}

// One draw a tick, and only on the floor, dry and after a move of more
// than 1.0; the tuffs' chance falls with the tuffs in the field.
TEST_F(FakeTuffTest, AFootstepDrawsOnceOnlyOnTheFloorDryAndMoving) {
  map(0.0f, 0);
  struct Case {
    float speed;
    bool airborne;
    int draws;
  };
  const Case cases[] = {{120.0f, false, 1}, {20.0f, false, 0}, {120.0f, true, 0}};
  for (const Case& c : cases) {
    Navi* navi = walker(0.0f);
    navi->mPosition.y = c.airborne ? 100.0f : 0.0f;
    navi->mVelocity = Vector3f(c.speed, 0.0f, 0.0f);
    navi->mOldPosition = navi->mPosition;
    qstl::rng::srand(99);
    navi->moveWithMapCollision(dt());
    EXPECT_EQ(tuff_test::drawsSince(99), c.draws) << c.speed << (c.airborne ? " in the air" : "");
  }
  // The same draws give a tuff fewer footsteps with 100 tuffs out (its
  // chance 1/30 - 0.025) than with none (1/30).
  Tuff* tuff = born();
  auto footsteps = [&]() {
    qstl::rng::srand(4242);
    int requests = 0;
    for (int i = 0; i < 600; ++i) {
      tuff->mPosition = Vector3f(0.0f, 0.0f, 0.0f);
      tuff->mOldPosition = tuff->mPosition;
      tuff->mVelocity = Vector3f(120.0f, 0.0f, 0.0f);
      efx::tfEffectMgr->clearRequests();
      tuff->moveWithMapCollision(dt());
      requests += efx::tfEffectMgr->mRequestCount;
    }
    return requests;
  };
  GameStat::aliveTuffs.clear();
  const int alone = footsteps();
  for (int i = 0; i < 100; ++i) GameStat::aliveTuffs.incColor(i % 7);
  const int crowded = footsteps();
  EXPECT_GT(alone, 10);
  EXPECT_LT(crowded, alone / 2);
  EXPECT_GT(crowded, 0);
  // A floor of code 8 asks for the pair of dust emitters.
  map_->mTriangle.mCode.mContents = 8;
  GameStat::aliveTuffs.clear();
  EXPECT_EQ(footsteps(), 2 * alone);
}

// A cave map whose trace lands every sphere on the floor y = 0 and names
// its room by x: room 4 below x 100, room 7 up to 200, none beyond. The
// room list holds rooms 2 and 4 (room 7 is a cap, not in the list).
struct RoomedCave : public RoomMapMgr {
  RoomedCave() : RoomMapMgr(nullptr) {
    mRoomsHeld[0].mIndex = 2;
    mRoomsHeld[1].mIndex = 4;
    mListed[0] = &mRoomsHeld[0];
    mListed[1] = &mRoomsHeld[1];
    mRoomList = mListed;
    mRoomCount = 2;
  }
  ~RoomedCave() override { mRoomList = nullptr; }
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    c += *info.mVelocity * dt;
    if (c.y < info.mMoveSphere->mRadius) {
      c.y = info.mMoveSphere->mRadius;
      info.mVelocity->y = 0.0f;
    }
    if (c.x < 100.0f) {
      info.mRoomIndex = 4;
    } else if (c.x < 200.0f) {
      info.mRoomIndex = 7;
    }
  }
  MapRoom mRoomsHeld[2];
  MapRoom* mListed[2] = {nullptr, nullptr};
};

// The move step marks the room its trace reported in the cave map's room
// list, once, and keeps the body's room when the trace names none; a
// room outside the list is the body's room but nothing is marked.
TEST_F(FakeTuffTest, AMoveMarksTheRoomItsTraceReportedAsVisitedInTheRoomList) {
  RoomedCave cave;
  mapMgr = &cave;
  Navi* navi = walker(0.0f);
  auto moveTo = [&](float x) {
    navi->mPosition = Vector3f(x, 0.0f, 0.0f);
    navi->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    navi->moveWithMapCollision(dt());
  };
  struct Case {
    float x;
    int room;
    std::uint8_t visited2, visited4;
  };
  const Case cases[] = {{50.0f, 4, 0, 1}, {150.0f, 7, 0, 1}, {250.0f, 7, 0, 1}, {60.0f, 4, 0, 1}};
  for (const Case& c : cases) {
    moveTo(c.x);
    EXPECT_EQ(navi->mRoomIndex, c.room) << c.x;
    EXPECT_EQ(cave.mRoomsHeld[0].mVisited, c.visited2) << c.x;
    EXPECT_EQ(cave.mRoomsHeld[1].mVisited, c.visited4) << c.x;
  }
  // With map collision off the trace is not asked and nothing is marked.
  cave.mRoomsHeld[1].mVisited = 0;
  navi->setMapCollision(false);
  moveTo(50.0f);
  EXPECT_EQ(cave.mRoomsHeld[1].mVisited, 0);
  mapMgr = nullptr;
}

// A look at a creature whose collision tree holds no part (a gate's)
// draws nothing and clears the look; with a part it takes one draw and
// turns the head to it.
TEST_F(FakeTuffTest, ALookAtACreatureWithAnEmptyCollisionTreeDrawsNothing) {
  map(0.0f, 0);
  Navi* navi = walker(0.0f);
  navi->startMotion(FakeTuff::kMotionStand, FakeTuff::kMotionStand, nullptr, nullptr);
  Tuff* other = born();
  other->setPosition(Vector3f(50.0f, 0.0f, 30.0f), false);
  ASSERT_NE(other->mCollTree, nullptr);
  ASSERT_NE(other->mCollTree->mPart, nullptr);
  CollTree empty;
  CollTree* own = other->mCollTree;
  other->mCollTree = &empty;
  qstl::rng::srand(7);
  navi->lookAt(other);
  EXPECT_EQ(tuff_test::drawsSince(7), 0);
  EXPECT_EQ(navi->mLookTarget, nullptr);
  EXPECT_EQ(navi->mLookCreature, nullptr);
  other->mCollTree = own;
  qstl::rng::srand(7);
  navi->lookAt(other);
  EXPECT_EQ(tuff_test::drawsSince(7), 1);
  EXPECT_EQ(navi->mLookCreature, other);
  EXPECT_EQ(navi->mLookTarget, &navi->mLookPoint);
}

}  // namespace
