// The SnakeWhole as the game runs it: a manager made by the factory, on
// the flat floor (whose floor-triangle query reports it except over a
// hole), with tuffs and captains, and test motions (the strikes bend at
// key 2, bite at key 3 and end their recovery at key 4; the crawl steps
// from key 2 to key 3; the wait and the struggle loop).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/SnakeJointMgr.h"
#include "Game/SnakeWhole.h"
#include "Game/TuffState.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/TriDivider.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::FlatMap;
using enemy_test::MotionSet;
namespace SW = Game::SnakeWhole;
namespace ID = Game::SnakeWhole::StateID;

// Each entry is a name, a file and then pairs of frame and key type, closed by -1; a strike's "8
// 3" is key 3 at frame 8. Without strikeKeys that one pair is left out and the others keep their
// frames. The leading 14 has to match the number of entries, and the motion lengths given to a
// MotionSet follow the same order.
std::string motions(bool strikeKeys = true) {
  const std::string strike = strikeKeys ? " 2 0 4 2 8 3 12 4 -1\n" : " 2 0 4 2 12 4 -1\n";
  std::string list = "14\ndead sd.bck 2 2 4 3 6 4 8 5 -1\nappear1 sa.bck 3 2 6 3 9 4 -1\n"
                     "appear2 sb.bck 2 2 4 3 6 4 8 5 10 6 -1\ndive sv.bck 2 2 4 3 6 4 8 5 -1\n";
  for (int z = 0; z < 5; ++z) list += "strike" + std::to_string(z) + " s" + std::to_string(z) + ".bck" + strike;
  list += "wait sw.bck 0 0 19 1 -1\neat se.bck 5 2 -1\nstruggle sg.bck 0 0 9 1 -1\n"
          "crawl sc.bck 0 0 2 2 8 3 9 1 -1\ncarcass sx.bck -1\n";
  return list;
}

const std::vector<std::string> kJoints = {"root",     "foot_joint1", "leg_joint2", "leg_joint1", "bodyjnt3",
                                          "bodyjnt4", "bodyjnt5",    "bodyjnt6",   "bodyjnt7",   "bodyjnt8",
                                          "kutijnt1", "kamujnt1",    "kamujnt2",   "kamujnt3"};

// The flat floor whose triangle query finds the floor except over the
// hole.
struct FloorMap : FlatMap {
  // Over the hole the probe is returned as it came, so the caller sees no triangle unless it had
  // set one itself. The hole is a strip bounded in x alone, with mHoleMin inside it and mHoleMax
  // outside.
  void getGroundInfo(TriangleProbe& probe) override {
    if (mHole && probe.mPosition.x >= mHoleMin && probe.mPosition.x < mHoleMax) return;
    probe.mTriangle = &mFloorTriangle;
    probe.mFound = 1;
    probe.mMaxHeight = getHeight(probe.mPosition);
  }
};

// The state from which the draw after `before` others gives r.
void scriptDrawAfter(int r, int before) {
  // The generator steps by a multiply and an add of 12345 modulo 2^32. The loop undoes that step
  // once for each earlier draw, subtracting first and then multiplying by the inverse. With before
  // = 1, the first draw is whatever the wound-back state gives and the second is r.
  test_support::scriptNextDraw(r);
  std::uint32_t state = qstl::rng::get_sim_state();
  for (int i = 0; i < before; ++i) state = (state - 12345u) * test_support::rngInverseMultiplier();
  qstl::rng::set_sim_state(state);
}

class SnakeWholeTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    Game::mapMgr = &floor_;
    insertModels({{"SnakeWhole", kJoints}});
    mgr_ = make(SW::kType, 1);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  void TearDown() override {
    FamilyTest::TearDown();
    // floor_ belongs to the fixture while mapMgr is global, so the pointer must not be left to
    // outlive it.
    Game::mapMgr = nullptr;
  }
  SW::Obj* snake(const Vector3f& home = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<SW::Obj*>(bearAt(SW::kType, home));
  }
  // Above ground, waiting, facing +z from the origin.
  SW::Obj* surfaced() {
    SW::Obj* s = snake();
    // The transit goes straight to the wait, past the watch and the surfacing, so neither their
    // draws nor their healing touch the test. The strike points have to come last, since they are
    // placed from the position and the facing.
    s->mFsm->transit(s, ID::kWait, nullptr);
    s->mFaceDir = 0.0f;
    s->updateStrikePoints();
    return s;
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }

  FloorMap floor_;
  MotionSet motions_{motions(), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(SnakeWholeTest, ItIsBornHiddenUndergroundWithTheBossMusicOff) {
  EXPECT_STREQ(mgr_->getName(), "ヘビガラス全身マネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 70);
  SW::Obj* s = snake();
  EXPECT_EQ(s->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(s->isUnderground());
  EXPECT_TRUE(s->isEvent(Game::EnemyFlagA::kInvincible));
  ASSERT_NE(s->boss(), nullptr);
  EXPECT_TRUE(s->mIsBossBgmOff);
  EXPECT_EQ(panics_.only(), "");
}

// Zones 0 to 2 lie one beyond another straight ahead, out to 260 and 30 to either side. Zones 3
// and 4 are centred 80 to either side, between 50 and 110, and the rows reach them at 140 ahead. A
// point exactly on an outer edge, or at 120 where zone 0 ends, is in no zone.
TEST_F(SnakeWholeTest, StrikeZonesHoldWhatStandsStrictlyInsideThem) {
  SW::Obj* s = surfaced();
  constexpr float kRight = 1.5707964f;
  // Facing +z from the floor unless a row turns the snake (to +x) or lifts
  // it over the floor (the zones' heights follow the floor under them).
  const struct {
    const char* what;
    bool captain;
    Vector3f at;
    // The limit is handed to the search: 5 covers zones 0 to 4, while 2 finds zone 2 and passes
    // over zone 0. A zone of -1 stands for a search that finds nobody.
    int limit, zone;
    // Turning the snake carries the side zones along: the spot at x -80 while facing +z becomes z
    // +80 while facing +x, and both are zone 3.
    float face = 0.0f;
    // A zone reaches less than 40 above and below the floor. With a lift of 30 the snake is at y
    // 50, and a tuff at y 60 is only 10 above it but 40 above the floor at 20, so it is out.
    float lift = 0.0f;
  } cases[] = {
      {"a tuff 100 ahead", false, Vector3f(0.0f, 20.0f, 100.0f), 5, 0},
      {"exactly 120 ahead", false, Vector3f(0.0f, 20.0f, 120.0f), 5, -1},
      {"121 ahead", false, Vector3f(0.0f, 20.0f, 121.0f), 5, 1},
      {"259 ahead", false, Vector3f(0.0f, 20.0f, 259.0f), 5, 2},
      {"exactly 260 ahead", false, Vector3f(0.0f, 20.0f, 260.0f), 5, -1},
      {"on the snake itself", false, Vector3f(0.0f, 20.0f, 0.0f), 5, -1},
      {"100 behind", false, Vector3f(0.0f, 20.0f, -100.0f), 5, -1},
      {"29 to the side", false, Vector3f(-29.0f, 20.0f, 100.0f), 5, 0},
      {"exactly 30 to the side", false, Vector3f(-30.0f, 20.0f, 100.0f), 5, -1},
      {"exactly 30 to the other side", false, Vector3f(30.0f, 20.0f, 100.0f), 5, -1},
      {"a captain 140 ahead, 80 to the side", true, Vector3f(-80.0f, 20.0f, 140.0f), 5, 3},
      {"a captain 140 ahead, -80 to the side", true, Vector3f(80.0f, 20.0f, 140.0f), 5, 4},
      {"a captain 140 ahead, exactly 50 to the side", true, Vector3f(-50.0f, 20.0f, 140.0f), 5, -1},
      {"a captain 140 ahead, exactly -110 to the side", true, Vector3f(110.0f, 20.0f, 140.0f), 5, -1},
      {"40 above the zone", false, Vector3f(0.0f, 60.0f, 100.0f), 5, -1},
      {"39 above the zone", false, Vector3f(0.0f, 59.0f, 100.0f), 5, 0},
      {"40 below the zone", false, Vector3f(0.0f, -20.0f, 100.0f), 5, -1},
      {"39 below the zone", false, Vector3f(0.0f, -19.0f, 100.0f), 5, 0},
      {"zone 0 with the search of zone 2 only", false, Vector3f(0.0f, 20.0f, 100.0f), 2, -1},
      {"zone 2 with the search of zone 2 only", false, Vector3f(0.0f, 20.0f, 200.0f), 2, 2},
      {"facing +x: 100 along x", false, Vector3f(100.0f, 20.0f, 0.0f), 5, 0, kRight},
      {"facing +x: 100 along z", false, Vector3f(0.0f, 20.0f, 100.0f), 5, -1, kRight},
      {"facing +x: a captain 140 along x, 80 along z", true, Vector3f(140.0f, 20.0f, 80.0f), 5, 3, kRight},
      {"30 over the floor: 10 over the snake is 40 over the zone", false, Vector3f(0.0f, 60.0f, 100.0f), 5, -1,
       0.0f, 30.0f},
      {"30 over the floor: 30 below the snake is on the zone's floor", false, Vector3f(0.0f, 20.0f, 100.0f), 5, 0,
       0.0f, 30.0f},
  };
  const Vector3f home = s->mPosition;
  for (const auto& c : cases) {
    s->mFaceDir = c.face;
    s->mPosition = home + Vector3f(0.0f, c.lift, 0.0f);
    s->updateStrikePoints();
    // Zones run from 0 to 4, so a 7 shows whether a failed search wrote to mZone.
    s->mZone = 7;
    Game::Creature* found = nullptr;
    Game::Creature* placed = nullptr;
    if (c.captain) {
      placed = captain(0, c.at);
      found = s->findNaviInZones(c.limit);
    } else {
      placed = tuff(c.at);
      found = s->findTuffInZones(c.limit);
    }
    EXPECT_EQ(found, c.zone >= 0 ? placed : nullptr) << c.what;
    EXPECT_EQ(s->mZone, c.zone >= 0 ? c.zone : 7) << c.what << ": a failed search keeps the zone";
    if (c.captain) {
      placed->setPosition(Vector3f(0.0f, 20.0f, -900.0f), false);
    } else {
      placed->kill(nullptr);
    }
  }
}

TEST_F(SnakeWholeTest, TuffsInAMouthAreNeverFoundButAHeldCaptainIs) {
  SW::Obj* s = surfaced();
  Game::Tuff* held = tuff(Vector3f(0.0f, 20.0f, 100.0f));
  // The tuff stands 100 ahead, in zone 0, so being in the mouth slot is the one reason it is
  // passed over. A captain stuck to the snake at the same spot is still found.
  ASSERT_TRUE(held->startStickMouth(s, s->getMouthSlots()->getSlot(0)));
  EXPECT_EQ(s->findTuffInZones(5), nullptr);
  held->endStick();
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, 100.0f));
  ASSERT_TRUE(n->startStick(s, nullptr));
  EXPECT_EQ(s->findNaviInZones(5), n);
  n->endStick();
}

TEST_F(SnakeWholeTest, TheWatchWaitsFp12ThenSurfacesBeforeItsTargetByTheDrawAgainstFp01) {
  const struct {
    // A draw counts as a fraction of 32768: 26214 gives 0.79999 and 26215 gives 0.80002, so the
    // pair falls on either side of 0.8, and the lower one picks kAppear1.
    int draw, state;
  } cases[] = {{26214, ID::kAppear1}, {26215, ID::kAppear2}};
  for (const auto& c : cases) {
    SW::Obj* s = snake();
    Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 150.0f));
    markDraws();
    int ticks = 0;
    while (s->mStateTimer <= 1.0f && ticks++ < 100) step();
    EXPECT_EQ(draws(), 0) << "no search within fp12";
    EXPECT_EQ(s->getCurrStateID(), ID::kStay);
    // One draw for the point (within the territory), then the choice.
    scriptDrawAfter(c.draw, 1);
    step();
    EXPECT_EQ(s->getCurrStateID(), c.state) << c.draw;
    EXPECT_EQ(s->mTargetCreature, t);
    const Vector3f d = t->getPosition() - s->mPosition;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.z * d.z), 120.0f, 0.05f) << "120 before it";
    EXPECT_NEAR(angleDifference(atan2ByTable(d.x, d.z), s->mFaceDir), 0.0f, 0.01f) << "facing it";
    EXPECT_FALSE(s->mIsBossBgmOff);
    t->kill(nullptr);
    // The manager was made for one snake, so this one has to be gone before the next row can bear
    // its own.
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    s->kill(&quiet);
  }
}

TEST_F(SnakeWholeTest, AWatchWithNobodyInTheTerritoryDrawsNothingAndNoFloorSurfacesAtHome) {
  SW::Obj* s = snake(Vector3f(10.0f, 20.0f, 10.0f));
  s->mStateTimer = 2.0f;
  // The territory is measured from home at (10, 10), which leaves this tuff about 40 outside it.
  tuff(Vector3f(0.0f, 20.0f, s->parms()->mGeneral.mTerritory() + 50.0f));
  markDraws();
  step();
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(s->getCurrStateID(), ID::kStay);
  // Both floor queries fail: home.
  floor_.mHole = true;
  // The target is at x 30, so every point 120 from it has x between -90 and 150 and lies over the
  // hole.
  floor_.mHoleMin = -1000.0f;
  floor_.mHoleMax = 1000.0f;
  Game::Tuff* t = tuff(Vector3f(30.0f, 20.0f, 30.0f));
  s->chooseAppearPosition(t);
  EXPECT_EQ(s->mPosition, s->mHomePosition);
}

TEST_F(SnakeWholeTest, AFirstSurfacingPointOutsideTheTerritoryIsDrawnAgainOnTheHalfCircleTowardHome) {
  SW::Obj* s = snake();
  s->parms()->mGeneral.mTerritory.mValue = 200.0f;  // fp09
  // 330 from home: every point 120 from the target lies outside.
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 330.0f));
  // The nearest point to home is 330 - 120 = 210 away, over the 200 allowed, so the first point
  // fails whatever its draw. The second is taken although it lies outside as well, so two draws
  // are spent and no more. Draw 0 gives an end of the half circle, at (120, 330), and 16384, half
  // of 32768, its middle at (0, 210).
  const struct {
    int second;
    float x, z, face;
  } cases[] = {{0, 120.0f, 330.0f, -1.5707964f}, {16384, 0.0f, 210.0f, 0.0f}};
  for (const auto& c : cases) {
    scriptDrawAfter(c.second, 1);
    markDraws();
    s->chooseAppearPosition(t);
    EXPECT_EQ(draws(), 2) << c.second;
    EXPECT_NEAR(s->mPosition.x, c.x, 0.05f) << c.second;
    EXPECT_NEAR(s->mPosition.z, c.z, 0.05f) << c.second;
    EXPECT_NEAR(angleDifference(s->mFaceDir, c.face), 0.0f, 1e-3f) << c.second;
  }
}

TEST_F(SnakeWholeTest, ACrawlingStepMovesOnlyTowardAPointWithinThirtyDegrees) {
  SW::Obj* s = surfaced();
  s->parms()->mGeneral.mSpeed.mValue = 60.0f;
  const struct {
    Vector3f point;
    // The speed follows the shorter of the speed setting and the distance left: 60 gives 44 and 40
    // gives 29.33, both 0.7333 of it. For the turn, 20 degrees are 0.349 radians and give 0.01587,
    // while 90 degrees give 0.0714, which is also the fixed turn for a point further round.
    float speed, turn;
  } cases[] = {{Vector3f(0.0f, 20.0f, 100.0f), 44.0f, 0.0f},
               {Vector3f(0.0f, 20.0f, 40.0f), 29.333334f, 0.0f},
               {Vector3f(100.0f, 20.0f, 0.0f), 0.0f, 0.0713998f},
               {Vector3f(-100.0f, 20.0f, -1.0f), 0.0f, -0.0713998f},
               // Behind on the right, and far behind on either side: the
               // fixed turn, not the angle over 22.
               {Vector3f(100.0f, 20.0f, -1.0f), 0.0f, 0.0713998f},
               {Vector3f(50.0f, 20.0f, -86.6025f), 0.0f, 0.0713998f},
               {Vector3f(-50.0f, 20.0f, -86.6025f), 0.0f, -0.0713998f},
               // Its own spot: nowhere to step.
               {Vector3f(0.0f, 20.0f, 0.0f), 0.0f, 0.0f},
               // Off by 20, -20, 29 (still a step), 31 and 45 degrees
               // (turning only): a turn of the angle over 22.
               {Vector3f(34.2020f, 20.0f, 93.9693f), 44.0f, 0.0158666f},
               {Vector3f(-34.2020f, 20.0f, 93.9693f), 44.0f, -0.0158666f},
               {Vector3f(48.4810f, 20.0f, 87.4620f), 44.0f, 0.0230066f},
               {Vector3f(51.5038f, 20.0f, 85.7167f), 0.0f, 0.0245933f},
               {Vector3f(70.7107f, 20.0f, 70.7107f), 0.0f, 0.0356999f}};
  for (const auto& c : cases) {
    s->mPosition = Vector3f(0.0f, 20.0f, 0.0f);
    s->mFaceDir = 0.0f;
    s->walkTowards(c.point);
    const float v = std::sqrt(s->mVelocity.x * s->mVelocity.x + s->mVelocity.z * s->mVelocity.z);
    EXPECT_NEAR(v, c.speed, 1e-3f) << c.point.x << " " << c.point.z;
    EXPECT_NEAR(std::fabs(s->mTurnStep), std::fabs(c.turn), 1e-3f) << c.point.x;
    if (c.turn != 0.0f) {
      EXPECT_EQ(s->mTurnStep < 0.0f, c.turn < 0.0f) << c.point.x;
    }
  }
  // 6.25 + 0.07 = 6.32 passes a full turn of 6.28319, so the facing wraps to 0.03681. The model's
  // rotation has to take the wrapped value too.
  s->mFaceDir = 6.25f;
  s->mTurnStep = 0.07f;
  s->applyTurnStep();
  EXPECT_NEAR(s->mFaceDir, 0.0368147f, 1e-5f);
  EXPECT_EQ(s->mRotation.y, s->mFaceDir);
  const float max = s->parms()->mGeneral.mLife();
  // The heal adds 10 but stops at the maximum, so a snake 5 short of it gains only 5.
  for (float life : {max - 5.0f, max * 0.5f}) {
    s->mLife = life;
    s->recoverSurfacingLife();
    EXPECT_FLOAT_EQ(s->mLife, std::min(max, life + 10.0f)) << life;
  }
}

TEST_F(SnakeWholeTest, OnlyTuffsHurtItAndATuffWithoutAPartATenth) {
  SW::Obj* s = surfaced();
  Game::CollPart part(nullptr);
  Game::Tuff* t = tuff(Vector3f(0.0f, 20.0f, 30.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 20.0f, 40.0f));
  // The part decides how much a tuff's blow counts: 10 stays 10 with one and becomes 1 without. A
  // captain's blow, or one with no source, adds nothing even with a part.
  const struct {
    Game::Creature* source;
    bool withPart;
    float damage;
  } cases[] = {{t, true, 10.0f}, {t, false, 1.0f}, {n, true, 0.0f}, {nullptr, true, 0.0f}};
  for (const auto& c : cases) {
    s->mDamageThisFrame = 0.0f;
    s->damageCallback(c.source, 10.0f, c.withPart ? &part : nullptr);
    EXPECT_FLOAT_EQ(s->mDamageThisFrame, c.damage);
  }
  s->mDamageThisFrame = 0.0f;
}

TEST_F(SnakeWholeTest, AfterFp11SecondsOfEmptyWaitingItDives) {
  SW::Obj* s = surfaced();
  s->mKeyEvent->mPending = 0;
  int ticks = 0;
  while (s->getCurrStateID() == ID::kWait && ticks++ < 200) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kDisappear);
  // Ticks run at 30 a second, so 60 of them are the 2 s of waiting; the upper bound of 90 allows
  // one more second for leaving the state.
  EXPECT_GT(ticks, 60) << "a little over 2 s";
  EXPECT_LT(ticks, 90);
}

TEST_F(SnakeWholeTest, ABiteSwallowsIntoAFreeMouthAndWithEveryMouthFullCatchesNothing) {
  SW::Obj* s = surfaced();
  Game::Tuff* prey = tuff(Vector3f(0.0f, 20.0f, 100.0f));
  // The search also stores the zone of its find in mZone, and the attack picks its strike motion
  // by that zone, so it has to run before the transit.
  ASSERT_NE(s->findTuffInZones(5), nullptr);
  s->mFsm->transit(s, ID::kAttack, nullptr);
  s->mKeyEvent->mPending = 1;
  s->mKeyEvent->mType = 3;
  s->mFsm->exec(s);
  EXPECT_EQ(prey->getStateID(), Game::TUFF_Swallowed);
  EXPECT_TRUE(s->hasMouthCreature());
  EXPECT_EQ(s->mJointMgr->mBendMode, Game::SnakeJointMgr::kReturning);
  // With the prey in one of the three slots, these two fill the rest. They are borne 300 ahead,
  // past the zones' end at 260.
  for (int i = 1; i < 3; ++i) {
    ASSERT_TRUE(tuff(Vector3f(0.0f, 20.0f, 300.0f))->startStickMouth(s, s->getMouthSlots()->getSlot(i)));
  }
  ASSERT_EQ(s->getFreeMouthSlot(), nullptr);
  // A full mouth: the recovery key does not chain, the next bite has no
  // slot to give, and the tuff stays where it is.
  Game::Tuff* second = tuff(Vector3f(0.0f, 20.0f, 100.0f));
  s->mKeyEvent->mPending = 1;
  s->mKeyEvent->mType = 4;
  s->mFsm->exec(s);
  EXPECT_EQ(s->mJointMgr->mBendMode, Game::SnakeJointMgr::kOff) << "no chain";
  s->mKeyEvent->mType = 3;
  s->mFsm->exec(s);
  EXPECT_NE(second->getStateID(), Game::TUFF_Swallowed);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(SnakeWholeTest, ASwallowThatFindsAnotherTargetAtTheRecoveryKeyStrikesAgainAtOnce) {
  SW::Obj* s = surfaced();
  Game::Tuff* prey = tuff(Vector3f(0.0f, 20.0f, 100.0f));
  ASSERT_NE(s->findTuffInZones(5), nullptr);
  s->mFsm->transit(s, ID::kAttack, nullptr);
  s->mKeyEvent->mPending = 1;
  s->mKeyEvent->mType = 3;
  s->mFsm->exec(s);
  ASSERT_EQ(prey->getStateID(), Game::TUFF_Swallowed);
  // The next one stands in zone 1.
  tuff(Vector3f(0.0f, 20.0f, 150.0f));
  // Frame 12 is where a strike's recovery key lies. Standing there first makes the later frame 2
  // proof that a new strike was started, past its opening frames.
  s->setMotionFrame(12.0f);
  s->mKeyEvent->mType = 4;
  s->mFsm->exec(s);
  EXPECT_EQ(s->mZone, 1);
  // The strike motions follow each other in zone order, so zone 1 plays kStrike + 1.
  EXPECT_EQ(s->getCurrAnimIndex(), SW::Motion::kStrike + 1);
  EXPECT_FLOAT_EQ(s->getMotionFrameInt(), 2.0f) << "from the first key of the new strike";
  EXPECT_EQ(s->mJointMgr->mBendMode, Game::SnakeJointMgr::kBending);
  EXPECT_EQ(s->getCurrStateID(), ID::kAttack);
}

TEST_F(SnakeWholeTest, CrawlingHomeItIgnoresPreyUntilBackWithinItsHomeRange) {
  SW::Obj* s = surfaced();
  const Game::EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  // Home is at z 0, so the snake starts 50 outside its home range, and at facing 0 it looks toward
  // home.
  s->mPosition = Vector3f(0.0f, 20.0f, -(g.mHomeRange() + 50.0f));
  s->mFsm->transit(s, ID::kHome, nullptr);
  s->mFaceDir = 0.0f;
  tuff(s->mPosition + Vector3f(0.0f, 0.0f, 100.0f));
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kHome) << "prey in zone 0 is ignored";
  EXPECT_EQ(s->mNextState, -1);
  s->mPosition = Vector3f(0.0f, 20.0f, -(g.mHomeRange() - 5.0f));
  step();
  EXPECT_EQ(s->mNextState, ID::kWait);
  EXPECT_TRUE(s->isFinishMotion());
}

TEST_F(SnakeWholeTest, EachSurfacingHealsTen) {
  SW::Obj* s = snake();
  const float max = s->parms()->mGeneral.mLife();
  s->mLife = max - 30.0f;
  // Healing and the change of flags happen on entry to the state, so they show without a single
  // tick.
  s->mFsm->transit(s, ID::kAppear1, nullptr);
  EXPECT_FLOAT_EQ(s->mLife, max - 20.0f);
  EXPECT_FALSE(s->isUnderground());
  EXPECT_FALSE(s->isEvent(Game::EnemyFlagA::kInvincible));
}

TEST_F(SnakeWholeTest, ATuffOnTheHeadTurnsAnAttackIntoAStruggleOfAtLeastOneAndAHalfSeconds) {
  SW::Obj* s = surfaced();
  auto* head = new Game::CollPart(nullptr);
  // A sticker counts as being on the head by the id of the part it clings to, so a bare part with
  // that id is enough.
  head->mPartId = FourCharId(makeFourCharId("head"));
  Game::Tuff* rider = tuff(s->mPosition);
  ASSERT_TRUE(rider->startStick(s, head));
  tuff(Vector3f(0.0f, 20.0f, 100.0f));
  EXPECT_EQ(s->countHeadStickers(), 1);
  s->mKeyEvent->mPending = 0;
  int ticks = 0;
  while (s->getCurrStateID() == ID::kWait && ticks++ < 60) step();
  ASSERT_EQ(s->getCurrStateID(), ID::kStruggle);
  ticks = 0;
  while (s->getCurrStateID() == ID::kStruggle && ticks++ < 200) step();
  EXPECT_GE(ticks, 45) << "at least 1.5 s";
  // The rider still clings to this part, so it has to let go before the part is deleted.
  rider->endStick();
  delete head;
}

// A tufflet on the head is the nearest target at any angle while it
// clings, so a walk lunges at the snake's own head and stands, however near
// other prey is outside the zones, until the rider's blows make the
// shake-off due: then it dives and throws the rider off.
TEST_F(SnakeWholeTest, AWalkWithARiderOnTheHeadStandsUntilTheRidersBlowsMakeItDive) {
  SW::Obj* s = surfaced();
  auto* head = new Game::CollPart(nullptr);
  head->mPartId = FourCharId(makeFourCharId("head"));
  Game::Tuff* rider = tuff(s->mPosition);
  ASSERT_TRUE(rider->startStick(s, head));
  // Beside the snake, within sight but in no zone.
  Game::Tuff* prey = tuff(s->mPosition + Vector3f(150.0f, 0.0f, 0.0f));
  s->mFsm->transit(s, ID::kWalk, nullptr);
  const Vector3f home = s->mPosition;
  // At 30 ticks a second this is 20 s, long enough for small steps toward the rider to add up past
  // the 1 unit allowed below.
  for (int i = 0; i < 600; ++i) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kWalk);
  EXPECT_EQ(s->getNearestTarget(), rider);
  EXPECT_EQ(s->zoneTarget(), nullptr);
  EXPECT_LT(std::hypot(s->mPosition.x - home.x, s->mPosition.z - home.z), 1.0f) << "no step toward the rider";
  EXPECT_EQ(prey->mStickTarget, nullptr);
  // The rider's blows pass the shake-off count for one clinging tufflet.
  s->mInstantDamage = static_cast<float>(s->parms()->mGeneral.mShakeHitA() + 1);
  int ticks = 0;
  while (s->getCurrStateID() == ID::kWalk && ticks++ < 60) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kDisappear);
  ticks = 0;
  while (s->getCurrStateID() == ID::kDisappear && ticks++ < 120) step();
  EXPECT_EQ(s->getCurrStateID(), ID::kStay);
  EXPECT_FALSE(rider->isStickTo()) << "thrown off by the dive";
  EXPECT_EQ(s->countHeadStickers(), 0);
  delete head;
}

TEST_F(SnakeWholeTest, AMissingJointStopsTheLoadOnItsOwnLineAndItsFramesDoNotFail) {
  EXPECT_EQ(panics_.only(), "") << "the whole model";
  std::vector<int> lines;
  for (const std::string& missing : kJoints) {
    if (missing == "root") continue;
    // The joints are checked when the manager is set up, so each row needs a new manager. The old
    // one has to go first, and mgr_ is then pointed at the new one because step() walks it.
    dropEnemies();
    std::vector<std::string> without = kJoints;
    without.erase(std::find(without.begin(), without.end(), missing));
    insertModels({{"SnakeWhole", without}});
    // Cleared so that the one stop expected below belongs to this row.
    panics_.clear();
    general()->addEnemyNum(SW::kType, 1, nullptr);
    general()->allocateEnemys(0, 0x60000);
    mgr_ = general()->getEnemyMgr(SW::kType);
    ASSERT_NE(mgr_, nullptr) << missing;
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    ASSERT_EQ(stops.size(), 1u) << missing << ": at the manager's set-up, not at birth";
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/SnakeWhole") << missing;
    EXPECT_EQ(stops[0].message, "T2Assert") << missing;
    lines.push_back(stops[0].line);
    animate(mgr_, motions_);
    SW::Obj* s = surfaced();
    ASSERT_NE(s, nullptr) << missing;
    EXPECT_EQ(panics_.stops().size(), 1u) << missing << ": nothing more at birth";
    // A strike that bends the neck, a swallow, and death run on what the
    // model has.
    tuff(Vector3f(0.0f, 40.0f, 100.0f));
    for (int i = 0; i < 60; ++i) step();
    s->mLife = 0.0f;
    for (int i = 0; i < 20; ++i) step();
  }
  // std::unique compares neighbours only, so the lines have to be sorted first. It returns the end
  // when it finds no equal pair, which means that the 13 joints stop on 13 different lines.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), kJoints.size() - 1);
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << "each its own line";
}

TEST_F(SnakeWholeTest, AStrikeMotionWithoutItsBiteOrRecoveryKeyStopsTheLoad) {
  EXPECT_TRUE(SW::Mgr::checkStrikeMotions(&motions_.mgr));
  EXPECT_EQ(panics_.only(), "");
  // This set lacks the bite key in each of the five strikes. The check goes on after its first
  // failure, so one call reports five stops and returns false.
  MotionSet missing(motions(false), {12, 12, 14, 12, 16, 16, 16, 16, 16, 20, 10, 10, 10, 10});
  EXPECT_FALSE(SW::Mgr::checkStrikeMotions(&missing.mgr));
  const std::vector<common_test::PanicStop> stops = panics_.stops();
  ASSERT_EQ(stops.size(), 5u) << "each strike";
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/SnakeWhole");
}

}  // namespace
