// Rescue on a small route with wet and dry way points: a second rescuer
// gives way once the first carries the target, no dry way point fails
// the carry, and a black target is thrown for half as long.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Game/AIConstants.h"
#include "Game/MapMgr.h"
#include "Game/Route.h"
#include "Game/TuffAI.h"
#include "Game/TuffState.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using namespace Game;

// The floor is flat at 0 and the other queries do nothing. The map matters mainly as the holder of
// the route manager.
struct FlatMap : public MapMgr {
  void getBoundBox2d(float[4]) override {}
  void getBoundBox(BoundBox&) override {}
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo&, float) override {}
  float getHeight(const Vector3f&) override { return 0.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  void gatherTriangles(TriangleGather&) override {}
};

SysShape::KeyEvent key(int type) {
  SysShape::KeyEvent event;
  event.mType = type;
  return event;
}

class TuffRescueTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    map_ = new FlatMap();
    mapMgr = map_;
    // Way point 0 is wet (flag 2), 1 dry and 120 up the bank.
    route_ = new GameRouteMgr();
    // The first number is the count of way points. Point 1 lies at (200, 20, 0), the place the
    // throw is worked out for below, and the two points link to each other.
    std::string text = "2\n{ 0 1 1 0 0 0 30 }\n{ 1 1 0 200 20 0 30 }\n";
    RamStream stream(text.data(), static_cast<int>(text.size()));
    // Text mode is set before the read, since the route is given as text and not as binary values.
    stream.setTextMode();
    route_->read(stream);
    // Wetness is set here in code, so way point 1 is left as the only dry one.
    route_->getWayPoint(0)->setWater(true);
    map_->mRouteMgr = route_;
  }
  void TearDown() override {
    // The route is unhooked before it is deleted and mapMgr is cleared before the map goes, so
    // nothing can reach either through a stale pointer while the base class tears down.
    map_->mRouteMgr = nullptr;
    delete route_;
    mapMgr = nullptr;
    delete map_;
    TuffWorldTest::TearDown();
  }
  Tuff* drowning(int colour, const Vector3f& at) {
    Tuff* tuff = born(colour);
    tuff->setPosition(at, false);
    // Calling the water callback directly puts the tuff into the drowning state without any water
    // in the world.
    tuff->inWaterCallback(nullptr);
    return tuff;
  }
  Tuff* rescuer(Tuff* target, const Vector3f& at) {
    Tuff* tuff = born(Tuff::kBlue);
    tuff->setPosition(at, false);
    TuffAI::CreatureActionArg arg(target);
    // Action 12 is the rescue. The cast in rescue() is unchecked and relies on this action still
    // being the current one.
    tuff->mBrain->start(12, &arg);
    return tuff;
  }
  TuffAI::ActRescue* rescue(Tuff* tuff) { return static_cast<TuffAI::ActRescue*>(tuff->getCurrAction()); }

  FlatMap* map_ = nullptr;
  GameRouteMgr* route_ = nullptr;
};

TEST_F(TuffRescueTest, ASecondRescuerFinishesAsSoonAsTheFirstCarriesTheTarget) {
  Tuff* target = drowning(Tuff::kRed, Vector3f(0.0f, 0.0f, 0.0f));
  ASSERT_EQ(target->getStateID(), TUFF_Drown);
  // At 12 from the target the first rescuer arrives within its first tick. The second starts 40
  // away, so it cannot have picked the target up itself.
  Tuff* first = rescuer(target, Vector3f(0.0f, 0.0f, -12.0f));
  Tuff* second = rescuer(target, Vector3f(0.0f, 0.0f, 40.0f));
  EXPECT_EQ(rescue(first)->exec(), TuffAI::Action::kRunning);
  ASSERT_EQ(rescue(first)->mPhase, 1) << "arrived and picked it up";
  EXPECT_EQ(rescue(first)->mWayPoint, route_->getWayPoint(1)) << "the dry one";
  EXPECT_EQ(target->getStateID(), TUFF_WaterHanged);
  // This is the second rescuer's first tick. The target already hangs from the other, so it
  // finishes at once without walking up.
  EXPECT_EQ(rescue(second)->exec(), TuffAI::Action::kFinished);
  EXPECT_EQ(rescue(first)->exec(), TuffAI::Action::kRunning) << "the carrier goes on";
}

TEST_F(TuffRescueTest, WithoutADryOpenWayPointTheCarryFailsOnItsFirstTick) {
  // Point 0 is wet and point 1 is now closed, so there is nowhere to carry the target.
  route_->getWayPoint(1)->setOpen(false);
  Tuff* target = drowning(Tuff::kYellow, Vector3f(0.0f, 0.0f, 0.0f));
  Tuff* tuff = rescuer(target, Vector3f(0.0f, 0.0f, -12.0f));
  EXPECT_EQ(rescue(tuff)->exec(), TuffAI::Action::kRunning);
  ASSERT_EQ(rescue(tuff)->mPhase, 1);
  // The pick-up itself worked. The way point is missed only on the tick after it, and the target
  // goes back to drowning.
  EXPECT_EQ(rescue(tuff)->exec(), TuffAI::Action::kFailed);
  EXPECT_EQ(target->getStateID(), TUFF_Drown) << "left in the water";
}

TEST_F(TuffRescueTest, ABlackTargetIsThrownForHalfAsLongWithTheRescuesLaunchSpeeds) {
  float horizontal[2] = {};
  float vertical[2] = {};
  const int colours[2] = {Tuff::kRed, Tuff::kBlack};
  for (int k = 0; k < 2; ++k) {
    Tuff* target = drowning(colours[k], Vector3f(0.0f, 0.0f, 0.0f));
    Tuff* tuff = rescuer(target, Vector3f(0.0f, 0.0f, -12.0f));
    TuffAI::ActRescue* action = rescue(tuff);
    action->exec();
    ASSERT_EQ(action->mPhase, 1);
    // The carry is skipped by setting the throwing phase by hand. The motion is then started with
    // the action as its listener, as the throw is driven by key events.
    action->mPhase = 2;
    tuff->startMotion(33, 33, action, nullptr);
    // Event 2 marks the release, and the target is flying after the next exec.
    action->onKeyEvent(key(2));
    EXPECT_EQ(action->exec(), TuffAI::Action::kRunning);
    EXPECT_EQ(target->getStateID(), TUFF_Flying) << colours[k];
    horizontal[k] = std::sqrt(target->mVelocity.x * target->mVelocity.x + target->mVelocity.z * target->mVelocity.z);
    vertical[k] = target->mVelocity.y;
    // d / 2T and (throw height + h + 50) / T + g T / 2 (no captain: height 0).
    const float t = colours[k] == Tuff::kBlack ? 0.25f : 0.5f;
    const Vector3f from = tuff->getPosition();
    const float d = std::sqrt((200.0f - from.x) * (200.0f - from.x) + from.z * from.z);
    // For a rescuer still at (0, 0, -12), d is about 200.4. Red with T = 0.5 then leaves at about
    // 200.4 and black with T = 0.25 at about 400.7.
    EXPECT_NEAR(horizontal[k], d / (2.0f * t), 1e-2f);
    EXPECT_NEAR(vertical[k], (0.0f + std::abs(20.0f - from.y) + 50.0f) / t + 0.5f * AIConstants::kDefaultGravity * t,
                1e-2f);
    action->onKeyEvent(key(1000));
    EXPECT_EQ(action->exec(), TuffAI::Action::kFinished);
    // Both tuffs are removed quietly so that the second colour starts with neither of them around.
    TuffKillArg quiet(1);
    target->kill(&quiet);
    tuff->kill(&quiet);
  }
  // The distance is the same in both rounds and cancels out, leaving the ratio of the times, 0.5 /
  // 0.25.
  EXPECT_NEAR(horizontal[1] / horizontal[0], 2.0f, 1e-3f);
}

}  // namespace
