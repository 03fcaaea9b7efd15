// The bomb rock as the game runs it: bombs placed on the flat floor or
// dropped from the air, hit, carried and released, chained by a
// neighbour's blast, with a fuse motion of twenty frames (a key event of
// type 2 at frame 5) and a count-down of ten.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Bomb.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace B = Game::Bomb;

constexpr float kRadius = 100.0f;
constexpr int kChain = 40;

class BombTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Bomb", {"root", "core1"}}});
    const float rect[4] = {-2000.0f, -2000.0f, 2000.0f, 2000.0f};
    cellPyramid(rect, 100.0f);
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    general()->addEnemyNum(B::kType, 8, nullptr);
    general()->allocateEnemys(0, -1);
    mgr_ = general()->getEnemyMgr(B::kType);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    // A fuse of 0.5 s that never recovers, a blast of radius 100 and 30
    // below and above, 40 ticks of chain timer.
    Game::EnemyParmsBase::Parms& g = mgr_->mParms->mGeneral;
    g.mLife.mValue = 0.5f;
    g.mLifeRecoverRate.mValue = 0.0f;
    g.mAttackHitRange.mValue = kRadius;
    g.mAttackDamage.mValue = 7.0f;
    bomb(mgr_->getEnemy(0))->bombParms().mBlastHeight.mValue = 30.0f;
    bomb(mgr_->getEnemy(0))->bombParms().mChainTicks.mValue = kChain;
  }
  static B::Obj* bomb(Game::EnemyBase* e) { return static_cast<B::Obj*>(e); }
  // A bomb placed (birth type 0) or dropped (1) at the point.
  B::Obj* place(const Vector3f& at, int birthType = 0) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mBirthType = static_cast<std::uint8_t>(birthType);
    B::Obj* b = bomb(general()->birth(B::kType, arg));
    if (b == nullptr) return nullptr;
    b->init(nullptr);
    b->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    b->updateCell();
    return b;
  }
  static bool lit(B::Obj* b) { return b->getCurrStateID() == B::StateID::kBomb || !b->isMotionStopped(); }
  // Ticks until the bomb is lit (at most n); the ticks taken, or -1.
  int ticksUntilLit(B::Obj* b, int n) {
    for (int i = 1; i <= n; ++i) {
      tick();
      if (lit(b)) return i;
    }
    return -1;
  }
  int ticksUntilGone(B::Obj* b, int n) {
    for (int i = 1; i <= n; ++i) {
      tick();
      if (!b->isEvent(Game::EnemyFlagA::kInUse)) return i;
    }
    return -1;
  }
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }

  MotionSet motions_{"2\nfuse bf.bck 5 2 -1\ncount bc.bck -1\n", {20, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(BombTest, APlacedBombLightsAtItsSecondHitAndADroppedOneOnlyWhenItLandsOrTouchesAWalker) {
  B::Obj* placed = place(Vector3f(0.0f, 60.0f, 0.0f));
  EXPECT_FLOAT_EQ(placed->mPosition.y, enemy_test::FlatMap::kFloor) << "set on the floor";
  EXPECT_TRUE(placed->isEvent(Game::EnemyFlagA::kRestingStone));
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  EXPECT_FALSE(placed->damageCallback(t, 30.0f, nullptr));
  EXPECT_EQ(ticksUntilLit(placed, 5), -1) << "one hit of ip01 2";
  EXPECT_FLOAT_EQ(placed->mLife, 0.5f) << "hits leave the fuse's life";
  placed->damageCallback(t, 30.0f, nullptr);
  EXPECT_EQ(ticksUntilLit(placed, 2), 1);
  EXPECT_TRUE(placed->isEvent(Game::EnemyFlagA::kStoneDeferred)) << "a spray only marks a burning fuse";

  const struct {
    const char* name;
    int act;  // 0 hits, 1 lands, 2 touches a Tufflet, 3 touches a captain, 4 touches an enemy
    bool lights;
  } cases[] = {{"three hits", 0, false},
               {"landing", 1, true},
               {"a Tufflet", 2, true},
               {"a captain", 3, true},
               {"another enemy", 4, false}};
  float x = 200.0f;
  for (const auto& c : cases) {
    B::Obj* dropped = place(Vector3f(x, 300.0f, 0.0f), 1);
    ASSERT_NE(dropped, nullptr) << c.name;
    EXPECT_FALSE(dropped->isEvent(Game::EnemyFlagA::kRestingStone)) << c.name;
    Game::CollEvent event;
    switch (c.act) {
      case 0:
        for (int i = 0; i < 3; ++i) dropped->damageCallback(t, 30.0f, nullptr);
        break;
      case 1: dropped->bounceCallback(&map_->mFloorTriangle); break;
      case 2: event.mCollidingCreature = t; break;
      case 3: event.mCollidingCreature = captain(0, Vector3f(x, 300.0f, 0.0f)); break;
      default: event.mCollidingCreature = placed; break;
    }
    if (event.mCollidingCreature != nullptr) dropped->collisionCallback(event);
    EXPECT_EQ(dropped->getCurrStateID() == B::StateID::kBomb, c.lights) << c.name;
    EXPECT_EQ(dropped->mBumped, c.act == 2 || c.act == 3) << c.name;
    EXPECT_EQ(dropped->isArmed(), false) << c.name << ": hits never arm a dropped bomb";
    x += 200.0f;
  }
}

TEST_F(BombTest, ABlastStartsANeighboursChainTimerByDistanceAndReachesOnlyItsHeightWindow) {
  B::Obj* first = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* beside = place(Vector3f(5.0f, 20.0f, 0.0f));
  B::Obj* edge = place(Vector3f(0.0f, 20.0f, 0.95f * kRadius));
  Game::Tuff* inWindow = placedTuff(Vector3f(-40.0f, 20.0f + 29.0f, 0.0f));
  Game::Tuff* above = placedTuff(Vector3f(-40.0f, 20.0f + 31.0f, 30.0f));
  Game::Tuff* below = placedTuff(Vector3f(-40.0f, 20.0f - 31.0f, -30.0f));
  Game::Navi* n = captain(0, Vector3f(40.0f, 20.0f, 40.0f));
  n->updateCell();
  first->mCarrier = beside;
  Game::Tuff* t = tuff(Vector3f(500.0f, 20.0f, 0.0f));
  first->damageCallback(t, 1.0f, nullptr);
  first->damageCallback(t, 1.0f, nullptr);
  const int gone = ticksUntilGone(first, 200);
  ASSERT_GT(gone, 0);
  EXPECT_EQ(first->mExplosions, 1);
  // Timers of ip02 x (1 - d^2 / r^2) + 1: the bomb beside passes ip02 at
  // once and lights in the blast's tick; the one at the edge waits.
  EXPECT_TRUE(lit(beside)) << "the nearer bomb goes off almost at once";
  EXPECT_NEAR(edge->mChainTimer, kChain * (1.0f - 0.95f * 0.95f) + 1, 1.5f);
  EXPECT_FALSE(lit(edge));
  EXPECT_EQ(inWindow->getStateID(), Game::TUFF_Blow);
  EXPECT_NE(above->getStateID(), Game::TUFF_Blow) << "31 above with fp02 30";
  EXPECT_NE(below->getStateID(), Game::TUFF_Blow) << "31 below with fp02 30";
  const int wait = ticksUntilLit(edge, 2 * kChain);
  EXPECT_GT(wait, kChain - 8) << "the one at the edge waits nearly the whole timer";
}

TEST_F(BombTest, AChainTimerStartsByTheNeighboursDistanceAndRunsOutPastIp02) {
  // Timer ip02 x (1 - d^2 / r^2) + 1, one step a tick, lighting once it
  // passes ip02.
  const struct {
    float along;  // of the blast radius
    int timer;
    int ticks;
  } cases[] = {{0.0f, kChain + 1, 1}, {0.5f, kChain * 3 / 4 + 1, kChain / 4}, {1.0f, 1, kChain}, {1.2f, 1, kChain}};
  float x = 0.0f;
  for (const auto& c : cases) {
    B::Obj* source = place(Vector3f(x, 20.0f, 0.0f));
    B::Obj* b = place(Vector3f(x + c.along * kRadius, 20.0f, 0.0f));
    ASSERT_NE(b, nullptr) << c.along;
    EXPECT_TRUE(b->bombCallback(source, Vector3f(0.0f, 0.0f, 0.0f), 5.0f)) << c.along;
    EXPECT_EQ(b->mChainTimer, c.timer) << c.along;
    EXPECT_EQ(ticksUntilLit(b, 2 * kChain), c.ticks) << c.along;
    EXPECT_FALSE(lit(source)) << c.along;
    x += 1000.0f;
  }
}

// A bomb out of every view is culled: its chain timer runs on in the
// culled animation step, which is where it runs out; the bomb is updated
// from then on and its fuse lights on its next wait, and it blows up.
TEST_F(BombTest, AChainTimerRunningOutWhileTheBombIsCulledStillLightsItAndItBlowsUp) {
  B::Obj* source = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* b = place(Vector3f(0.5f * kRadius, 20.0f, 0.0f));
  ASSERT_NE(b, nullptr);
  b->mFlagsA |= Game::EnemyFlagA::kCulling;
  ASSERT_FALSE(b->isUpdatable()) << "the fixture's bomb is seen by no view";
  EXPECT_TRUE(b->bombCallback(source, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_EQ(b->mChainTimer, kChain * 3 / 4 + 1);
  EXPECT_EQ(ticksUntilLit(b, 2 * kChain), kChain / 4 + 1) << "one tick later than an updated bomb";
  EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kCulling));
  EXPECT_GT(ticksUntilGone(b, 200), 0) << "its fuse burns down and it blows up";
  EXPECT_EQ(b->mExplosions, 1);
}

TEST_F(BombTest, ABlastThrowsTuffletsOutwardAndCreditsTheCarrier) {
  B::Obj* b = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* carrier = place(Vector3f(900.0f, 20.0f, 0.0f));
  b->mCarrier = carrier;
  Game::Tuff* t = placedTuff(Vector3f(30.0f, 20.0f, 40.0f));
  b->explode();
  ASSERT_EQ(t->getStateID(), Game::TUFF_Blow);
  // 200 up and 200 along the unit vector (0.6, 0, 0.8) from the bomb.
  const Game::TuffBlowInitArg& blow = static_cast<Game::TuffBlowState*>(t->mCurrentState)->mArg;
  EXPECT_FLOAT_EQ(blow.mVerticalSpeed, 200.0f);
  EXPECT_NEAR(blow.mVelocityX, 120.0f, 1e-3f);
  EXPECT_NEAR(blow.mVelocityZ, 160.0f, 1e-3f);
  EXPECT_EQ(blow.mAttacker, carrier) << "the carrying enemy is credited";
  EXPECT_FALSE(b->isEvent(Game::EnemyFlagA::kInUse));
}

// A bomb: its shadow follows the view pass, and none while held.
TEST_F(BombTest, AHeldBombCastsNoShadow) {
  B::Obj* o = place(Vector3f(0.0f, 20.0f, 0.0f));
  Matrix34 hand = {{{1, 0, 0, 30}, {0, 1, 0, 40}, {0, 0, 1, 50}}};
  const struct {
    bool held;
    std::uint8_t lod;
    bool shadow;
  } cases[] = {{false, 0x14, true}, {true, 0x14, false}, {false, 0x10, false}};
  for (const auto& c : cases) {
    if (c.held) o->startCapture(&hand);
    o->mLod = c.lod;
    EXPECT_EQ(o->needShadow(), c.shadow) << c.held << " lod " << int(c.lod);
    if (c.held) o->endCapture();
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BombTest, AHeldBombIgnoresBlastsAndIsInvincibleOutsideVersus) {
  B::Obj* held = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* other = place(Vector3f(10.0f, 20.0f, 0.0f));
  Matrix34 hand = {{{1, 0, 0, 30}, {0, 1, 0, 40}, {0, 0, 1, 50}}};
  const struct {
    int mode;
    bool invincible;
  } cases[] = {{Game::kModeStory, true}, {Game::kModeVersus, false}};
  for (const auto& c : cases) {
    Game::gameSystem->mMode = c.mode;
    held->startCapture(&hand);
    EXPECT_EQ(held->isEvent(Game::EnemyFlagA::kInvincible), c.invincible) << c.mode;
    EXPECT_FLOAT_EQ(held->mPosition.x, 30.0f);
    EXPECT_FALSE(held->isLiving()) << "not a target while held";
    EXPECT_FALSE(held->bombCallback(other, Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
    EXPECT_EQ(held->mChainTimer, 0);
    held->endCapture();
    EXPECT_TRUE(held->mIsReleased);
    EXPECT_FALSE(held->isEvent(Game::EnemyFlagA::kInvincible));
  }
  Game::gameSystem->mMode = Game::kModeStory;
  // Released, unlit and not picked up again: removed unexploded after
  // 200 ticks, the release's landing arming it aside.
  B::Obj* dropped = place(Vector3f(300.0f, 20.0f, 0.0f));
  dropped->startCapture(&hand);
  dropped->endCapture();
  dropped->mBounceTriangle = nullptr;
  dropped->mFlagsA |= Game::EnemyFlagA::kRestingStone;
  int ticks = 0;
  while (dropped->isEvent(Game::EnemyFlagA::kInUse) && ticks < 400) {
    dropped->mBounceTriangle = nullptr;
    dropped->mFsm->exec(dropped);
    ++ticks;
  }
  EXPECT_EQ(ticks, 201);
  EXPECT_EQ(dropped->mExplosions, 0);
}

TEST_F(BombTest, APetrifiedBombBreaksAtTheFifthHitAndIgnoresBlasts) {
  B::Obj* b = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* other = place(Vector3f(10.0f, 20.0f, 0.0f));
  b->mFlagsA |= Game::EnemyFlagA::kPetrified;
  EXPECT_FALSE(b->bombCallback(other, Vector3f(0.0f, 0.0f, 0.0f), 0.0f));
  EXPECT_FALSE(b->isUnderground());
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  for (int i = 1; i <= 4; ++i) {
    EXPECT_TRUE(b->damageCallback(t, 10.0f, nullptr));
    EXPECT_TRUE(b->isAlive()) << i;
  }
  b->damageCallback(t, 10.0f, nullptr);
  EXPECT_FALSE(b->isAlive());
  EXPECT_EQ(b->mExplosions, 0);
}

TEST_F(BombTest, OnlyAnEnemysBlastReachesABombAndARunningChainTimerIsKept) {
  B::Obj* b = place(Vector3f(0.0f, 20.0f, 0.0f));
  B::Obj* near = place(Vector3f(10.0f, 20.0f, 0.0f));
  B::Obj* far = place(Vector3f(80.0f, 20.0f, 0.0f));
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 0.0f));
  EXPECT_FALSE(b->bombCallback(t, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_EQ(b->mChainTimer, 0);
  b->damageCallback(t, 1.0f, nullptr);
  EXPECT_TRUE(b->bombCallback(far, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  const int timer = b->mChainTimer;
  EXPECT_EQ(timer, static_cast<int>(kChain * (1.0f - 0.64f)) + 1);
  EXPECT_TRUE(b->bombCallback(near, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_EQ(b->mChainTimer, timer) << "the first blast's timer runs on";
  EXPECT_FLOAT_EQ(b->mInstantDamage, 0.0f) << "the hit counter starts again";
  // A blast radius of 0 (or a neighbour the coarse query found past it)
  // waits the whole timer, never a count out of range.
  mgr_->mParms->mGeneral.mAttackHitRange.mValue = 0.0f;
  B::Obj* fresh = place(Vector3f(0.0f, 20.0f, 200.0f));
  EXPECT_TRUE(fresh->bombCallback(near, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  EXPECT_EQ(fresh->mChainTimer, 1);
}

}  // namespace
