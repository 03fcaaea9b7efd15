// Carrying pellets and the route follower on a five-way-point route with
// a closable way point and a route finder that answers from a script: the
// lift by strength, carriers failing together, a captured pellet, the
// first carrier's slot 0, the goal nest with its tie draw, the carry
// speed, the water flag, the wait before a closed way point, the re-plan
// of a stuck pellet, the fatal texts and a map without a route.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "Game/CellPyramid.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MapUnits.h"
#include "Game/Onyon.h"
#include "Game/Pathfinder.h"
#include "Game/Pellet.h"
#include "Game/RoomMapMgr.h"
#include "Game/Route.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "support/world_writers.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Stream.h"

namespace {

using namespace Game;

struct FlatMap : public MapMgr {
  void getBoundBox2d(float[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  // A floor at height 0 under the moving sphere.
  void traceMove(MoveInfo& info, float dt) override {
    Vector3f& c = info.mMoveSphere->mPosition;
    c += *info.mVelocity * dt;
    if (c.y >= info.mMoveSphere->mRadius) return;
    c.y = info.mMoveSphere->mRadius;
    if (info.mVelocity->y < 0.0f) info.mVelocity->y = 0.0f;
    info.mFloorTriangle = &mFloor;
    info.mFloorNormal = Vector3f(0.0f, 1.0f, 0.0f);
  }
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
  Sys::Triangle mFloor;
};

// A cave floor of two rooms on the same flat ground: room 3 below x 100,
// room 5 from there on.
struct TwoRoomCave : public RoomMapMgr {
  TwoRoomCave() : RoomMapMgr(nullptr) {
    const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
    mCells.create(rect, 100.0f);
    const float ends[3] = {-500.0f, 100.0f, 900.0f};
    const std::int16_t indices[2] = {3, 5};
    for (int i = 0; i < 2; ++i) {
      mUnitsHeld[i].mBoundBox = {Vector3f(ends[i], -50.0f, -500.0f), Vector3f(ends[i + 1], 50.0f, 500.0f)};
      mRoomsHeld[i].mUnit = &mUnitsHeld[i];
      mRoomsHeld[i].mIndex = indices[i];
      mRoomsHeld[i].mFlatSphere = Sys::Sphere(Vector3f((ends[i] + ends[i + 1]) * 0.5f, 0.0f, 0.0f), 800.0f);
      mCells.enterLegs(&mRoomsHeld[i], mRoomsHeld[i].mFlatSphere);
    }
  }
  // The route belongs to the test.
  ~TwoRoomCave() override {
    for (MapRoom& room : mRoomsHeld) mCells.removeLegs(room);
    if (mapRoomCellMgr == &mCells) mapRoomCellMgr = nullptr;
    mRouteMgr = nullptr;
  }
  void traceMove(MoveInfo& info, float dt) override { info.mMoveSphere->mPosition += *info.mVelocity * dt; }
  float getHeight(const Vector3f&) override { return 0.0f; }
  CellPyramid mCells;
  MapUnit mUnitsHeld[2];
  MapRoom mRoomsHeld[2];
};

// A route finder whose answers come from a script: each check pops the
// next status (the last one repeats); makepath links the given way points.
struct ScriptedFinder : public Pathfinder {
  std::uint32_t start(const PathfindRequest& request) override {
    mRequests.push_back(request);
    return ++mHandles;
  }
  std::uint8_t check(std::uint32_t) override {
    if (mStatuses.empty()) return 2;
    const std::uint8_t status = mStatuses.front();
    if (mStatuses.size() > 1) mStatuses.pop_front();
    return status;
  }
  int makepath(std::uint32_t, PathNode** first) override {
    mNodes.assign(mPath.size(), PathNode());
    for (std::size_t i = 0; i < mPath.size(); ++i) {
      mNodes[i].mWpIndex = static_cast<std::int16_t>(mPath[i]);
      mNodes[i].mNext = i + 1 < mPath.size() ? &mNodes[i + 1] : nullptr;
    }
    *first = mNodes.empty() ? nullptr : &mNodes[0];
    return static_cast<int>(mNodes.size());
  }
  void release(std::uint32_t) override { ++mReleases; }

  std::deque<std::uint8_t> mStatuses;
  std::vector<int> mPath;
  std::vector<PathNode> mNodes;
  std::vector<PathfindRequest> mRequests;
  std::uint32_t mHandles = 0;
  int mReleases = 0;
};

SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

std::uint32_t stateForDraw(int v) {
  for (std::uint32_t s = 1;; ++s) {
    if ((((s * 1103515245u + 12345u) >> 16) & 0x7FFF) == static_cast<std::uint32_t>(v)) return s;
  }
}

class TuffCarryTest : public tuff_test::TuffWorldTest {
 protected:
  bool withModels() override { return false; }
  void SetUp() override {
    TuffWorldTest::SetUp();
    map_ = new FlatMap();
    mapMgr = map_;
    // Way points along +x; 2 may close (a gate on the route).
    route_ = new GameRouteMgr();
    const std::string text = test_support::route_text({{{0, 0, 0}, 30, {1}},
                                                        {{200, 0, 0}, 30, {0, 2}},
                                                        {{400, 0, 0}, 30, {1, 3}},
                                                        {{600, 0, 0}, 30, {2, 4}},
                                                        {{800, 0, 0}, 30, {3}}});
    RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
    stream.setTextMode();
    route_->read(stream);
    map_->mRouteMgr = route_;
    finder_ = new ScriptedFinder();
    pathfinder = finder_;
    nests_ = new ItemOnyon::Mgr();
    ItemOnyon::mgr = nests_;
    red_ = nests_->birth(0, 1);
    red_->setPosition(Vector3f(850.0f, 0.0f, 0.0f), false);
    red_->mNearestWayPoint = route_->getWayPoint(4);
  }
  void TearDown() override {
    for (Pellet* p : pellets_) delete p;
    delete nests_;
    ItemOnyon::mgr = nullptr;
    pathfinder = nullptr;
    delete finder_;
    map_->mRouteMgr = nullptr;
    delete route_;
    mapMgr = nullptr;
    delete map_;
    TuffWorldTest::TearDown();
  }
  Pellet* pellet(int min, int max, const Vector3f& at = Vector3f(50.0f, 5.0f, 0.0f)) {
    auto* p = new Pellet();
    PelletInitArg arg;
    p->init(&arg);
    p->setAlive(true);
    p->mMinCarry = min;
    p->mMaxCarry = max;
    p->mPRadius = 10.0f;
    p->mHeight = 10.0f;
    p->setPosition(at, false);
    pellets_.push_back(p);
    return p;
  }
  // A tuff of the colour on slot `slot` of the pellet, running Carry.
  Tuff* carrier(Pellet* p, int colour) {
    Tuff* tuff = born(colour);
    Vector3f at = p->getPosition() - Vector3f(p->getConfigPRadius() + 3.0f, 0.0f, 0.0f);
    at.y = 0.0f;
    tuff->setPosition(at, false);
    TuffAI::ActTransportArg arg(p);
    tuff->mBrain->start(4, &arg);
    return tuff;
  }
  TuffAI::ActTransport* carry(Tuff* tuff) { return static_cast<TuffAI::ActTransport*>(tuff->getCurrAction()); }
  // Runs SLOT until the tuff sticks and sends the lift key.
  void stickAndLift(Tuff* tuff) {
    TuffAI::ActTransport* action = carry(tuff);
    for (int i = 0; i < 200 && action->mPhase == TuffAI::ActTransport::kSlot; ++i) {
      action->exec();
      tuff->setPosition(tuff->getPosition() + tuff->mTargetVelocity * sys->mDeltaTime, false);
    }
    ASSERT_EQ(action->mPhase, TuffAI::ActTransport::kLift);
    action->onKeyEvent(key(2));
  }

  FlatMap* map_ = nullptr;
  GameRouteMgr* route_ = nullptr;
  ScriptedFinder* finder_ = nullptr;
  ItemOnyon::Mgr* nests_ = nullptr;
  Onyon* red_ = nullptr;
  std::vector<Pellet*> pellets_;
};

TEST_F(TuffCarryTest, OneBlackTuffLiftsAPelletOfMinimumTenAndOneRedDoesNot) {
  for (const int colour : {Tuff::kBlack, Tuff::kRed}) {
    Pellet* p = pellet(10, 20);
    Tuff* tuff = carrier(p, colour);
    stickAndLift(tuff);
    EXPECT_EQ(p->getCarryPower(), colour == Tuff::kBlack ? 10 : 1);
    carry(tuff)->exec();
    const bool lifts = colour == Tuff::kBlack;
    EXPECT_EQ(carry(tuff)->mPhase, lifts ? TuffAI::ActTransport::kMove : TuffAI::ActTransport::kLift) << colour;
    EXPECT_EQ(p->isLifted(), lifts);
    char info[64];
    carry(tuff)->getInfo(info);
    EXPECT_STREQ(info, lifts ? "CARRY MOVE" : "CARRY LIFT");
    TuffKillArg quiet(1);
    tuff->kill(&quiet);
  }
}

TEST_F(TuffCarryTest, TheFirstCarrierWalksToTheRimAndTurnsSlotZeroTowardItself) {
  Pellet* p = pellet(1, 4, Vector3f(40.0f, 5.0f, 30.0f));
  Tuff* tuff = born(Tuff::kRed);
  tuff->setPosition(Vector3f(0.0f, 0.0f, 0.0f), false);
  TuffAI::ActTransportArg arg(p);
  tuff->mBrain->start(4, &arg);
  EXPECT_TRUE(carry(tuff)->mGotoSlot->mFirstCarrier);
  stickAndLift(tuff);
  EXPECT_EQ(tuff->mStickSlot, 0);
  Vector3f slot0;
  p->calcStickSlotGlobal(0, slot0);
  // Slot 0 lies on the side the tuff came from.
  const Vector3f fromCentre = tuff->getPosition() - p->getPosition();
  const Vector3f toSlot = slot0 - p->getPosition();
  EXPECT_GT(fromCentre.x * toSlot.x + fromCentre.z * toSlot.z, 0.0f);
  const float cross = toSlot.x * fromCentre.z - toSlot.z * fromCentre.x;
  EXPECT_LT(std::abs(cross) / (length(toSlot) * length(fromCentre)), 0.01f) << "straight toward it";
}

TEST_F(TuffCarryTest, WhenTheCountFallsBelowTheMinimumEveryCarrierFailsAndThePelletStops) {
  Pellet* p = pellet(2, 4);
  Tuff* a = carrier(p, Tuff::kRed);
  stickAndLift(a);
  Tuff* b = carrier(p, Tuff::kRed);
  stickAndLift(b);
  carry(a)->exec();
  carry(b)->exec();
  ASSERT_EQ(carry(a)->mPhase, TuffAI::ActTransport::kMove);
  ASSERT_EQ(carry(b)->mPhase, TuffAI::ActTransport::kMove);
  b->endStick();
  EXPECT_EQ(carry(a)->exec(), TuffAI::Action::kFailed);
  EXPECT_FALSE(p->isLifted());
  EXPECT_EQ(carry(b)->exec(), TuffAI::Action::kFailed) << "the one that fell off fails too";
}

TEST_F(TuffCarryTest, ACapturedPelletFailsTheWalkToASlotAndKeepsLiftersAndHoldersWaiting) {
  Matrix34 holder;
  holder.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  Pellet* p = pellet(2, 4);
  Tuff* walker = born(Tuff::kRed);
  walker->setPosition(Vector3f(-100.0f, 0.0f, 0.0f), false);
  Tuff* lifter = carrier(p, Tuff::kRed);
  stickAndLift(lifter);
  Tuff* mover = carrier(p, Tuff::kBlack);
  stickAndLift(mover);
  carry(mover)->exec();
  ASSERT_EQ(carry(mover)->mPhase, TuffAI::ActTransport::kMove);
  TuffAI::ActTransportArg arg(p);
  walker->mBrain->start(4, &arg);
  carry(lifter)->mPhase = TuffAI::ActTransport::kLift;
  p->mCaptureMatrix = &holder;
  EXPECT_EQ(carry(walker)->exec(), TuffAI::Action::kFailed) << "SLOT";
  EXPECT_EQ(carry(lifter)->exec(), TuffAI::Action::kRunning) << "LIFT";
  EXPECT_EQ(carry(mover)->exec(), TuffAI::Action::kRunning) << "MOVE, still holding";
  p->mCaptureMatrix = nullptr;
}

TEST_F(TuffCarryTest, TheGoalIsTheOnyonOfTheMostCarriersWithTiesDrawnAndOneDrawAlways) {
  Onyon* blue = nests_->birth(0, 0);
  Pellet* p = pellet(1, 8);
  p->mCarriersByColour[0] = 2;
  p->mCarriersByColour[1] = 2;
  qstl::rng::srand(stateForDraw(16383));
  EXPECT_EQ(p->getGoalNest(), blue) << "the first of the tie";
  qstl::rng::srand(stateForDraw(16384));
  EXPECT_EQ(p->getGoalNest(), red_) << "the second";
  p->mCarriersByColour[1] = 3;
  const std::uint32_t before = 4242u;
  qstl::rng::srand(before);
  EXPECT_EQ(p->getGoalNest(), red_);
  qstl::rng::srand(before);
  qstl::rng::rand();
  const int afterOne = qstl::rng::rand();
  qstl::rng::srand(before);
  p->getGoalNest();
  EXPECT_EQ(qstl::rng::rand(), afterOne) << "a clear winner still draws once";
  // Without its colour's onyon the red one takes it.
  p->mCarriersByColour[1] = 0;
  nests_->mSlots[0] = nullptr;
  EXPECT_EQ(p->getGoalNest(), red_);
  nests_->mSlots[0] = blue;
}

TEST_F(TuffCarryTest, AtTheMinimumWithFourTimesAsManySlotsTheSpeedIsBPlusAMinusBOverTheMaximum) {
  const int nmin = 3;
  Pellet* p = pellet(nmin, 4 * nmin);
  Tuff* lead = carrier(p, Tuff::kRed);
  stickAndLift(lead);
  for (int i = 1; i < nmin; ++i) {
    Tuff* other = carrier(p, Tuff::kRed);
    stickAndLift(other);
  }
  ASSERT_FLOAT_EQ(p->getCarryStrength(), static_cast<float>(nmin));
  TuffParms::Parms& parms = Tuff::getTuffParms()->mTuffParms;
  const float s = parms.mp001();
  const float a = parms.mP018();
  const float b = parms.mP019();
  TuffAI::ActPathMove move(lead);
  TuffAI::PathMoveArg arg(p);
  move.init(&arg);
  EXPECT_NEAR(move.getCarrySpeed(), b * s + (a - b) * s / static_cast<float>(4 * nmin), 1e-3f);
  p->mMaxCarry = 0;
  common_test::PanicCapture panics;
  move.getCarrySpeed();
  ASSERT_EQ(panics.messages().size(), 1u);
  EXPECT_EQ(panics.messages()[0], "max is 0 []\n");
}

TEST_F(TuffCarryTest, OnlyCarriersThatSwimLetTheRouteCrossWaterAndOneOtherRemovesItOnTheNextRequest) {
  Pellet* p = pellet(1, 4);
  Tuff* blue = carrier(p, Tuff::kBlue);
  stickAndLift(blue);
  carry(blue)->exec();
  ASSERT_FALSE(finder_->mRequests.empty());
  EXPECT_EQ(finder_->mRequests.back().mFlags, 7) << "5 and the water bit";
  Tuff* red = carrier(p, Tuff::kRed);
  stickAndLift(red);
  TuffAI::ActPathMove again(blue);
  TuffAI::PathMoveArg arg(p);
  again.init(&arg);
  EXPECT_EQ(finder_->mRequests.back().mFlags, 5);
  EXPECT_EQ(finder_->mRequests.back().mStart, 0);
  EXPECT_EQ(finder_->mRequests.back().mGoal, 4);
}

TEST_F(TuffCarryTest, APelletCirclesOneHundredSixtyBeforeAClosedWayPointUntilItOpens) {
  Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  finder_->mStatuses = {0};
  finder_->mPath = {0, 1, 2, 3, 4};
  route_->getWayPoint(2)->setOpen(false);
  TuffAI::ActTransport* action = carry(lead);
  std::vector<float> xs;
  for (int tick = 0; tick < 900; ++tick) {
    action->exec();
    p->doAnimation();
    if (action->mPathMove->mState == TuffAI::ActPathMove::kClosedWait) xs.push_back(p->getPosition().x);
  }
  ASSERT_FALSE(xs.empty()) << "it waits at way point 2";
  // The circle of radius 10 around the point 160 short of x = 400.
  for (std::size_t i = xs.size() / 2; i < xs.size(); ++i) {
    EXPECT_GT(xs[i], 240.0f - 25.0f);
    EXPECT_LT(xs[i], 240.0f + 25.0f);
  }
  route_->getWayPoint(2)->setOpen(true);
  action->exec();
  EXPECT_EQ(action->mPathMove->mState, TuffAI::ActPathMove::kFollowing);
}

// Off the route, before the first segment, a closed gate at the far end of
// the first edge stops the pellet where it lies: it circles its start
// instead of walking to the edge first.
TEST_F(TuffCarryTest, BeforeTheFirstSegmentAClosedSecondWayPointMakesThePelletCircleWhereItLies) {
  Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 90.0f));
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  finder_->mStatuses = {0};
  finder_->mPath = {0, 1, 2, 3, 4};
  route_->getWayPoint(1)->setOpen(false);
  TuffAI::ActTransport* action = carry(lead);
  action->exec();  // the lift: the route is asked for
  action->exec();  // the answer
  TuffAI::ActPathMove* move = action->mPathMove;
  ASSERT_EQ(move->mIndex, -1);
  action->exec();
  EXPECT_EQ(move->mState, TuffAI::ActPathMove::kClosedWait);
  EXPECT_EQ(move->mClosedWp, route_->getWayPoint(1));
  float nearest = 1000.0f;
  for (int tick = 0; tick < 300; ++tick) {
    action->exec();
    p->doAnimation();
    nearest = std::min(nearest, std::abs(p->getPosition().z));
  }
  EXPECT_GT(nearest, 90.0f - 25.0f) << "it stays by its start, away from the edge at z = 0";
  EXPECT_EQ(move->mIndex, -1);
}

TEST_F(TuffCarryTest, AStuckPelletReplansAvoidingItsStartAndAFailedRequestRetriesWiderForAsLongAsItFails) {
  Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  finder_->mStatuses = {0};
  finder_->mPath = {0, 1, 2, 3, 4};
  TuffAI::ActTransport* action = carry(lead);
  action->exec();  // the lift: the route is asked for
  action->exec();  // the answer
  TuffAI::ActPathMove* move = action->mPathMove;
  ASSERT_EQ(move->mState, TuffAI::ActPathMove::kFollowing);
  const std::size_t before = finder_->mRequests.size();
  p->mWallCounter = 100;
  move->mLastPos = p->getPosition();
  action->exec();
  EXPECT_EQ(move->mAvoidCount, 1);
  EXPECT_EQ(move->mAvoid[0], 0);
  ASSERT_EQ(finder_->mRequests.size(), before + 1);
  EXPECT_NE(finder_->mRequests.back().mStart, 0) << "another start";

  // Every request failing: flags 6, then 70 on every later try, and the
  // carry keeps waiting.
  finder_->mStatuses = {1};
  move->mState = TuffAI::ActPathMove::kWaiting;
  const std::size_t first = finder_->mRequests.size();
  for (int tick = 0; tick < 200; ++tick) ASSERT_EQ(move->exec(), TuffAI::Action::kRunning) << tick;
  ASSERT_EQ(finder_->mRequests.size(), first + 200);
  EXPECT_EQ(finder_->mRequests[first].mFlags, 6);
  EXPECT_EQ(finder_->mRequests[first + 1].mFlags, 70);
  EXPECT_EQ(finder_->mRequests.back().mFlags, 70);
  EXPECT_EQ(move->mRetries, 3);
}

// A pellet lying in water starts its route away from the bridges' way
// points; on dry ground the nearest edge may end at one.
TEST_F(TuffCarryTest, APelletInWaterStartsItsRouteAwayFromBridgeWayPoints) {
  route_->getWayPoint(0)->setBridge(true);
  for (const bool wet : {false, true}) {
    SCOPED_TRACE(wet);
    Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
    p->mInWater = wet ? 1 : 0;
    Tuff* lead = carrier(p, Tuff::kBlack);
    stickAndLift(lead);
    carry(lead)->exec();
    ASSERT_FALSE(finder_->mRequests.empty());
    EXPECT_EQ(finder_->mRequests.back().mStart, wet ? 1 : 0);
    TuffKillArg quiet(1);
    lead->kill(&quiet);
  }
}

// In a cave the route starts from an edge of the room the pellet lies in,
// whatever room its lead stands in; above ground the lead's room decides.
TEST_F(TuffCarryTest, InACaveTheRouteStartsInThePelletsRoomNotTheLeads) {
  // Way points 0 and 1 belong to room 3, 2 to 4 to room 5.
  for (int i = 0; i < 5; ++i) route_->getWayPoint(static_cast<std::int16_t>(i))->addRoom(i < 2 ? 3 : 5);
  TwoRoomCave cave;
  cave.mRouteMgr = route_;
  mapRoomCellMgr = &cave.mCells;
  for (const bool inCave : {true, false}) {
    SCOPED_TRACE(inCave);
    mapMgr = inCave ? static_cast<MapMgr*>(&cave) : map_;
    gameSystem->mIsInCave = inCave ? 1 : 0;
    Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
    Tuff* lead = carrier(p, Tuff::kBlack);
    stickAndLift(lead);
    lead->mRoomIndex = 5;
    carry(lead)->exec();
    ASSERT_FALSE(finder_->mRequests.empty());
    EXPECT_EQ(finder_->mRequests.back().mStart, inCave ? 0 : 1);
    TuffKillArg quiet(1);
    lead->kill(&quiet);
  }
  gameSystem->mIsInCave = 0;
  mapMgr = map_;
}

// The tick the pellet comes to a closed way point it is still pushed along
// the steered direction and still checked for being stuck; the circling
// starts on the next one.
TEST_F(TuffCarryTest, OnTheTickItMeetsAClosedWayPointThePelletStillTakesTheSteeredVelocityAndTheStuckTest) {
  Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  finder_->mStatuses = {0};
  finder_->mPath = {0, 1, 2, 3, 4};
  TuffAI::ActTransport* action = carry(lead);
  action->exec();  // the lift: the route is asked for
  action->exec();  // the answer
  TuffAI::ActPathMove* move = action->mPathMove;
  ASSERT_EQ(move->mState, TuffAI::ActPathMove::kFollowing);
  action->exec();
  const Vector3f steered = move->mMoveDir;
  ASSERT_GT(steered.x, 0.5f);
  route_->getWayPoint(1)->setOpen(false);
  p->mMoveArbiter.reset();
  action->exec();
  ASSERT_EQ(move->mState, TuffAI::ActPathMove::kClosedWait);
  EXPECT_EQ(p->mMoveArbiter.mOwner, 0) << "the carriers asked to move it";
  const float speed = move->getCarrySpeed();
  EXPECT_FLOAT_EQ(p->mMoveArbiter.mDirection.x, steered.x * speed);
  EXPECT_FLOAT_EQ(p->mMoveArbiter.mDirection.z, steered.z * speed);

  // The way point opens and closes again while the pellet has not moved and
  // its wall counter is full: that tick re-plans from another start.
  route_->getWayPoint(1)->setOpen(true);
  action->exec();
  ASSERT_EQ(move->mState, TuffAI::ActPathMove::kFollowing);
  route_->getWayPoint(1)->setOpen(false);
  p->mWallCounter = 100;
  move->mLastPos = p->getPosition();
  const std::size_t before = finder_->mRequests.size();
  action->exec();
  EXPECT_EQ(p->mWallCounter, 0);
  EXPECT_EQ(move->mAvoidCount, 1);
  EXPECT_EQ(finder_->mRequests.size(), before + 1) << "a new route was asked for";
}

TEST_F(TuffCarryTest, AMapWithoutARouteFailsTheCarryAndARouteWithoutEdgesIsFatal) {
  Pellet* p = pellet(1, 4);
  map_->mRouteMgr = nullptr;
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  carry(lead)->exec();
  ASSERT_EQ(carry(lead)->mPhase, TuffAI::ActTransport::kMove);
  EXPECT_EQ(carry(lead)->exec(), TuffAI::Action::kFailed);
  EXPECT_FALSE(p->isLifted());
  map_->mRouteMgr = route_;

  GameRouteMgr empty;
  map_->mRouteMgr = &empty;
  common_test::PanicCapture panics;
  TuffAI::ActPathMove move(lead);
  TuffAI::PathMoveArg arg(p);
  move.init(&arg);
  ASSERT_FALSE(panics.messages().empty());
  EXPECT_EQ(panics.messages()[0], "zannen !\n");
  map_->mRouteMgr = route_;
}

// A course without an onyon of the carriers' colours, a red one or a pod
// gives a carcass nowhere to go: the carry fails as on a map without a
// route, and the program goes on.
TEST_F(TuffCarryTest, APelletWithNoNestToGoToFailsTheCarryAndTheProgramGoesOn) {
  Pellet* p = pellet(1, 4);
  nests_->mSlots[1] = nullptr;
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  common_test::PanicCapture panics;
  carry(lead)->exec();  // the lift: the goal is looked for
  ASSERT_EQ(carry(lead)->mPhase, TuffAI::ActTransport::kMove);
  EXPECT_EQ(carry(lead)->exec(), TuffAI::Action::kFailed);
  EXPECT_FALSE(p->isLifted());
  EXPECT_EQ(panics.messages(), std::vector<std::string>{});
  EXPECT_TRUE(finder_->mRequests.empty()) << "no route asked for";
  nests_->mSlots[1] = red_;
}

TEST_F(TuffCarryTest, TheLeadCarriesThePelletHomeAndTheNestTakesIt) {
  Pellet* p = pellet(1, 4, Vector3f(20.0f, 5.0f, 0.0f));
  Tuff* lead = carrier(p, Tuff::kBlack);
  stickAndLift(lead);
  finder_->mStatuses = {2, 2, 0};
  finder_->mPath = {0, 1, 2, 3, 4};
  TuffAI::ActTransport* action = carry(lead);
  int result = TuffAI::Action::kRunning;
  int ticks = 0;
  while (result == TuffAI::Action::kRunning && ticks < 3000) {
    result = action->exec();
    if (result != TuffAI::Action::kRunning) break;
    p->doAnimation();
    ++ticks;
  }
  EXPECT_EQ(result, TuffAI::Action::kFinished) << "after " << ticks;
  EXPECT_EQ(action->mGoal, red_);
  EXPECT_EQ(p->getStateID(), PELSTATE_GoalWait) << "handed to the nest";
  // The pellet's own frames: no cut scene to wait for, then the suction.
  p->doAI();
  EXPECT_EQ(p->getStateID(), PELSTATE_Goal);
  EXPECT_FALSE(p->isAlive()) << "being sucked in";
  for (int i = 0; i < 600 && p->getStateID() == PELSTATE_Goal; ++i) p->doAI();
  EXPECT_EQ(p->getStateID(), PELSTATE_Normal) << "taken in";
  EXPECT_FALSE(p->isAlive());
  EXPECT_FALSE(lead->isStickTo());
}

}  // namespace
