// The BigFoot as the game runs it: a manager made by the factory beside
// the TamagoMushi's (its 30 companions), over the flat floor with tuffs, its body's colour
// animation on the disc, its fur's particles read, and test motions (the
// landing touches down at key 2; the wait loops; the flick throws at key
// 2; death drops at key 2 and starts the fade at key 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/BigFoot.h"
#include "Game/EnemyMgr.h"
#include "Game/SeaMgr.h"
#include "Game/TamagoMushi.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectEskelinU/PositionalSoundSpy.h"
#include "plugProjectEskelinU/WalkerShadowProbe.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "support/rng_script.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::FlatMap;
using enemy_test::MotionSet;
namespace BF = Game::BigFoot;
namespace ID = Game::BigFoot::StateID;

// The lines follow the order of the lengths in motions_, so "dead" has 10 frames with key 2 on
// frame 3 and key 3 on frame 6, and "flick" has 8 with its throw on frame 3.
constexpr const char* kMotions =
    "4\n"
    "dead bd.bck 3 2 6 3 -1\n"
    "land bl.bck 4 2 -1\n"
    "wait bw.bck 0 0 9 1 -1\n"
    "flick bf.bck 3 2 -1\n";
constexpr const char* kColourPath = "/enemy/data/BigFoot/ooashi_model.brk";

// Four body joints are followed by three for each of the four legs, sixteen in all, with names
// such as "rhand1jnt" put together from leg and number.
std::vector<std::string> joints() {
  std::vector<std::string> j = {"root", "kosi", "tama1", "tama2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) j.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  return j;
}

class BigFootTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    startEffects({242, 243});
    // A cave floor: the TamagoMushi's manager holds 30.
    Game::gameSystem->mIsInCave = 1;
    load(true);
  }
  void TearDown() override {
    Game::gameSystem->mIsInCave = 0;
    FamilyTest::TearDown();
  }
  // With colour false the body's colour animation is left off the disc, which is how the test of
  // the fatal report provokes it. make() still has to hand back a manager in that case, because
  // the assertion below applies to both ways.
  void load(bool colour) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    if (colour) files.emplace_back(kColourPath, test_support::sample_material_animation("brk1", 80, "ooashi_body"));
    insertModels({{"BigFoot", joints()}, {"TamagoMushi", {"root", "koshijnt"}}}, {{"BigFoot", "ooashi_body"}},
                 std::move(files));
    mgr_ = make(BF::kType, 1);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  BF::Obj* boss(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<BF::Obj*>(bearAt(BF::kType, at));
  }
  BF::Obj* landed() {
    BF::Obj* d = boss();
    d->mFsm->transit(d, ID::kLand, nullptr);
    for (int i = 0; i < 40 && d->getCurrStateID() == ID::kLand; ++i) step();
    // Drops a key still pending from the landing, so that the state a test enters next does not
    // take it for one of its own.
    d->mKeyEvent->mPending = 0;
    return d;
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Clinging tuffs and enough of their hits to be shaken off.
  void clingHard(BF::Obj* d) {
    // A shake-off is set up from both sides, with six tuffs stuck to the body and a large sum of
    // recent hits, and then confirmed through isShakeOffTime. A failed assertion leaves only this
    // helper, not the test that called it.
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(tuff(d->mPosition)->startStick(d, nullptr));
    d->mInstantDamage = 1000.0f;
    ASSERT_TRUE(d->isShakeOffTime(false));
  }
  int swarm() {
    Game::EnemyMgrBase* m = general()->getEnemyMgr(Game::TamagoMushi::kType);
    int n = 0;
    // Counts the places in use in the companions' own manager, so it can be read at any time
    // without knowing who released them.
    for (int i = 0; i < m->getMaxObjects(); ++i) n += m->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
    return n;
  }
  void removeSwarm() {
    Game::EnemyMgrBase* m = general()->getEnemyMgr(Game::TamagoMushi::kType);
    for (int k = 0; k < m->getMaxObjects(); ++k) {
      Game::EnemyBase* e = m->getEnemy(k);
      if (e->isEvent(Game::EnemyFlagA::kInUse)) {
        Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
        e->kill(&quiet);
      }
    }
  }

  MotionSet motions_{kMotions, {10, 20, 10, 8}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(BigFootTest, AFootAtAStepEdgeSettlesOnTheHigherOfItsTwelveProbes) {
  EXPECT_STREQ(mgr_->getName(), "オオアシマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 69);
  BF::Obj* d = landed();
  EXPECT_EQ(d->mLegParms->mProbeCount, 12);
  EXPECT_FLOAT_EQ(d->mLegParms->mProbeOffset, 10.0f);
  EXPECT_FLOAT_EQ(d->mLegParms->mProbeRadius, 40.0f);
  FlatMap* map = flatMap();
  map->mLedge = true;
  // The foot aims for x -55, only 25 from the edge at -30. With a probe radius of 40, a probe out
  // toward the ledge reaches as far as x -15 and finds the height of 60, though the target itself
  // is over the floor.
  map->mLedgeX = -30.0f;
  map->mLedgeHeight = 60.0f;
  Game::LegSystem::Leg& leg = d->mLegSystem->mLegs[0];
  Vector3f target(-55.0f, 0.0f, 60.0f);
  leg.startStep(target);
  for (int i = 0; i < 200 && !leg.mLanded; ++i) leg.update();
  ASSERT_TRUE(leg.mLanded);
  EXPECT_FLOAT_EQ(leg.mFootPosition.y, 60.0f) << "the ledge beside it, not the floor below";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BigFootTest, TheWaitLastsFiveSecondsWhateverTheDraws) {
  std::vector<int> ticks;
  // These are the two ends of the draw's range. Any share of chance in the length of the wait
  // would make the two counts differ.
  for (int r : {0, 32767}) {
    BF::Obj* d = landed();
    // The draw is scripted right before the transition, so that it is the first one the wait could
    // make.
    test_support::scriptNextDraw(r);
    d->mFsm->transit(d, ID::kWait, nullptr);
    // The state is tested first and stops the loop without counting, so n is the number of steps
    // spent waiting. The limit of 600 only keeps a wait that does not end from hanging the test.
    int n = 0;
    while (d->getCurrStateID() == ID::kWait && n++ < 600) step();
    EXPECT_EQ(d->getCurrStateID(), ID::kWalk) << r;
    ticks.push_back(n);
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    d->kill(&quiet);
  }
  EXPECT_EQ(ticks[0], ticks[1]);
  // Past 5 s (150 frames of 1/30 s) to the end of the ten-frame motion.
  EXPECT_GE(ticks[0], 151);
  EXPECT_LE(ticks[0], 162);
}

TEST_F(BigFootTest, AfterAShakeOffItWalksAboutFp17AheadOnTheSecondStepSetThenNormallyAgain) {
  BF::Obj* d = landed();
  BF::Parms::ProperParms& p = d->proper();
  // Speed and lift get values of their own, so that reading 4 and 80 from the leg parameters below
  // shows which step set is in use.
  p.mFlickBaseSpeed.mValue = 4.0f;
  p.mFlickLift.mValue = 80.0f;
  d->mFaceDir = 1.0f;
  clingHard(d);
  d->mFsm->transit(d, ID::kFlick, nullptr);
  int n = 0;
  while (d->getCurrStateID() == ID::kFlick && n++ < 60) step();
  ASSERT_EQ(d->getCurrStateID(), ID::kWalk);
  EXPECT_TRUE(d->mIsAfterFlick);
  EXPECT_FLOAT_EQ(d->mLegParms->mBaseSpeed, 4.0f) << "the (s) set";
  EXPECT_FLOAT_EQ(d->mLegParms->mLiftHeight, 80.0f);
  EXPECT_GE(d->mWalkTimeLimit, 0.5f * p.mFlickWalkTime());
  EXPECT_LT(d->mWalkTimeLimit, 1.5f * p.mFlickWalkTime());
  // The target is chosen before the body moves within the same step, so the distance gets 3 units
  // of room here and the angle 35 degrees instead of 30.
  for (int i = 0; i < 5; ++i) {
    step();
    const Vector3f to = d->mWalkTarget - d->mPosition;
    // Chosen before the frame's step moved the body a little.
    EXPECT_NEAR(std::sqrt(to.x * to.x + to.z * to.z), p.mFlickWalkOffset(), 3.0f);
    EXPECT_LE(std::abs(angleDifference(atan2ByTable(to.x, to.z), d->mFaceDir)), 35.0f * kPi / 180.0f);
  }
  // Chosen from where it stands: within 30 degrees of its heading, both
  // sides reached.
  float least = 0.0f;
  float most = 0.0f;
  // No step runs in this loop, so body and heading stand still and the 30 degrees can be checked
  // almost exactly. Going past 25 on both sides shows that the angles spread over the range and do
  // not gather at the heading.
  for (int i = 0; i < 200; ++i) {
    d->chooseWalkTarget();
    const Vector3f to = d->mWalkTarget - d->mPosition;
    const float off = angleDifference(atan2ByTable(to.x, to.z), d->mFaceDir) * (180.0f / kPi);
    EXPECT_LE(std::abs(off), 30.05f) << i;
    least = std::fmin(least, off);
    most = std::fmax(most, off);
  }
  EXPECT_LT(least, -25.0f);
  EXPECT_GT(most, 25.0f);
  // A shake-off during it flicks again and walks ahead again.
  clingHard(d);
  // n is set back once and then runs on through the loops that follow, so their limits of 400,
  // 460, 1000 and 1400 are totals and not lengths of the single states.
  n = 0;
  while (d->getCurrStateID() == ID::kWalk && n++ < 400) step();
  ASSERT_EQ(d->getCurrStateID(), ID::kFlick);
  EXPECT_FALSE(d->mIsAfterFlick);
  while (d->getCurrStateID() == ID::kFlick && n++ < 460) step();
  ASSERT_EQ(d->getCurrStateID(), ID::kWalk);
  EXPECT_TRUE(d->mIsAfterFlick);
  // Its end, the wait, and then a normal walk.
  while (d->getCurrStateID() == ID::kWalk && n++ < 1000) step();
  ASSERT_EQ(d->getCurrStateID(), ID::kWait);
  EXPECT_FALSE(d->mIsAfterFlick);
  EXPECT_FLOAT_EQ(d->mLegParms->mBaseSpeed, p.mBaseSpeed()) << "the normal set again";
  while (d->getCurrStateID() == ID::kWait && n++ < 1400) step();
  ASSERT_EQ(d->getCurrStateID(), ID::kWalk);
  EXPECT_FALSE(d->mIsAfterFlick);
  EXPECT_GE(d->mWalkTimeLimit, 0.5f * p.mWalkTime());
}

TEST_F(BigFootTest, ItWalksToATuffAheadOnlyWithinFp12) {
  BF::Obj* d = landed();
  const float sight = d->parms()->mGeneral.mSightDistance();
  // Makes sure the far case can tell a distance from its square. With a sight of 100, a tuff at
  // 105 is out of range, but 105 compared with 100 squared would pass as seen.
  ASSERT_LT(sight + 10.0f, sight * sight);
  const Vector3f ahead(std::sin(d->mFaceDir), 0.0f, std::cos(d->mFaceDir));
  // The old target lies 30 away, outside the 25 within which a new point is drawn. With no tuff in
  // sight the target must therefore stay exactly as it is.
  const Vector3f kept = d->mPosition + Vector3f(-30.0f, 0.0f, 0.0f);
  for (const float beyond : {5.0f, -5.0f}) {
    Game::Tuff* t = tuff(d->mPosition + ahead * (sight + beyond));
    d->mWalkTarget = kept;
    d->chooseWalkTarget();
    EXPECT_EQ(d->mWalkTarget, beyond < 0.0f ? t->getPosition() : kept) << beyond << " beyond fp12";
    t->kill(nullptr);
  }
}

TEST_F(BigFootTest, WithNoTuffInSightItsNextPointLiesOnTheFarSideOfHomeBetweenFp10AndFp09) {
  BF::Obj* d = landed();
  Game::EnemyParmsBase::Parms& g = d->parms()->mGeneral;
  g.mHomeRange.mValue = 100.0f;  // fp10
  g.mTerritory.mValue = 200.0f;  // fp09
  const Vector3f home = d->mHomePosition;
  for (int i = 0; i < 12; ++i) {
    // Twelve steps of half a radian, from 0 to 5.5, place the boss on nearly every side of home,
    // always 50 away from it.
    const float a = static_cast<float>(i) * 0.5f;
    const Vector3f side(std::sin(a), 0.0f, std::cos(a));
    d->mPosition = home + side * 50.0f;
    // Within 25 of its old point: a new one is drawn.
    d->mWalkTarget = d->mPosition + Vector3f(10.0f, 0.0f, 0.0f);
    d->chooseWalkTarget();
    const Vector3f to = d->mWalkTarget - home;
    const float r = std::sqrt(to.x * to.x + to.z * to.z);
    EXPECT_GE(r, 99.5f) << i;
    EXPECT_LE(r, 200.5f) << i;
    // The product with the direction from home to the boss is zero or less when the new point lies
    // in the opposite half. The small share of r allows for rounding.
    EXPECT_LE(to.x * side.x + to.z * side.z, 0.01f * r) << i << " on the far side of home";
    EXPECT_FLOAT_EQ(d->mWalkTarget.y, home.y) << i;
  }
}

// Its joint shadows: a body sphere of 60 (times the scale) 65 down the light
// from 75 under the body joint, hip tubes to 72.5 along and -65 up the hip
// joint, and leg spheres of 2.5, 2.5 and 40 lifted -5, -8 and -5.
TEST_F(BigFootTest, ItsJointShadowsStandInItsOwnShape) {
  BF::Obj* d = boss();
  walker_shadow_test::expectWalkerShadowShape(
      d, d->mShadowMgr, {60.0f, -65.0f, 75.0f, 72.5f, -65.0f, {2.5f, 2.5f, 40.0f}, {-5.0f, -8.0f, -5.0f}});
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(BigFootTest, LifeZeroInAWalkIsDeathAtOnce) {
  BF::Obj* d = landed();
  d->mFsm->transit(d, ID::kWalk, nullptr);
  for (int i = 0; i < 3; ++i) step();
  // The life is taken only once a leg is known to be in the air, so the single step below shows
  // that death does not wait for the foot to come down.
  ASSERT_EQ(d->mLegSystem->mLegStates[0], Game::LegSystem::kStepping) << "in mid-step";
  d->mLife = 0.0f;
  step();
  EXPECT_EQ(d->getCurrStateID(), ID::kDead);
}

TEST_F(BigFootTest, DyingWithNoTreasureCodeReleasesThirtyTamagoMushiAndItsFurShrinks) {
  const struct {
    const char* what;
    std::uint16_t code;
    int swarm;
  } cases[] = {{"a treasure left to drop", 0x400, 0}, {"no treasure code", 0, BF::kSwarm}};
  for (const auto& c : cases) {
    BF::Obj* d = landed();
    d->setDropCode(c.code);
    ASSERT_NE(d->mBodyFurEffect.mEmitter, nullptr) << "the fur grows at birth";
    d->mLife = 0.0f;
    int i = 0;
    while (d->getCurrStateID() != ID::kDead && i++ < 60) step();
    ASSERT_EQ(d->getCurrStateID(), ID::kDead) << c.what;
    int most = 0;
    float smallest = 1.0f;
    while (d->isEvent(Game::EnemyFlagA::kInUse) && i++ < 200) {
      step();
      // The largest count seen is kept, because the companions are released at some point during
      // the death and a single reading could miss them.
      most = std::max(most, swarm());
      if (d->mBodyFurEffect.mEmitter != nullptr) {
        smallest = std::min(smallest, d->mBodyFurEffect.mEmitter->mGlobalParticleScale[0]);
        EXPECT_FLOAT_EQ(d->mLegFurEffects[2].mEmitter->mGlobalParticleScale[1],
                        d->mBodyFurEffect.mEmitter->mGlobalParticleScale[0]);
      }
    }
    EXPECT_EQ(most, c.swarm) << c.what;
    EXPECT_LT(smallest, 1.0f) << c.what << ": the fur shrank with the fade";
    removeSwarm();
  }
}

TEST_F(BigFootTest, AnUnloadableColourAnimationIsTheManagersFatalReport) {
  // The manager from SetUp was made with the colour file present. It is dropped and the reports
  // cleared, so that the one stop counted below comes from the second load alone.
  dropEnemies();
  panics_.messages().clear();
  load(false);
  const std::vector<common_test::PanicStop> stops = panics_.stops();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0].file, "plugProjectEskelinU/BigFootMgr");
  EXPECT_EQ(stops[0].message, "T2Assert");
}

// A foot's sounds start at its tip (point 3 of the leg), the water step
// first, while its splash and dust stand at the sole.
TEST_F(BigFootTest, AFootSoundsAtItsTipTheWaterStepFirst) {
  struct Water : Game::WaterBox {
    float getSeaLevel() override { return 35.0f; }
  };
  BF::Obj* d = landed();
  enemy_test::PositionalSoundSpy sounds;
  Water water;
  const struct {
    const char* what;
    int leg;
    bool wet;
    Vector3f tip;
  } feet[] = {{"in water", 3, true, Vector3f(-130.0f, 24.0f, 70.0f)},
              {"on land", 0, false, Vector3f(90.0f, 21.0f, -150.0f)}};
  for (const auto& f : feet) {
    SCOPED_TRACE(f.what);
    sounds.starts.clear();
    const int walks = d->mWalkEffects;
    const int splashes = d->mWaterWalkEffects;
    d->mLegPoints[f.leg][3] = f.tip;
    // If tip and sole were the same point, the position check below could not tell which of them
    // the sounds use.
    ASSERT_FALSE(d->mLegSystem->getSolePosition(f.leg) == f.tip) << "the sole stands elsewhere";
    d->mGroundCallBack->onFootDown(f.leg, f.wet ? &water : nullptr);
    std::vector<std::uint32_t> ids;
    for (const auto& s : sounds.starts) {
      // Sounds other than the two steps are passed over. The lists are then compared whole, so the
      // order and a doubled step count as well as the ids.
      if (s.id != BF::Se::kWaterStep && s.id != BF::Se::kStep) continue;
      ids.push_back(s.id);
      EXPECT_EQ(s.at, f.tip) << s.id;
    }
    EXPECT_EQ(ids, f.wet ? (std::vector<std::uint32_t>{BF::Se::kWaterStep, BF::Se::kStep})
                         : (std::vector<std::uint32_t>{BF::Se::kStep}));
    // Each foot raises just one of the two effect counters: in water the splash, on land the dust.
    EXPECT_EQ(d->mWaterWalkEffects, splashes + (f.wet ? 1 : 0));
    EXPECT_EQ(d->mWalkEffects, walks + (f.wet ? 0 : 1));
  }
}

}  // namespace
