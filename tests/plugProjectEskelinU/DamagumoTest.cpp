// The Damagumo as the game runs it: a manager made by the factory beside
// the ShijimiChou's, over the flat floor with tuffs and captains, its
// body's texture and colour animations on the disc and test motions (the
// landing touches down at key 2 and sets legs 3, 0, 1 and 2 down at keys
// 3 to 6; the wait loops; the flick throws at key 2; death drops at key 2
// and starts the fade at key 3).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/Damagumo.h"
#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/SeaMgr.h"
#include "Game/ShijimiChou.h"
#include "Game/TuffState.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectEskelinU/PositionalSoundSpy.h"
#include "plugProjectEskelinU/WalkerShadowProbe.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace DG = Game::Damagumo;
namespace ID = Game::Damagumo::StateID;

// The first line is the number of motions. Each motion then has a name, a file and pairs of frame
// and key up to -1: "land" reaches key 2 at frame 4, key 3 at frame 6 and key 6 at frame 12. The
// "wait" pairs put key 0 at frame 0 and key 1 at frame 9. The order must match the lengths given
// to motions_.
constexpr const char* kMotions =
    "4\n"
    "dead dd.bck 3 2 6 3 -1\n"
    "land dl.bck 4 2 6 3 8 4 10 5 12 6 -1\n"
    "wait dw.bck 0 0 9 1 -1\n"
    "flick df.bck 3 2 -1\n";

// Four body joints and three for each of four legs, 16 in all, with leg names such as "rhand1jnt".
// The missing-joint test removes them by these names, and root stays first.
std::vector<std::string> joints() {
  std::vector<std::string> j = {"root", "kosi", "tama1", "tama2"};
  for (const char* leg : {"rhand", "lhand", "rfoot", "lfoot"}) {
    for (int k = 1; k <= 3; ++k) j.push_back(std::string(leg) + std::to_string(k) + "jnt");
  }
  return j;
}

// The level of 35 lies above the wet foot's tip at 25 in the foot sound test.
struct Water : Game::WaterBox {
  float getSeaLevel() override { return 35.0f; }
};

// Sets up one boss and the butterflies' manager for each test. Tests get a boss from boss(), still
// in its first state, or from landed(), on its feet, and advance it with step() rather than
// tick(). Many then write life, leg states or flags straight into the object to reach a case
// without playing up to it.
class DamagumoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertDisc(joints());
    // A cave floor: the butterflies' manager holds 25.
    Game::gameSystem->mIsInCave = 1;
    // The butterflies are asked for before make() builds the boss's manager, and after the cave
    // flag is set, because their pool depends on that flag.
    general()->addEnemyNum(Game::ShijimiChou::kType, 30, nullptr);
    mgr_ = make(DG::kType, 1);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  // The boss's model with these joints, its animations and the
  // butterflies' model.
  void insertDisc(const std::vector<std::string>& bossJoints) {
    // Takes the joint list as a parameter so that the missing-joint test can put in a body with
    // one joint left out while the materials and animations stay the same.
    insertModels({{"Damagumo", bossJoints}, {"ShijimiChou", {"root", "body"}}},
                 {{"Damagumo", "dama_body"}, {"ShijimiChou", "mat_shijimi_hane_v"}},
                 {{"/enemy/data/Damagumo/damagumo_model.btk", test_support::sample_animation("btp1", 40)},
                  {"/enemy/data/Damagumo/damagumo_model.brk",
                   test_support::sample_material_animation("brk1", 80, "dama_body")}});
  }
  // The flag sits in the global game system and would otherwise leak into later tests.
  void TearDown() override {
    Game::gameSystem->mIsInCave = 0;
    FamilyTest::TearDown();
  }
  DG::Obj* boss(const Vector3f& at = Vector3f(0.0f, 20.0f, 0.0f)) {
    return static_cast<DG::Obj*>(bearAt(DG::kType, at));
  }
  // Landed: the landing played out and the walker started.
  DG::Obj* landed() {
    // Goes straight to the landing instead of waiting for something to come near. The 40 steps are
    // only a bound on a 20-frame motion, so a landing that hangs comes back in the wrong state
    // instead of looping forever.
    DG::Obj* d = boss();
    d->mFsm->transit(d, ID::kLand, nullptr);
    for (int i = 0; i < 40 && d->getCurrStateID() == ID::kLand; ++i) step();
    // The landing made it cullable in the tick it ended, so no animation
    // pass (no camera here) took its end event off.
    d->mKeyEvent->mPending = 0;
    return d;
  }
  // A tick with the boss updated as one a camera sees.
  void step() {
    // With no camera to clear it, the culling flag is taken off every object before each tick; it
    // has to be off when the update runs.
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // Counts the slots in use across the whole pool, whoever released them.
  int butterflies() {
    Game::EnemyMgrBase* m = general()->getEnemyMgr(Game::ShijimiChou::kType);
    int n = 0;
    for (int i = 0; i < m->getMaxObjects(); ++i) n += m->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
    return n;
  }

  // The lengths in frames, in table order: dead 10, land 20, wait 10, flick 8. Each is longer than
  // its motion's last keyed frame except that wait's last key sits on its final frame, 9.
  MotionSet motions_{kMotions, {10, 20, 10, 8}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(DamagumoTest, ItHangsHiddenUntilSomethingComesWithinFp11AndLandsTheFrameOneDoes) {
  EXPECT_STREQ(mgr_->getName(), "ダマグモマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 56);
  // Made before the boss so that it hears the whole landing.
  enemy_test::PositionalSoundSpy sounds;
  DG::Obj* d = boss();
  ASSERT_NE(d->boss(), nullptr) << "a boss sound object";
  EXPECT_FALSE(d->boss()->isActive());
  EXPECT_EQ(d->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(d->isEvent(Game::EnemyFlagA::kNotDrawn));
  // The boss stands at x = 0 and the tuff differs only in x, so the tuff's x is its distance: 1
  // outside must leave the boss hanging for ten ticks, 1 inside must land it in a single one.
  const float fp11 = d->parms()->mGeneral.mPrivateDistance();
  Game::Tuff* t = tuff(Vector3f(fp11 + 1.0f, 20.0f, 0.0f));
  for (int i = 0; i < 10; ++i) step();
  EXPECT_EQ(d->getCurrStateID(), ID::kStay);
  t->setPosition(Vector3f(fp11 - 1.0f, 20.0f, 0.0f), false);
  step();
  EXPECT_EQ(d->getCurrStateID(), ID::kLand);
  EXPECT_FALSE(d->isEvent(Game::EnemyFlagA::kNotDrawn));
  for (int i = 0; i < 40 && d->getCurrStateID() == ID::kLand; ++i) step();
  EXPECT_EQ(d->getCurrStateID(), ID::kWait);
  EXPECT_TRUE(d->mLegSystem->mWalking);
  EXPECT_TRUE(d->boss()->isActive());
  EXPECT_GE(sounds.of(DG::Se::kStep).size(), 8u) << "four feet at touch-down, one at each of keys 3 to 6";
  EXPECT_EQ(panics_.only(), "");
}

// Runs the load once for each of the 15 joints other than root. Each run has to stop exactly once
// while the manager is set up, and then birth, landing, walking and dying must add no failure of
// their own.
TEST_F(DamagumoTest, AMissingJointStopsTheLoadOnItsOwnLineAndItsFramesDoNotFail) {
  EXPECT_EQ(panics_.only(), "") << "the whole model";
  std::vector<int> lines;
  for (const std::string& missing : joints()) {
    if (missing == "root") continue;
    // The earlier managers have to go first, or the new disc contents would not be loaded by a
    // fresh manager.
    dropEnemies();
    std::vector<std::string> without = joints();
    without.erase(std::find(without.begin(), without.end(), missing));
    insertDisc(without);
    // Clears the stops of the previous joint, so that the count of one below belongs to this load.
    panics_.clear();
    general()->addEnemyNum(DG::kType, 1, nullptr);
    general()->allocateEnemys(0, 0x60000);
    mgr_ = general()->getEnemyMgr(DG::kType);
    ASSERT_NE(mgr_, nullptr) << missing;
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    ASSERT_EQ(stops.size(), 1u) << missing << ": at the manager's set-up, not at birth";
    EXPECT_EQ(stops[0].file, "plugProjectEskelinU/Damagumo") << missing;
    EXPECT_EQ(stops[0].message, "T2Assert") << missing;
    lines.push_back(stops[0].line);
    animate(mgr_, motions_);
    DG::Obj* d = boss();
    ASSERT_NE(d, nullptr) << missing;
    // The count is still the one stop from the set-up; a second would mean that birth looks the
    // joints up again.
    EXPECT_EQ(panics_.stops().size(), 1u) << missing << ": nothing more at birth";
    // Landing, walking and dying run on what the model has.
    d->mFsm->transit(d, ID::kLand, nullptr);
    for (int i = 0; i < 40 && d->getCurrStateID() == ID::kLand; ++i) step();
    d->mFsm->transit(d, ID::kWalk, nullptr);
    for (int i = 0; i < 10; ++i) step();
    d->mLife = 0.0f;
    for (int i = 0; i < 10; ++i) step();
  }
  // std::unique only finds equal neighbours, so the lines are sorted first. It returns end() when
  // there are no duplicates, which shows that each joint has its own assert.
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines.size(), joints().size() - 1);
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << "each its own line";
}

// First tries single hits against a table of sources, then petrifies the boss with a tuff attached
// and follows it until the stone ends.
TEST_F(DamagumoTest, OnlyAClingingTuffHurtsItAQuarterOfThatWhilePetrifiedAndTheStonesEndShakesItOff) {
  DG::Obj* d = landed();
  Game::CollPart part(nullptr);
  Game::Navi* navi = captain(0, Vector3f(30.0f, 20.0f, 0.0f));
  Game::Tuff* loose = tuff(Vector3f(20.0f, 20.0f, 0.0f));
  Game::Tuff* clinging = tuff(d->mPosition);
  ASSERT_TRUE(clinging->startStick(d, nullptr));
  const struct {
    const char* what;
    Game::Creature* source;
    bool withPart, petrified;
    float damage;
  } cases[] = {
      {"a captain's punch", navi, true, false, 0.0f},
      {"a loose tuff", loose, true, false, 0.0f},
      {"a clinging tuff without a part", clinging, false, false, 0.0f},
      {"a clinging tuff", clinging, true, false, 10.0f},
      {"a clinging tuff, petrified", clinging, true, true, 2.5f},
  };
  for (const auto& c : cases) {
    // Both flags are cleared for each case, so that neither the petrified state nor a mark from
    // the last hit carries over.
    d->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kPetrified);
    if (c.petrified) d->mFlagsA |= Game::EnemyFlagA::kPetrified;
    d->mDamageThisFrame = 0.0f;
    // Each hit is worth 10, so the petrified quarter comes to 2.5. The part is null in one case to
    // show that clinging alone is not enough.
    Game::InteractAttack attack(c.source, 10.0f, c.withPart ? &part : nullptr);
    d->stimulate(attack);
    EXPECT_FLOAT_EQ(d->mDamageThisFrame, c.damage) << c.what;
  }
  d->mFlagsA &= ~(Game::EnemyFlagA::kPunch1 | Game::EnemyFlagA::kPetrified);
  d->mDamageThisFrame = 0.0f;
  // Sprayed with the tuff on it: the tuff holds on through the stone and
  // is shaken off as the stone ends.
  Game::InteractDope spray(nullptr, 1);
  d->stimulate(spray);
  ASSERT_EQ(d->getLifecycleStateID(), Game::EnemyLifecycle::kStone);
  EXPECT_EQ(clinging->mStickTarget, d) << "held through the stone";
  for (int i = 0; i < 400 && d->getLifecycleStateID() == Game::EnemyLifecycle::kStone; ++i) step();
  ASSERT_EQ(d->getLifecycleStateID(), Game::EnemyLifecycle::kLiving);
  EXPECT_EQ(clinging->mStickTarget, nullptr) << "shaken off as the stone ended";
  // Reached only when the check above has failed; it detaches the tuff so that it does not stay
  // stuck to the boss during tear-down.
  if (clinging->mStickTarget != nullptr) clinging->endStick();
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DamagumoTest, BelowThirtyFivePercentItSmokesOnceAndHealingStopsIt) {
  DG::Obj* d = landed();
  const float max = d->parms()->mGeneral.mLife();
  // 0.36 and 0.34 of full life lie on either side of the limit, so a small shift of the limit
  // fails one of the two checks.
  d->mLife = max * 0.36f;
  step();
  EXPECT_FALSE(d->mIsWeak);
  // Marked just before the drop, so that draws made during the landing are not counted as the
  // smoke's.
  markDraws();
  d->mLife = max * 0.34f;
  step();
  EXPECT_TRUE(d->mIsWeak);
  EXPECT_EQ(d->mSmokeStarts, 1);
  EXPECT_EQ(d->mSoundObj->countOf(DG::Se::kWeak), 1);
  EXPECT_GE(draws(), 7) << "the smoke's seven draws";
  // Staying weak must not start the smoke or its sound again; both happen on the change into
  // weakness only.
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(d->mSmokeStarts, 1);
  EXPECT_EQ(d->mSoundObj->countOf(DG::Se::kWeak), 1);
  // Recovering clears the flag, and that is what lets the second drop below count as a new start.
  d->mLife = max * 0.5f;
  step();
  EXPECT_FALSE(d->mIsWeak);
  d->mLife = max * 0.3f;
  step();
  EXPECT_EQ(d->mSmokeStarts, 2) << "weak again";
}

// A foot's sounds start at its tip (point 3 of the leg), the water step
// first; the splash and the dust count apart.
TEST_F(DamagumoTest, AFootSoundsAtItsTipTheWaterStepFirst) {
  DG::Obj* d = landed();
  enemy_test::PositionalSoundSpy sounds;
  Water water;
  const struct {
    const char* what;
    int leg;
    bool wet;
    Vector3f tip;
  } feet[] = {{"in water", 2, true, Vector3f(120.0f, 25.0f, -80.0f)},
              {"on land", 1, false, Vector3f(-60.0f, 22.0f, 140.0f)}};
  for (const auto& f : feet) {
    SCOPED_TRACE(f.what);
    // The spy and the two effect counts run on through both feet, so the spy is emptied and the
    // counts are compared as differences.
    sounds.starts.clear();
    const int walks = d->mWalkEffects;
    const int splashes = d->mWaterWalkEffects;
    // The tip is written directly into the leg's points, so the sounds' position can be compared
    // exactly without animating the leg.
    d->mLegPoints[f.leg][3] = f.tip;
    d->mGroundCallBack->onFootDown(f.leg, f.wet ? &water : nullptr);
    std::vector<std::uint32_t> ids;
    for (const auto& s : sounds.starts) {
      // Other sounds may start as well; only the two step sounds are held to this order and place.
      if (s.id != DG::Se::kWaterStep && s.id != DG::Se::kStep) continue;
      ids.push_back(s.id);
      EXPECT_EQ(s.at, f.tip) << s.id;
    }
    EXPECT_EQ(ids, f.wet ? (std::vector<std::uint32_t>{DG::Se::kWaterStep, DG::Se::kStep})
                         : (std::vector<std::uint32_t>{DG::Se::kStep}));
    // Exactly one of the two effect counts goes up by one: the splash in water, the dust on land.
    EXPECT_EQ(d->mWaterWalkEffects, splashes + (f.wet ? 1 : 0));
    EXPECT_EQ(d->mWalkEffects, walks + (f.wet ? 0 : 1));
  }
}

// Progress rises to 1 at the top of the step and runs on to 2 at the ground, and the press starts
// strictly above 1. At 2 the leg's state decides: a foot just landed still presses, one that is
// done does not.
TEST_F(DamagumoTest, AFootPressesWhatStandsUnderItOnlyWhileComingDown) {
  DG::Obj* d = landed();
  Game::CollPart foot(nullptr);
  foot.mPartId = FourCharId(makeFourCharId("rhsp"));
  Game::CollPart other(nullptr);
  const struct {
    const char* what;
    int state;
    float progress;
    bool pressed;
  } cases[] = {
      {"rising", Game::LegSystem::kStepping, 0.5f, false},
      {"at the top of the curve", Game::LegSystem::kStepping, 1.0f, false},
      {"just past the top", Game::LegSystem::kStepping, 1.01f, true},
      {"coming down", Game::LegSystem::kStepping, 1.5f, true},
      {"just landed", Game::LegSystem::kLanded, 2.0f, true},
      {"down", Game::LegSystem::kDone, 2.0f, false},
  };
  for (const auto& c : cases) {
    // A new tuff for each case, placed at foot 0, because one pressed in an earlier case would
    // spoil the next check.
    Game::Tuff* t = tuff(d->mLegSystem->getFootPosition(0));
    t->mBounceTriangle = &map_->mFloorTriangle;
    // Leg 0 is set by hand, and it is the leg that the "rhsp" part belongs to.
    d->mLegSystem->mLegStates[0] = c.state;
    d->mLegSystem->mLegs[0].mProgress = c.progress;
    Game::CollEvent event;
    event.mCollidingCreature = t;
    event.mHitPart = &other;
    event.mThisPart = &foot;
    d->collisionCallback(event);
    EXPECT_EQ(t->getStateID() == Game::TUFF_Pressed, c.pressed) << c.what;
    t->kill(nullptr);
  }
  // Each foot's part stamps with its own leg only: leg n coming down, the
  // others down.
  const std::uint32_t parts[] = {makeFourCharId("rhsp"), makeFourCharId("lhsp"), makeFourCharId("rfsp"),
                                 makeFourCharId("lfsp")};
  // Tries all 16 pairs of moving leg and part. Only the pairs with equal numbers may stomp, which
  // also fixes the order of the part names in the array.
  for (int n = 0; n < 4; ++n) {
    for (int leg = 0; leg < 4; ++leg) {
      d->mLegSystem->mLegStates[leg] = leg == n ? Game::LegSystem::kStepping : Game::LegSystem::kDone;
      d->mLegSystem->mLegs[leg].mProgress = leg == n ? 1.5f : 2.0f;
    }
    for (int k = 0; k < 4; ++k) {
      Game::CollPart part(nullptr);
      part.mPartId = FourCharId(parts[k]);
      EXPECT_EQ(d->mLegSystem->isFootStomping(&part), k == n) << "leg " << n << ", part " << k;
    }
  }
}

TEST_F(DamagumoTest, DyingWithATreasureToDropDropsItAndWithNoneReleasesTwentyFiveButterflies) {
  const struct {
    const char* what;
    std::uint16_t code;
    bool item;
    int swarm;
  } cases[] = {{"a treasure left to drop", 0x400, true, 0}, {"no treasure code", 0, false, DG::kSwarm}};
  for (const auto& c : cases) {
    DG::Obj* d = landed();
    d->setDropCode(c.code);
    d->mLife = 0.0f;
    // Baselines for this death, since only the differences are compared below.
    const int bombs = d->mDeadBombs;
    const std::size_t items = pellets(4).size();
    // One counter serves both loops: up to 60 ticks to reach the dead state, then on to about 100
    // in total until the object is given back.
    int i = 0;
    while (d->getCurrStateID() != ID::kDead && i++ < 60) step();
    ASSERT_EQ(d->getCurrStateID(), ID::kDead) << c.what;
    int most = 0;
    while (d->isEvent(Game::EnemyFlagA::kInUse) && i++ < 100) {
      step();
      // Keeps the peak, because the count at the end would miss any butterfly that had already
      // gone.
      most = std::max(most, butterflies());
    }
    EXPECT_FALSE(d->isEvent(Game::EnemyFlagA::kInUse)) << c.what;
    EXPECT_EQ(pellets(4).size() - items, c.item ? 1u : 0u) << c.what;
    EXPECT_EQ(most, c.swarm) << c.what;
    EXPECT_EQ(d->mDeadBombs - bombs, 8) << "two at each leg";
    EXPECT_TRUE(d->mIsDeadFade) << c.what;
    Game::EnemyMgrBase* m = general()->getEnemyMgr(Game::ShijimiChou::kType);
    for (int k = 0; k < m->getMaxObjects(); ++k) {
      Game::EnemyBase* e = m->getEnemy(k);
      if (e->isEvent(Game::EnemyFlagA::kInUse)) {
        // Clears the pool, so that butterflies left from this case cannot raise the next case's
        // peak.
        Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
        e->kill(&quiet);
      }
    }
  }
}

// Its joint shadows: a body sphere of 30 (times the scale) 50 down the light
// from 30 under the body joint, hip tubes to 66 along and -71 up the hip
// joint, and leg spheres of 10, 10 and 17.5 lifted -5, -8 and 5.
TEST_F(DamagumoTest, ItsJointShadowsStandInItsOwnShape) {
  DG::Obj* d = boss();
  walker_shadow_test::expectWalkerShadowShape(
      d, d->mShadowMgr, {30.0f, -50.0f, 30.0f, 66.0f, -71.0f, {10.0f, 10.0f, 17.5f}, {-5.0f, -8.0f, 5.0f}});
  EXPECT_EQ(panics_.only(), "");
}

// Its shadow follows the view pass, and shows all through the landing.
TEST_F(DamagumoTest, ItsShadowShowsWhileItLandsAndOtherwiseWhenThePassSaysSo) {
  DG::Obj* d = boss();
  // A view-pass value under which no shadow is due by itself; adding 0x04 in the last case turns
  // the answer round.
  const std::uint8_t unseen = 0x10;
  const struct {
    int state;
    std::uint8_t lod;
    bool shadow;
  } cases[] = {
      {ID::kStay, unseen, false},
      {ID::kLand, unseen, true},
      {ID::kWait, unseen, false},
      {ID::kWait, unseen | 0x04, true},
  };
  for (const auto& c : cases) {
    // Changes state only when needed, so the two wait cases run in the same wait and differ only
    // in the view-pass value.
    if (d->getCurrStateID() != c.state) d->mFsm->transit(d, c.state, nullptr);
    ASSERT_EQ(d->getCurrStateID(), c.state);
    // Written after the change of state and read with no tick between, so nothing can overwrite it
    // before needShadow() looks.
    d->mLod = c.lod;
    EXPECT_EQ(d->needShadow(), c.shadow) << c.state << " lod " << int(c.lod);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DamagumoTest, LifeZeroEndsAWalkAtOnceEvenInMidStep) {
  DG::Obj* d = landed();
  d->mFsm->transit(d, ID::kWalk, nullptr);
  for (int i = 0; i < 3; ++i) step();
  // Makes sure a foot is really in the air; with all feet down, the test would not show that the
  // step is cut short.
  ASSERT_EQ(d->mLegSystem->mLegStates[0], Game::LegSystem::kStepping) << "in mid-step";
  d->mLife = 0.0f;
  step();
  EXPECT_EQ(d->getCurrStateID(), ID::kDead);
}

TEST_F(DamagumoTest, LifeZeroEndsAWaitOnlyAtItsMotionsEnd) {
  DG::Obj* d = landed();
  ASSERT_EQ(d->getCurrStateID(), ID::kWait);
  ASSERT_GT(d->mLife, 0.0f);
  d->mLife = 0.0f;
  step();
  EXPECT_EQ(d->getCurrStateID(), ID::kWait) << "the wait plays to its end";
  // The choice is stored in the first tick, while the change itself waits for the motion's end.
  EXPECT_EQ(d->mNextState, ID::kDead);
  // Starts at 1 to count the step already made, so the final check asks for at least three ticks
  // in all.
  int ticks = 1;
  while (d->getCurrStateID() == ID::kWait && ticks++ < 40) step();
  EXPECT_EQ(d->getCurrStateID(), ID::kDead);
  EXPECT_GT(ticks, 2);
}

TEST_F(DamagumoTest, AShakeOffDueInAWalkWaitsForTheStepCycleToEnd) {
  DG::Obj* d = landed();
  d->mFsm->transit(d, ID::kWalk, nullptr);
  step();
  ASSERT_EQ(d->mLegSystem->mLegStates[0], Game::LegSystem::kStepping);
  // Clinging tuffs and enough of their hits to be shaken off.
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(tuff(d->mPosition)->startStick(d, nullptr));
  d->mInstantDamage = 1000.0f;
  // Confirms that the shake-off is due before the step, so that staying in the walk below is a
  // delay and not a missing trigger.
  ASSERT_TRUE(d->isShakeOffTime(false));
  step();
  EXPECT_EQ(d->getCurrStateID(), ID::kWalk);
  // No new step cycle is to begin, yet the state stays at walking until the feet already moving
  // are down.
  EXPECT_FALSE(d->mLegSystem->mStepping);
  int ticks = 0;
  while (d->getCurrStateID() == ID::kWalk && ticks++ < 400) step();
  EXPECT_GT(ticks, 10) << "not before the feet were down";
  EXPECT_EQ(d->getCurrStateID(), ID::kFlick);
  EXPECT_EQ(d->mLegSystem->mLegStates[3], Game::LegSystem::kDone) << "the last foot was down";
}

// Goes through the choice of target in order: a new wander point when near the old one, keeping a
// distant one, a visible tuff, and last the way home, which comes before all the others.
TEST_F(DamagumoTest, WithNothingInSightItWandersTheRingAndOutsideItsTerritoryItWalksHome) {
  DG::Obj* d = landed();
  const Game::EnemyParmsBase::Parms& g = d->parms()->mGeneral;
  const Vector3f home = d->mHomePosition;
  // Near the last point: a new one on the ring between fp10 and fp09.
  d->mWalkTarget = d->mPosition + Vector3f(10.0f, 0.0f, 10.0f);
  // The old point is 10 off along x and z, about 14.1 away and so within 25, which makes a new
  // choice due.
  markDraws();
  d->chooseWalkTarget();
  EXPECT_EQ(draws(), 2);
  // Measured level from home, not from the boss, since the ring is centred on home. The 0.01
  // allowed below covers float rounding.
  const float r = std::sqrt((d->mWalkTarget.x - home.x) * (d->mWalkTarget.x - home.x) +
                            (d->mWalkTarget.z - home.z) * (d->mWalkTarget.z - home.z));
  EXPECT_GE(r, g.mHomeRange() - 0.01f);
  EXPECT_LE(r, g.mTerritory() + 0.01f);
  // Farther than 25 from it: it stays.
  const Vector3f kept = d->mPosition + Vector3f(30.0f, 0.0f, 0.0f);
  d->mWalkTarget = kept;
  markDraws();
  d->chooseWalkTarget();
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(d->mWalkTarget, kept);
  // The leg system holds its own target, which has to be brought in line even when the choice has
  // not changed.
  EXPECT_EQ(d->mLegSystem->mWalkTarget, kept);
  // A tuff straight ahead is walked to within fp12 only.
  const float sight = g.mSightDistance();
  // A face direction of 0 looks along +z, hence the sine for x and the cosine for z.
  const Vector3f ahead(std::sin(d->mFaceDir), 0.0f, std::cos(d->mFaceDir));
  d->mWalkTarget = kept;
  Game::Tuff* beyond = tuff(d->mPosition + ahead * (sight + 5.0f));
  d->chooseWalkTarget();
  EXPECT_EQ(d->mWalkTarget, kept) << "5 beyond fp12";
  Game::Tuff* within = tuff(d->mPosition + ahead * (sight - 5.0f));
  d->chooseWalkTarget();
  EXPECT_EQ(d->mWalkTarget, within->getPosition()) << "5 within fp12";
  // Both are removed so that the last part has just one tuff, placed on purpose.
  beyond->kill(nullptr);
  within->kill(nullptr);
  // Outside the territory: home, even with a tuff in sight.
  d->mPosition = home + Vector3f(0.0f, 0.0f, g.mTerritory() + 5.0f);
  // Turned by pi it looks along -z, towards home, so the tuff 20 ahead is plainly in sight and is
  // still passed over.
  d->mFaceDir = kPi;
  tuff(d->mPosition + Vector3f(0.0f, 0.0f, -20.0f));
  d->chooseWalkTarget();
  EXPECT_EQ(d->mWalkTarget, home);
}

}  // namespace

namespace {

// The slowest step is the sum of the two values: 2.0 - 1.5 = 0.5 is taken, while 1.0 - 1.0 = 0 and
// 0.5 - 4.0 = -3.5 are refused. A refusal puts both values back to 3.0 and -2.0, not only the one
// that is out of range.
TEST(DamagumoParmsTest, ABlockWhoseSlowestStepNeverMovesIsRefusedAndKeepsItsDefaults) {
  const struct {
    const char* text;
    float base, slowest;
  } cases[] = {
      {"_eof\n_eof\nfp01 4 2.0\nfp04 4 -1.5\n_eof\n", 2.0f, -1.5f},
      {"_eof\n_eof\nfp01 4 1.0\nfp04 4 -1.0\n_eof\n", 3.0f, -2.0f},
      {"_eof\n_eof\nfp01 4 0.5\nfp04 4 -4.0\n_eof\n", 3.0f, -2.0f},
  };
  for (const auto& c : cases) {
    // readText() is given a writable copy, as the case's own text is a constant literal.
    std::string text = c.text;
    Game::Damagumo::Parms parms;
    parms.readText(text.data(), static_cast<int>(text.size()));
    EXPECT_FLOAT_EQ(parms.mProperParms.mBaseSpeed(), c.base) << c.text;
    EXPECT_FLOAT_EQ(parms.mProperParms.mMinSpeed(), c.slowest) << c.text;
  }
}

}  // namespace
