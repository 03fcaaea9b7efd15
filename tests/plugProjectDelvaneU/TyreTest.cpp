// The tyre as its BlackMan brings it: born with its rider, lying and
// rolling on the flat floor, its wheels stepped through the model's joint
// callbacks.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Interaction.h"
#include "Game/Kovodizo.h"
#include "Game/PelletList.h"
#include "Game/TyreShadowMgr.h"
#include "plugProjectDelvaneU/BlackManFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using blackman_test::BlackManTest;
namespace TY = Game::Tyre;

// Checks how a tyre born with its BlackMan lies, rolls, lands, takes hits and casts its shadow.
// Each tyre is reached through its rider: lyingTyre() brings a pair into being and puts the tyre
// straight into Freeze, and rollingTyre() starts a ride from there. That makes every rolling tyre
// one that has been ridden, a difference the damage rules depend on. makeMen() comes first in each
// test, as it provides for the men that are born afterwards. Many checks call doAnimationCalc() or
// a callback alone, so that one step can be measured without the rest of a tick.
class TyreTest : public BlackManTest {
 protected:
  // A BlackMan's tyre lying on the floor (the pair's fall skipped).
  TY::Obj* lyingTyre(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    Game::BlackMan::Obj* m = man(at);
    EXPECT_NE(m, nullptr);
    TY::Obj* t = m->mTyre;
    EXPECT_NE(t, nullptr);
    t->restoreMass();
    t->mPosition = at;
    // The back wheel has a height of its own. Setting it level with the body keeps it from
    // starting with a climb or a drop.
    t->mBackWheelHeight = at.y;
    t->mFsm->transit(t, TY::StateID::kFreeze, nullptr);
    return t;
  }
  TY::Obj* rollingTyre(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    TY::Obj* t = lyingTyre(at);
    t->startRide();
    return t;
  }
  // Reports a collision in which the other creature is the one thing filled in, without moving
  // either of them together.
  static void touch(TY::Obj* t, Game::Creature* c) {
    Game::CollEvent event;
    event.mCollidingCreature = c;
    t->collisionCallback(event);
  }
};

TEST_F(TyreTest, ItBlastsEveryEnemyButItsRiderAndCrushesWhatStandsOnTheFloor) {
  makeMen(2, true, 1);
  TY::Obj* t = rollingTyre();
  Game::EnemyBase* rider = t->mRider;
  Game::EnemyBase* kovodizo = bearAt(1, Vector3f(300.0f, 20.0f, 0.0f));
  Game::EnemyBase* otherMan = man(Vector3f(-300.0f, 20.0f, 0.0f));
  otherMan->mDamageThisFrame = 0.0f;
  ASSERT_NE(kovodizo, nullptr);
  kovodizo->mDamageThisFrame = 0.0f;
  touch(t, kovodizo);
  touch(t, otherMan);
  touch(t, rider);
  EXPECT_FLOAT_EQ(kovodizo->mDamageThisFrame, 10000.0f) << "any other enemy takes 10000";
  EXPECT_FLOAT_EQ(otherMan->mDamageThisFrame, 0.0f) << "a type-99 enemy is never bombed";
  EXPECT_FLOAT_EQ(rider->mDamageThisFrame, 0.0f);

  // Lying down it touches nothing.
  t->earthquakeCallback(nullptr, 0.0f);
  ASSERT_TRUE(t->isDown());
  // Put back to 0 because the blast above left 10000 here, which would hide whether the lying tyre
  // adds anything.
  kovodizo->mDamageThisFrame = 0.0f;
  touch(t, kovodizo);
  EXPECT_FLOAT_EQ(kovodizo->mDamageThisFrame, 0.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TyreTest, APelletOfHeight50LiftsItTenFramesBy6WhileTheBackWheelFollowsTheGround) {
  makeMen(1);
  TY::Obj* t = rollingTyre();
  Game::PelletConfig config;
  // The lift for this height is spread over ten frames of 6, so the body rises 60 in all.
  config.mParms.mHeight.mData = 50.0f;
  auto* pellet = new Game::Pellet();
  pellet->mConfig = &config;
  touch(t, pellet);
  EXPECT_TRUE(t->isFlying());
  EXPECT_EQ(t->mBumpedPellet, 1);

  std::vector<float> rise;
  std::vector<float> wheel;
  float wheelBefore = t->mBackWheelHeight;
  for (int frame = 0; frame < 14; ++frame) {
    const float y = t->mPosition.y;
    // Run alone, without the rest of a tick, so that the change in height is the lift and nothing
    // else.
    t->doAnimationCalc();
    rise.push_back(t->mPosition.y - y);
    wheel.push_back(t->mBackWheelHeight - wheelBefore);
    wheelBefore = t->mBackWheelHeight;
  }
  for (int frame = 0; frame < 10; ++frame) EXPECT_NEAR(rise[frame], 6.0f, 1e-4f) << frame;
  for (int frame = 10; frame < 14; ++frame) EXPECT_FLOAT_EQ(rise[frame], 0.0f) << frame;
  EXPECT_FALSE(t->isFlying()) << "down again after ten frames";
  // Rising: the back wheel climbs 2 a frame once the body is 10 above it;
  // back down it falls 5 a frame until the floor stops it.
  EXPECT_FLOAT_EQ(wheel[3], 2.0f);
  EXPECT_FLOAT_EQ(wheel[10], -5.0f);
  t->mPosition.y = 20.0f;
  // The wheel climbed at most 2 in each of ten frames, so 20 frames at 5 are more than it needs.
  // It is the floor that stops it.
  for (int frame = 0; frame < 20; ++frame) t->doAnimationCalc();
  EXPECT_FLOAT_EQ(t->mBackWheelHeight, enemy_test::FlatMap::kFloor) << "met the floor again";
  // The config is a local variable that the pellet merely borrows, so the pointer is taken away
  // before the pellet is deleted.
  pellet->mConfig = nullptr;
  delete pellet;
}

TEST_F(TyreTest, TheFrontWheelSteersWithTheTurnAndRelaxesWhenStraight) {
  makeMen(1);
  TY::Obj* t = rollingTyre();
  // The rows form a chain, each starting from the angle the last one left. Turning adds three
  // quarters of the turn, 0.75 x 0.03 = 0.0225 a frame; thirty such frames would make 0.675, so
  // the angle stops at 0.5. Going straight takes off 0.05 a frame, and twelve frames are enough to
  // bring 0.5 down to 0, where it stays.
  const struct {
    const char* name;
    float turn;    // per frame
    int frames;
    float first;   // steer angle after the first frame
    float last;    // after all frames
  } cases[] = {
      {"turning 0.03 a frame", 0.03f, 30, 0.0225f, 0.5f},
      {"0.02 is straight: relaxes 0.05 a frame", 0.02f, 12, 0.45f, 0.0f},
      {"turning back", -0.03f, 30, -0.0225f, -0.5f},
      {"straight the other way", -0.02f, 12, -0.45f, 0.0f},
  };
  for (const auto& c : cases) {
    for (int frame = 0; frame < c.frames; ++frame) {
      // The turn per frame is the difference between the two directions, so the old one has to be
      // saved before the new one is set.
      t->mPrevFaceDir = t->mFaceDir;
      t->mFaceDir = wrapAngle(t->mFaceDir + c.turn);
      t->doAnimationCalc();
      if (frame == 0) {
        EXPECT_NEAR(t->mSteerAngle, c.first, 1e-5f) << c.name;
      }
    }
    EXPECT_FLOAT_EQ(t->mSteerAngle, c.last) << c.name;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TyreTest, RollingStepsConvergeToAFifthOfTheScaledDistance) {
  makeMen(1);
  TY::Obj* t = rollingTyre();
  ASSERT_FLOAT_EQ(t->rollSpeed(), 0.5f);
  // Each step is a fifth of what 0.06 leaves after the step before: 0.06 / 5 = 0.012, then (0.06 -
  // 0.012) / 5 = 0.0096, then (0.06 - 0.0096) / 5 = 0.01008. The steps swing around 0.01 and close
  // in on it, since (0.06 - 0.01) / 5 is 0.01 again.
  const float expected[] = {0.012f, 0.0096f, 0.01008f, 0.009984f};
  float angle = 0.0f;
  for (float step : expected) {
    // Given afresh before every tick, so that each step works from the same distance and differs
    // only through the step before it.
    t->mRollDistance = 0.12f;  // x fp01 = 0.06
    tick();
    EXPECT_NEAR(t->mRollStep, step, 1e-6f);
    angle += step;
  }
  EXPECT_NEAR(t->mRollAngle, angle, 1e-5f);
  for (int i = 0; i < 40; ++i) {
    t->mRollDistance = 0.12f;
    tick();
  }
  EXPECT_NEAR(t->mRollStep, 0.01f, 1e-6f);
}

TEST_F(TyreTest, DamageCountsOnlyLyingAfterARideAndAnEarthquakeLaysARollingTyreDown) {
  makeMen(5);
  // The local variable hides the fixture's tuff() function, which is why the call needs this->.
  Game::Tuff* tuff = this->tuff(Vector3f(0.0f, 20.0f, 40.0f));
  const struct {
    const char* name;
    bool ridden;
    bool lying;
    bool stone;
    bool taken;
  } cases[] = {
      {"rolling", true, false, false, false},
      {"petrified, lying after a ride", true, true, true, false},
      {"lying before the first ride", false, true, false, false},
      {"lying after a ride", true, true, false, true},
  };
  float x = -1500.0f;
  for (const auto& c : cases) {
    TY::Obj* t = c.ridden ? rollingTyre(Vector3f(x, 20.0f, 0.0f)) : lyingTyre(Vector3f(x, 20.0f, 0.0f));
    x += 1000.0f;
    // Lying after a ride is reached through an earthquake on a rolling tyre. It comes before the
    // petrifying, so that the stone row has already been laid down.
    if (c.ridden && c.lying) t->earthquakeCallback(nullptr, 0.0f);
    if (c.stone) t->mFlagsA |= Game::EnemyFlagA::kPetrified;
    EXPECT_EQ(t->isDown(), c.lying) << c.name;
    t->mDamageThisFrame = 0.0f;
    EXPECT_EQ(t->damageCallback(tuff, 25.0f, nullptr), c.taken) << c.name;
    EXPECT_FLOAT_EQ(t->mDamageThisFrame, c.taken ? 25.0f : 0.0f) << c.name;
  }

  TY::Obj* t = rollingTyre(Vector3f(1500.0f, 20.0f, 0.0f));
  // The return value is false in both cases, even though the first call lays the tyre down, so the
  // state has to be checked as well.
  EXPECT_FALSE(t->earthquakeCallback(nullptr, 1.0f));
  EXPECT_EQ(t->getCurrStateID(), TY::StateID::kFreeze) << "rolling: laid down";
  EXPECT_FALSE(t->earthquakeCallback(nullptr, 1.0f));
  EXPECT_EQ(t->getCurrStateID(), TY::StateID::kFreeze) << "lying: nothing";
}

// Lying with its life gone and let go by its rider, it dies, and on that
// frame still rests or not as its rider quakes or not.
TEST_F(TyreTest, ItsLastLyingFrameStillFollowsItsRidersQuake) {
  makeMen(2);
  float x = -500.0f;
  for (const bool quaking : {true, false}) {
    TY::Obj* t = lyingTyre(Vector3f(x, 20.0f, 0.0f));
    x += 1000.0f;
    ASSERT_NE(t->mRider, nullptr);
    if (quaking) {
      t->mRider->mFlagsB |= Game::EnemyFlagB::kEarthquake;
    } else {
      // The flag is cleared beforehand, so finding it set afterwards proves that the update set
      // it.
      t->mFlagsA &= ~Game::EnemyFlagA::kRestingStone;
    }
    t->mLife = 0.0f;
    t->mFlagsA |= Game::EnemyFlagA::kInvincible;
    // One update has to do both things: change to Dead and still settle the resting flag from the
    // rider's quake.
    t->doUpdate();
    EXPECT_EQ(t->getCurrStateID(), TY::StateID::kDead) << "quaking " << quaking;
    EXPECT_EQ(t->isEvent(Game::EnemyFlagA::kRestingStone), !quaking) << "quaking " << quaking;
    t->mRider->mFlagsB &= ~Game::EnemyFlagB::kEarthquake;
  }
}

TEST_F(TyreTest, ItsFirstLandingMakesTheWheelsEffectOnceAndTheLandingCrushesWithin30) {
  makeMen(1);
  Game::BlackMan::Obj* m = man();
  TY::Obj* t = m->mTyre;
  t->restoreMass();
  // The tyre is moved down to 20 by hand but left in Land, so it lands by itself within the next
  // ticks.
  t->mPosition.y = 20.0f;
  ASSERT_EQ(t->getCurrStateID(), TY::StateID::kLand);
  EXPECT_EQ(t->mLandEffectPending, 1);
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(t->getCurrStateID(), TY::StateID::kFreeze) << "landed";
  EXPECT_EQ(t->mLandEffectPending, 0);
  EXPECT_EQ(t->mLandEffects, 2) << "the wheel's first landing and the Land state's";

  // The same object born again: the wheel's effect is not made again.
  t->kill(nullptr);
  m->kill(nullptr);
  m = man(Vector3f(500.0f, 20.0f, 0.0f));
  // With a single pair in the pool, killing both makes the next man bring the same tyre object
  // again. The check matters because the next part is about what that object remembers.
  ASSERT_EQ(m->mTyre, t);
  t->restoreMass();
  t->mPosition.y = 20.0f;
  // The count of effects runs on through the rebirth, so just the increase is compared.
  const int before = t->mLandEffects;
  for (int i = 0; i < 5; ++i) tick();
  EXPECT_EQ(t->mLandEffects - before, 1) << "only the Land state's";

  Game::Tuff* near = tuff(t->mPosition + Vector3f(29.0f, 0.0f, 0.0f));
  Game::Tuff* far = tuff(t->mPosition + Vector3f(0.0f, 0.0f, 31.0f));
  Game::Tuff* flying = tuff(t->mPosition + Vector3f(-10.0f, 0.0f, 0.0f));
  // The floor triangle marks a tuff as standing on the floor. No tick has run since they were
  // born, so it is set by hand; the third tuff is 10 away, well inside 30, and is spared for lack
  // of it.
  near->mBounceTriangle = &map_->mFloorTriangle;
  far->mBounceTriangle = &map_->mFloorTriangle;
  (void)flying;
  EXPECT_EQ(t->landingPress(), 1) << "29 is crushed, 31 is not, one off the floor is not";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(TyreTest, OnceItsShadowShowsItsWheelsCastBoxesScaledByTheFadeIn) {
  makeMen(1);
  TY::Obj* t = lyingTyre();
  ASSERT_NE(t->mShadowMgr, nullptr);
  Game::TyreTubeShadowNode* front = t->mShadowMgr->mFrontNode;
  // Shown and half faded in by hand, so the boxes can be measured at a known strength without
  // waiting for the fade.
  t->mShadowShown = 1;
  t->mShadowAlpha = 0.5f;
  t->doAnimationCalc();
  const Matrix34& wheel = *t->mModel->getJoint("tyrefront")->getWorldMatrix();
  const Vector3f axle = wheel.getColumn(0);
  // The axle is brought to unit length first, so a scale in the joint's matrix does not reach the
  // box. At a fade of 0.5 the box's first axis is then 31.5 x 0.5 = 15.75 long.
  const float length = std::sqrt(axle.x * axle.x + axle.y * axle.y + axle.z * axle.z);
  EXPECT_NEAR(front->mWorldMatrix.mMatrix[1][3], wheel.mMatrix[1][3] - 17.5f, 1e-3f);
  EXPECT_NEAR(front->mWorldMatrix.mMatrix[0][0], axle.x / length * 31.5f * 0.5f, 1e-3f);
  EXPECT_EQ(front->mLevel, 2) << "four-sided";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
