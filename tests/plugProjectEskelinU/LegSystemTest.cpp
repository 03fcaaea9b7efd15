// The four-legged walker on the flat floor (with a ledge or a hole where
// a case places one), carrying a probe enemy: twelve joint matrices of a
// body at the origin with its hips 30 out and its feet 60 out on the
// floor, legs 0 and 1 in front (+z).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/LegSystem.h"
#include "plugProjectGorvathU/EnemyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using enemy_test::EnemyTest;
using enemy_test::FlatMap;

constexpr float kFloor = FlatMap::kFloor;

// Turns each foot callback into a line such as "down 0 @12", the last number being the frame. The
// frame pointer starts null and is read at every callback, so it has to be set before the log is
// handed to the walker.
struct Log : Game::JointGroundCallBack {
  Log() : JointGroundCallBack(nullptr) {}
  void onFootDown(int leg, Game::WaterBox*) override { calls.push_back("down " + std::to_string(leg) + at()); }
  void onFootUp(int leg, Game::WaterBox*) override { calls.push_back("up " + std::to_string(leg) + at()); }
  std::string at() const { return " @" + std::to_string(*frame); }
  std::vector<std::string> calls;
  int* frame = nullptr;
};

class LegSystemTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    sys->mDeltaTime = 1.0f / 30.0f;
    flatMap();
    makeProbes(1);
    owner_ = bear(0, Vector3f(0.0f, kFloor, 0.0f));
    ASSERT_NE(owner_, nullptr);
    owner_->mFaceDir = 0.0f;
    // The signs place leg 0 at -x +z, leg 1 at +x +z, leg 2 at -x -z and leg 3 at +x -z.
    const float sx[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    const float sz[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    for (int n = 0; n < 4; ++n) {
      for (int j = 0; j < 3; ++j) {
        Matrix34& m = joints_[n][j];
        m = Matrix34{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
        // The hip is 30 out at height 100, the middle joint 45 out at 140 and the foot 60 out on
        // the floor, so each leg starts with its knee raised.
        const float out = j == 0 ? 30.0f : j == 1 ? 45.0f : 60.0f;
        const float up = j == 0 ? 100.0f : j == 1 ? 140.0f : kFloor;
        m.setColumn(3, Vector3f(sx[n] * out, up, sz[n] * out));
        walker_.mLegs[n].mJoints[j] = &m;
      }
    }
    walker_.init(owner_, nullptr);
    for (int n = 0; n < 4; ++n) {
      // The pointers are given again after init, which gets a null second argument, so the legs
      // hold these matrices whatever init leaves in them.
      for (int j = 0; j < 3; ++j) walker_.mLegs[n].mJoints[j] = &joints_[n][j];
    }
    // The walker keeps the address, so a test can change a parameter later and see it in the next
    // cycle. The parameters and the log therefore have to live as long as the walker uses them.
    walker_.setParms(&parms_);
    log_.frame = &frame_;
    walker_.setCallBack(&log_);
  }
  // One frame as an owner runs it: the walker, then its body and facing.
  void step() {
    // Counted before the update, so callbacks made during it carry this frame's number. The body
    // and facing are copied back afterwards, ready for the next update.
    ++frame_;
    walker_.update();
    owner_->mPosition = walker_.getBodyTarget();
    owner_->mFaceDir = walker_.getFaceDir();
  }
  void walkTo(const Vector3f& target) {
    walker_.startWalking();
    walker_.setWalkTarget(target);
    walker_.startStepping();
  }
  // The centre of the foot targets of a new cycle.
  Vector3f cycleCentre() {
    // Works out the targets without taking a step. The feet and body stay where they are, so calls
    // in a row all start from the same pose.
    walker_.computeFootTargets();
    Vector3f c(0.0f, 0.0f, 0.0f);
    for (const Vector3f& t : walker_.mFootTargets) c += t * 0.25f;
    return c;
  }

  Game::EnemyBase* owner_ = nullptr;
  Matrix34 joints_[4][3];
  Game::LegSystemParms parms_;
  Game::LegSystem walker_;
  Log log_;
  int frame_ = 0;
};

TEST_F(LegSystemTest, EachCycleLiftsAndSetsDownTheFeetInOrderTheNextLiftingAsOneLands) {
  walkTo(Vector3f(0.0f, kFloor, 500.0f));
  // The limit of 400 frames only stops the loop if the feet hang; a full cycle is four lifts and
  // four landings.
  for (int i = 0; i < 400 && log_.calls.size() < 8; ++i) step();
  ASSERT_EQ(log_.calls.size(), 8u);
  const char* order[8] = {"up 0", "down 0", "up 1", "down 1", "up 2", "down 2", "up 3", "down 3"};
  // rfind with position 0 tests for a prefix, which leaves the frame number out of the comparison.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(log_.calls[k].rfind(order[k], 0), 0u) << log_.calls[k];
  for (int n = 0; n < 3; ++n) {
    // Entry 2n + 1 is the landing of leg n and 2n + 2 the lift of leg n + 1. For n = 0 these are
    // entries 1 and 2, and the text from '@' on must be equal for them to share a frame.
    const std::string down = log_.calls[2 * n + 1];
    const std::string up = log_.calls[2 * n + 2];
    EXPECT_EQ(down.substr(down.find('@')), up.substr(up.find('@'))) << "down " << n << " and up " << n + 1;
  }
  EXPECT_GT(owner_->mPosition.z, 30.0f) << "the body followed its feet";
  step();
  EXPECT_EQ(log_.calls.size(), 9u) << "the next cycle starts with leg 0";
}

TEST_F(LegSystemTest, ATargetAheadPutsTheCycleCentreAtMostTheLargestStrideAwayAndOneWithinItIsReached) {
  walker_.startWalking();
  const struct {
    float ahead, centre;
  } cases[] = {{500.0f, 75.0f}, {76.0f, 75.0f}, {50.0f, 50.0f}, {10.0f, 10.0f}};
  for (const auto& c : cases) {
    walker_.setWalkTarget(Vector3f(0.0f, kFloor, c.ahead));
    const Vector3f centre = cycleCentre();
    EXPECT_NEAR(centre.z, c.centre, 1e-3f) << c.ahead;
    EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << c.ahead;
  }
  // A target nearer than the smallest stride is overstepped: 10 ahead gives a centre 20 ahead.
  parms_.mMinStride = 20.0f;
  walker_.setWalkTarget(Vector3f(0.0f, kFloor, 10.0f));
  EXPECT_NEAR(cycleCentre().z, 20.0f, 1e-3f) << "the smallest stride";
}

// Turning comes before walking: the targets are 300 away, yet the centre of the feet stays in
// place and only the facing changes. A target at 170 degrees is cut to 60, one at 45 is turned to
// in full.
TEST_F(LegSystemTest, ATargetOffToTheSideTurnsOnTheSpotByAtMostTheLargestTurnACycle) {
  walker_.startWalking();
  const struct {
    float degrees, turn;
  } cases[] = {{170.0f, 60.0f}, {45.0f, 45.0f}, {-45.0f, -45.0f}, {-100.0f, -60.0f},
               {31.0f, 31.0f},  {-31.0f, -31.0f}};  // just past the 30 degrees of a step
  for (const auto& c : cases) {
    const float a = c.degrees * kPi / 180.0f;
    walker_.setWalkTarget(Vector3f(std::sin(a) * 300.0f, kFloor, std::cos(a) * 300.0f));
    const Vector3f centre = cycleCentre();
    EXPECT_NEAR(centre.x, 0.0f, 0.1f) << c.degrees << ": in place";
    EXPECT_NEAR(centre.z, 0.0f, 0.1f) << c.degrees;
    // The middle of the two front feet shows the new facing, as its angle from +z.
    const Vector3f front = (walker_.mFootTargets[0] + walker_.mFootTargets[1]) * 0.5f;
    const float turned = std::atan2(front.x, front.z) * 180.0f / kPi;
    EXPECT_NEAR(std::fabs(turned), std::fabs(c.turn), 0.5f) << c.degrees;
    // The sizes were compared without their signs, so the direction of the turn needs its own
    // check.
    EXPECT_EQ(turned < 0.0f, c.turn < 0.0f) << c.degrees;
  }
}

// Sorted from the lowest up, weights of 0.4, 0.3, 0.2 and 0.1 fit every row. For 30, 0, 90, 60
// that is 0 + 9 + 12 + 9 = 30, where a plain mean would be 45. Which leg holds which height makes
// no difference.
TEST_F(LegSystemTest, TheBodySinksTowardItsLowestFoot) {
  const struct {
    float heights[4];
    float body;
  } cases[] = {{{0, 0, 0, 100}, 10.0f}, {{100, 0, 0, 0}, 10.0f}, {{0, 100, 100, 100}, 60.0f},
               {{100, 100, 0, 100}, 60.0f}, {{30, 0, 90, 60}, 30.0f}, {{90, 60, 30, 0}, 30.0f}};
  walker_.startWalking();
  for (const auto& c : cases) {
    for (int n = 0; n < 4; ++n) {
      // An inactive leg is not stepped by the update, so the height set here is the one the body
      // is worked out from.
      walker_.mLegs[n].mActive = false;
      walker_.mLegs[n].mFootPosition.y = c.heights[n];
    }
    walker_.update();
    EXPECT_FLOAT_EQ(walker_.getBodyTarget().y, c.body);
  }
}

TEST_F(LegSystemTest, ProbesAroundAFootSnapItToALedgeBesideIt) {
  FlatMap* map = flatMap();
  map->mLedge = true;
  // The foot aims at x = -55, 25 from the ledge's edge, so probes 40 out reach it. With a count of
  // 0 or below there are none, and the foot takes the floor right under it.
  map->mLedgeX = -30.0f;
  map->mLedgeHeight = 60.0f;
  const struct {
    int probes;
    float landed;
  } cases[] = {{12, 60.0f}, {0, kFloor}, {-1, kFloor}};
  for (const auto& c : cases) {
    parms_.mProbeCount = c.probes;
    parms_.mProbeRadius = 40.0f;
    walker_.startWalking();
    Vector3f target(-55.0f, 0.0f, 60.0f);
    Game::LegSystem::Leg& leg = walker_.mLegs[0];
    leg.startStep(target);
    for (int i = 0; i < 200 && !leg.mLanded; ++i) leg.update();
    ASSERT_TRUE(leg.mLanded) << c.probes;
    EXPECT_FLOAT_EQ(leg.mFootPosition.y, c.landed) << c.probes << " probes";
  }
}

TEST_F(LegSystemTest, AFootWhoseFloorIsGoneFallsAlongTheCurveToTheProgressCapAndWaits) {
  walker_.startWalking();
  Vector3f target(-50.0f, 0.0f, 70.0f);
  Game::LegSystem::Leg& leg = walker_.mLegs[0];
  leg.startStep(target);
  // startStep writes the floor height it found back into the target, which came in with y = 0.
  EXPECT_EQ(target.y, kFloor);
  // The floor under the step opens while the foot is in the air.
  FlatMap* map = flatMap();
  map->mHole = true;
  // The hole spans both the foot's start at x = -60 and its target at -50, so no floor is left to
  // land on.
  map->mHoleMin = -100.0f;
  map->mHoleMax = 0.0f;
  for (int i = 0; i < 400; ++i) leg.update();
  EXPECT_FALSE(leg.mLanded);
  EXPECT_FLOAT_EQ(leg.mProgress, Game::LegSystem::kMaxProgress);
  // The curve is carried on past its last point, so at 4 it has gone far below the floor. Progress
  // stops there, which keeps a foot without ground from falling on for ever.
  const Vector3f capped = Game::ThreePointCurve::calc(leg.mCurve[0], leg.mCurve[1], leg.mCurve[2], 4.0f);
  EXPECT_EQ(leg.mFootPosition, capped) << "it waits at the cap";
  EXPECT_LT(leg.mFootPosition.y, kFloor - 500.0f) << "below the curve's end";
}

TEST_F(LegSystemTest, AFootStampsOnlyWhileComingDownUntilTheFrameAfterItLands) {
  Game::CollPart rhsp(nullptr);
  rhsp.mPartId = FourCharId(makeFourCharId("rhsp"));
  Game::CollPart lfsp(nullptr);
  lfsp.mPartId = FourCharId(makeFourCharId("lfsp"));
  Game::CollPart body(nullptr);
  body.mPartId = FourCharId(makeFourCharId("body"));
  walkTo(Vector3f(0.0f, kFloor, 500.0f));
  bool sawRising = false;
  bool sawFalling = false;
  bool sawLanded = false;
  for (int i = 0; i < 60; ++i) {
    step();
    const int s = walker_.mLegStates[0];
    const float t = walker_.mLegs[0].mProgress;
    const bool stomping = walker_.isFootStomping(&rhsp);
    // Progress 1 is the top of the step: up to it the foot rises, beyond it the foot comes down
    // and can stamp.
    if (s == Game::LegSystem::kStepping && t <= 1.0f) {
      sawRising = true;
      EXPECT_FALSE(stomping) << "rising, frame " << frame_;
    } else if (s == Game::LegSystem::kStepping) {
      sawFalling = true;
      EXPECT_TRUE(stomping) << "falling, frame " << frame_;
    } else if (s == Game::LegSystem::kLanded) {
      // The landed state still counts as stamping, and the frame after it does not.
      sawLanded = true;
      EXPECT_TRUE(stomping) << "the landing frame";
    } else {
      EXPECT_FALSE(stomping) << "state " << s << ", frame " << frame_;
    }
    EXPECT_FALSE(walker_.isFootStomping(&lfsp)) << "leg 3 waits";
    EXPECT_FALSE(walker_.isFootStomping(&body));
  }
  // Makes sure each branch above really ran, since an unvisited one would check nothing.
  EXPECT_TRUE(sawRising && sawFalling && sawLanded);
  EXPECT_FALSE(walker_.isFootStomping(nullptr));
}

TEST_F(LegSystemTest, AHaltDuringLegOnesStepLandsItAndLiftsNoOtherFootAgain) {
  walkTo(Vector3f(0.0f, kFloor, 500.0f));
  for (int i = 0; i < 200 && walker_.mLegStates[1] != Game::LegSystem::kStepping; ++i) step();
  ASSERT_EQ(walker_.mLegStates[1], Game::LegSystem::kStepping);
  // The step under way is finished, so the log ends at "down 1" as its fourth entry. Leg 2 stays
  // idle, and the cycle does not report itself finished.
  walker_.halt();
  for (int i = 0; i < 300; ++i) {
    step();
    EXPECT_FALSE(walker_.isCycleFinished());
  }
  ASSERT_EQ(log_.calls.size(), 4u);
  EXPECT_EQ(log_.calls[3].rfind("down 1", 0), 0u);
  EXPECT_EQ(walker_.mLegStates[2], Game::LegSystem::kIdle);
}

TEST_F(LegSystemTest, LengthsComeFromTheDoubleReciprocalRootRoundedToFloat) {
  bool differsFromFloatRoot = false;
  for (float q : {0.37f, 1.48f, 2.0f, 2.22f, 5.92f, 12345.0f}) {
    // The argument is a squared length: for 4, the reciprocal root 0.5 times 4 gives 2. The root
    // is taken in double and only then rounded, so the last bit can differ from a float root.
    const float expected = q * static_cast<float>(1.0 / std::sqrt(static_cast<double>(q)));
    EXPECT_EQ(Game::legLength(q), expected) << q;
    differsFromFloatRoot = differsFromFloatRoot || expected != std::sqrt(q);
  }
  EXPECT_TRUE(differsFromFloatRoot) << "the table tells the two roots apart";
  // Zero and negative input give 0 and do not reach the reciprocal.
  EXPECT_EQ(Game::legLength(0.0f), 0.0f);
  EXPECT_EQ(Game::legLength(-4.0f), 0.0f);
}

TEST_F(LegSystemTest, TheKneeBendsTowardThePoleAndStraightensWhenTheLegCannotBend) {
  const Vector3f hip(0.0f, 100.0f, 0.0f);
  const Vector3f foot(60.0f, 20.0f, 0.0f);
  // Hip and foot are 100 apart (60 across, 80 down), less than 60 + 70, so the leg has to bend.
  // The pole points almost straight up and so picks the upper of the two solutions.
  const Vector3f knee = Game::solveTwoBoneJoint(hip, foot, 60.0f, 70.0f, Vector3f(1.0f, 100.0f, 0.0f));
  EXPECT_NEAR(Game::legLength((knee - hip).dot(knee - hip)), 60.0f, 1e-3f);
  EXPECT_NEAR(Game::legLength((foot - knee).dot(foot - knee)), 70.0f, 1e-3f);
  EXPECT_GT(knee.y, (hip.y + foot.y) * 0.5f) << "bent upward";
  // Too short to reach: the straight-line point at a / (a + b).
  const Vector3f straight = Game::solveTwoBoneJoint(hip, foot, 20.0f, 20.0f, Vector3f(0.0f, 100.0f, 0.0f));
  // Two bones of 20 reach only 40 of the 100, so the knee goes to 20 / 40 = half way: (30, 60).
  EXPECT_NEAR(straight.x, 30.0f, 1e-4f);
  EXPECT_NEAR(straight.y, 60.0f, 1e-4f);
  // A pole along the limb gives no plane.
  const Vector3f d = foot - hip;
  const Vector3f along = Game::solveTwoBoneJoint(hip, foot, 60.0f, 70.0f, d);
  // The fallback is the same straight line, here at 60 / 130 of the way, which is x = 27.7.
  EXPECT_NEAR(along.x, hip.x + d.x * 60.0f / 130.0f, 1e-3f);
}

}  // namespace
