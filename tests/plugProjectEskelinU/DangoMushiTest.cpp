// The DangoMushi as the game runs it: its manager made by the factory
// (with the eggs and rocks its crash drops), on the flat floor, with
// captains and tuffs, its body and claw parts from its collision file,
// its colour animation and test motions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Game/DangoMushi.h"
#include "Game/EnemyAnimatorBase.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/GameSystem.h"
#include "Game/Interaction.h"
#include "Game/ShadowMgr.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "support/rarc_writer.h"
#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/TriDivider.h"
#include "Quarto/QKernel/QKRAram.h"
#include "sysVTU/AramMgr.h"
#include "sysVTU/Controller.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace Dango = Game::DangoMushi;
namespace ID = Game::DangoMushi::StateID;

constexpr const char* kMotions =
    "9\nemerge de.bck 10 2 20 3 30 4 -1\nwait dw.bck 0 0 19 1 -1\nwalk dk.bck 5 2 0 0 19 1 -1\n"
    "roll dr.bck 5 2 8 3 10 4 0 0 30 1 35 5 -1\nclaw dc.bck 5 2 15 3 -1\nback db.bck 2 0 5 2 50 3 55 4 -1\n"
    "recover dv.bck 5 2 -1\ndeath dd.bck 20 2 40 3 -1\ncarcass dx.bck -1\n";
constexpr const char* kColl =
    "3 120.0 root ____ 0.0 40.0 0.0 0 0\n0 60.0 bod0 st__ 0.0 40.0 0.0 4 0\n0 60.0 bod1 st__ 0.0 40.0 0.0 4 0\n"
    "0 30.0 haR0 ____ 0.0 0.0 0.0 2 0\n";
constexpr const char* kColourPath = "/enemy/data/DangoMushi/dangomushi.brk";

class DangoMushiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    ASSERT_NE(QKRAram::create(0x100000, 0x200000, 8, 7, 6), nullptr);
    disc(true);
  }
  void disc(bool colour) {
    test_support::RarcWriter parms("parm");
    parms.add("dangomushi/enemycoll.txt", std::vector<std::uint8_t>(kColl, kColl + std::string(kColl).size()));
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra = {
        {"/enemy/parm/enemyParms.szs", parms.build()}};
    if (colour) extra.emplace_back(kColourPath, test_support::sample_animation("brk1", 30));
    insertModels({{"DangoMushi", {"root", "world_root", "hand_R", "arm_R02", "stomach", "hand_L"}},
                  {"Rock", {"root"}},
                  {"Egg", {"root"}},
                  {"TamagoMushi", {"root", "koshijnt"}}},
                 {{"DangoMushi", "body"}}, extra);
    ASSERT_NE(ARAM::gAramMgr->setFileList("/enemy/parm/enemyParms.szs", false), 0u);
  }
  void makeManagers(int count = 2) {
    mgr_ = make(Dango::kType, count);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    rocks_ = general()->getEnemyMgr(19);
    eggs_ = general()->getEnemyMgr(37);
    ASSERT_NE(rocks_, nullptr);
    ASSERT_NE(eggs_, nullptr);
    animate(rocks_, rockMotions_);
    animate(eggs_, eggMotions_);
  }
  Dango::Obj* dango(const Vector3f& at = Vector3f(0.0f, 0.0f, 0.0f)) {
    return static_cast<Dango::Obj*>(bearAt(Dango::kType, at));
  }
  // The rocks in use: their horizontal distances from the point.
  std::vector<float> rockRings(const Vector3f& centre) {
    std::vector<float> out;
    for (int i = 0; i < rocks_->getMaxObjects(); ++i) {
      Game::EnemyBase* r = rocks_->getEnemy(i);
      if (!r->isEvent(Game::EnemyFlagA::kInUse)) continue;
      out.push_back(std::hypot(r->mPosition.x - centre.x, r->mPosition.z - centre.z));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
  int eggsInUse() {
    int n = 0;
    for (int i = 0; i < eggs_->getMaxObjects(); ++i) n += eggs_->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse) ? 1 : 0;
    return n;
  }

  MotionSet motions_{kMotions, {40, 20, 20, 40, 30, 60, 20, 60, 10}};
  MotionSet rockMotions_{"2\nbreak rb.bck -1\nroll rr.bck 0 0 19 1 -1\n", {10, 20}};
  MotionSet eggMotions_{"1\nwobble ew.bck -1\n", {10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  Game::EnemyMgrBase* rocks_ = nullptr;
  Game::EnemyMgrBase* eggs_ = nullptr;
};

TEST_F(DangoMushiTest, HiddenAndShadowlessUntilACreatureComesWithinFp11ThenItsShadowGrowsFor1Over0Point6Seconds) {
  makeManagers();
  EXPECT_STREQ(mgr_->getName(), "ダンゴムシマネージャ");
  Dango::Obj* d = dango();
  ASSERT_EQ(d->getCurrStateID(), ID::kStay);
  for (int i = 0; i < 60; ++i) tick();
  EXPECT_EQ(d->getCurrStateID(), ID::kStay);
  EXPECT_TRUE(d->isEvent(Game::EnemyFlagA::kNotDrawn));
  Game::ShadowParam shadow;
  d->getShadowParam(shadow);
  EXPECT_FLOAT_EQ(shadow.mRadius, 0.0f);
  // A captain and a tuff 10 beyond fp11 do not wake it; the captain 10
  // within does.
  const float r = d->parms()->mGeneral.mPrivateDistance();
  // A second one far from both, for a tuff alone to wake.
  const Vector3f far(0.0f, 0.0f, -4.0f * r);
  Dango::Obj* other = dango(far);
  Game::Navi* n = captain(0, Vector3f(0.0f, 0.0f, r + 10.0f));
  tuff(Vector3f(-(r + 10.0f), 0.0f, 0.0f));
  for (int i = 0; i < 30; ++i) tick();
  EXPECT_EQ(d->getCurrStateID(), ID::kStay);
  EXPECT_FLOAT_EQ(d->mAppearRatio, 0.0f);
  n->setPosition(Vector3f(0.0f, 0.0f, r - 10.0f), false);
  tick();
  EXPECT_NEAR(d->mAppearRatio, 0.6f / 30.0f, 1e-6f);
  const int ticks = tickUntil(d, ID::kAppear, 100);
  // 1 / 0.6 s at 30 ticks a second: the single-precision sum of 0.02 a
  // tick reaches 1 on the 51st.
  EXPECT_EQ(ticks + 1, 51);
  d->getShadowParam(shadow);
  EXPECT_FLOAT_EQ(shadow.mRadius, 45.0f);
  EXPECT_FALSE(d->isEvent(Game::EnemyFlagA::kNotDrawn));
  EXPECT_FLOAT_EQ(other->mAppearRatio, 0.0f) << "the captain is far from the second";
  tuff(Vector3f(far.x, far.y, far.z + r - 10.0f));
  tick();
  EXPECT_NEAR(other->mAppearRatio, 0.6f / 30.0f, 1e-6f) << "a tuff alone wakes it";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, InThePictureBookItEmergesAtOnceAndOnlyWanders) {
  Game::gameSystem->mMode = Game::kModePictureBook;
  makeManagers();
  Dango::Obj* d = dango();
  EXPECT_EQ(d->getCurrStateID(), ID::kAppear);
  captain(0, Vector3f(0.0f, 0.0f, 50.0f));
  tuff(Vector3f(0.0f, 0.0f, 40.0f));
  for (int i = 0; i < 400; ++i) {
    tick();
    const int s = d->getCurrStateID();
    ASSERT_TRUE(s == ID::kAppear || s == ID::kWait || s == ID::kMove) << s;
  }
  Game::gameSystem->mMode = Game::kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, ARollCrashesOnlyHeadOnAndFasterThan100) {
  makeManagers();
  const struct {
    const char* what;
    Vector3f velocity;
    bool crash;
  } cases[] = {{"head on at 150", Vector3f(0.0f, 0.0f, 150.0f), true},
               {"dot -0.6 at 150", Vector3f(120.0f, 0.0f, 90.0f), true},
               {"grazing, dot -0.4 at 150", Vector3f(137.477f, 0.0f, 60.0f), false},
               {"exactly 100", Vector3f(0.0f, 0.0f, 100.0f), false},
               {"100.5", Vector3f(0.0f, 0.0f, 100.5f), true},
               {"dot -0.5 at 200", Vector3f(std::sqrt(0.75f) * 200.0f, 0.0f, 100.0f), false},
               {"dot -0.6 at 200", Vector3f(160.0f, 0.0f, 120.0f), true},
               {"falling in at 106, 70 of it level", Vector3f(0.0f, -80.0f, 70.0f), true}};
  for (const auto& c : cases) {
    Dango::Obj* d = dango();
    d->mFsm->transit(d, ID::kAttack, nullptr);
    d->mIsRolling = true;
    d->mLastVelocity = c.velocity;
    Sys::Sphere sphere(d->mPosition, 60.0f);
    Vector3f v = c.velocity;
    MoveInfo info(&sphere, &v, 0.0f);
    info.mWallNormal = Vector3f(0.0f, 0.0f, -1.0f);
    d->wallCallback(info);
    EXPECT_EQ(d->getCurrStateID() == ID::kTurn, c.crash) << c.what;
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    d->kill(&quiet);
    for (int i = 0; i < rocks_->getMaxObjects(); ++i) {
      if (rocks_->getEnemy(i)->isEvent(Game::EnemyFlagA::kInUse)) rocks_->getEnemy(i)->kill(&quiet);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, ARollsClockRunsFiveTimesAgainstAWallWhenSlowThreeTimesWhenFastElseOnce) {
  makeManagers();
  Dango::Obj* d = dango();
  const struct {
    bool wall;
    Vector3f velocity;
    float k;
  } cases[] = {{false, {0.0f, 0.0f, 50.0f}, 1.0f},  {true, {0.0f, 0.0f, 50.0f}, 5.0f},
               {true, {0.0f, 0.0f, 99.5f}, 5.0f},  {true, {0.0f, 0.0f, 100.0f}, 3.0f},
               {true, {80.0f, 0.0f, 80.0f}, 3.0f},  // 113 level, 80 along each axis
               {true, {0.0f, 150.0f, 60.0f}, 5.0f}};  // the fall is not counted
  for (const auto& c : cases) {
    d->mStateTimer = 0.0f;
    d->mWall = c.wall ? &map_->mFloorTriangle : nullptr;
    d->mVelocity = c.velocity;
    d->rollStep();
    EXPECT_FLOAT_EQ(d->mStateTimer, c.k / 30.0f) << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
  }
  d->mWall = nullptr;
  // Pressed slow against a wall the 15 s roll ends after 3 s.
  d->mFsm->transit(d, ID::kAttack, nullptr);
  d->mIsRolling = true;
  int ticks = 0;
  while (d->mStateTimer <= 15.0f && ticks < 1000) {
    d->mWall = &map_->mFloorTriangle;
    d->mVelocity = Vector3f(0.0f, 0.0f, 20.0f);
    d->rollStep();
    ++ticks;
  }
  EXPECT_EQ(ticks, 90) << "3 s at 30 ticks a second";
  d->mWall = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, ACrashDropsTenRocksInThreeRingsAndAnEggByTheCaptainsShareOfTheFieldsTuffs) {
  makeManagers(1);
  Dango::Obj* d = dango(Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(300.0f, 0.0f, 0.0f));
  d->dropRocksAndEgg();
  EXPECT_EQ(d->mRocksDropped, 10);
  EXPECT_EQ(d->mEggsDropped, 0);
  EXPECT_EQ(eggsInUse(), 0);
  const std::vector<float> rings = rockRings(n->getPosition());
  ASSERT_EQ(rings.size(), 10u);
  EXPECT_LT(rings[0], 15.0f);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_GE(rings[i], 70.0f) << i;
    EXPECT_LE(rings[i], 85.0f) << i;
  }
  for (int i = 4; i < 10; ++i) {
    EXPECT_GE(rings[i], 140.0f) << i;
    EXPECT_LE(rings[i], 155.0f) << i;
  }
  // Every tuff on the field following the captain the rules pick (the
  // one with a pad): the egg falls at home.
  Controller pad(-1);
  n->mController = &pad;
  ASSERT_NE(n->mPlate, nullptr);
  tuff(Vector3f(300.0f, 0.0f, 20.0f));
  tuff(Vector3f(300.0f, 0.0f, 30.0f));
  n->mPlate->mUsedCount = Game::tuffMgr->getChildCount();
  d->dropRocksAndEgg();
  EXPECT_EQ(d->mEggsDropped, 1);
  EXPECT_EQ(eggsInUse(), 1);
  // Half the field's tuffs following: an egg on a draw just below a half,
  // none just above.
  n->mPlate->mUsedCount = 1;
  enemy_test::scriptNextDraw(enemy_test::drawAt(0.49));
  d->dropRocksAndEgg();
  EXPECT_EQ(d->mEggsDropped, 1) << "a draw of 0.49 against a share of 1 in 2";
  enemy_test::scriptNextDraw(enemy_test::drawAt(0.51));
  d->dropRocksAndEgg();
  EXPECT_EQ(d->mEggsDropped, 0) << "a draw of 0.51 against a share of 1 in 2";
  n->mPlate->mUsedCount = 0;
  n->mController = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

// A crash whose rocks or egg find no free object drops what it can and
// skips the rest.
TEST_F(DangoMushiTest, ACrashSkipsTheRocksAndTheEggThatFindNoFreeObject) {
  makeManagers(1);
  Dango::Obj* d = dango(Vector3f(0.0f, 0.0f, 0.0f));
  Game::Navi* n = captain(0, Vector3f(300.0f, 0.0f, 0.0f));
  Controller pad(-1);
  n->mController = &pad;
  ASSERT_NE(n->mPlate, nullptr);
  tuff(Vector3f(300.0f, 0.0f, 20.0f));
  n->mPlate->mUsedCount = Game::tuffMgr->getChildCount();
  const int rockSlots = rocks_->getMaxObjects();
  const int eggSlots = eggs_->getMaxObjects();
  ASSERT_GE(rockSlots, 10);
  // Every egg and all but three rocks already out.
  for (int i = 0; i < rockSlots - 3; ++i) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(-500.0f, 0.0f, static_cast<float>(i) * 30.0f);
    ASSERT_NE(rocks_->birth(arg), nullptr) << i;
  }
  for (int i = 0; i < eggSlots; ++i) {
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(500.0f, 0.0f, static_cast<float>(i) * 30.0f);
    ASSERT_NE(eggs_->birth(arg), nullptr) << i;
  }
  d->dropRocksAndEgg();
  EXPECT_EQ(d->mRocksDropped, 3);
  EXPECT_EQ(d->mEggsDropped, 0);
  EXPECT_EQ(rockRings(Vector3f(-500.0f, 0.0f, 0.0f)).size(), static_cast<std::size_t>(rockSlots));
  EXPECT_EQ(eggsInUse(), eggSlots) << "every tuff follows the captain: the egg was due";
  n->mPlate->mUsedCount = 0;
  n->mController = nullptr;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, OnlyATuffHurtsItAndOnlyThroughItsBodyUnlessPetrified) {
  makeManagers();
  Dango::Obj* d = dango();
  Game::Tuff* t = tuff(Vector3f(0.0f, 0.0f, 50.0f));
  Game::Navi* n = captain(0, Vector3f(0.0f, 0.0f, 900.0f));
  Game::CollPart* bod0 = d->mCollTree->getCollPart(makeFourCharId("bod0"));
  Game::CollPart* bod1 = d->mCollTree->getCollPart(makeFourCharId("bod1"));
  Game::CollPart* claw = d->mCollTree->getCollPart(makeFourCharId("haR0"));
  ASSERT_NE(bod0, nullptr);
  ASSERT_NE(bod1, nullptr);
  ASSERT_NE(claw, nullptr);
  EXPECT_TRUE(claw->isTube()) << "the claw's parts are tubes";
  const struct {
    const char* what;
    Game::Creature* source;
    Game::CollPart* part;
    bool petrified;
    bool taken;
  } cases[] = {{"a tuff on bod0", t, bod0, false, true},   {"a tuff on bod1", t, bod1, false, true},
               {"a tuff on the claw", t, claw, false, false}, {"a tuff, no part", t, nullptr, false, false},
               {"a captain on bod0", n, bod0, false, false}, {"petrified, the claw", t, claw, true, true},
               {"petrified, a captain", n, bod0, true, false},  {"petrified, no part", t, nullptr, true, true}};
  for (const auto& c : cases) {
    if (c.petrified) d->mFlagsA |= Game::EnemyFlagA::kPetrified;
    EXPECT_EQ(d->damageCallback(c.source, 10.0f, c.part), c.taken) << c.what;
    d->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  }
  // Petrified (and so not invincible), a tuff's hit on the claw counts a
  // fifth.
  d->mFlagsA &= ~Game::EnemyFlagA::kInvincible;
  d->mFlagsA |= Game::EnemyFlagA::kPetrified;
  d->mDamageThisFrame = 0.0f;
  Game::InteractAttack hit(t, 10.0f, claw);
  EXPECT_TRUE(d->stimulate(hit));
  EXPECT_FLOAT_EQ(d->mDamageThisFrame, 2.0f);
  d->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  d->mDamageThisFrame = 0.0f;
  // While 0x1 is set the damage does nothing.
  const float life = d->mLife;
  d->mFlagsA |= Game::EnemyFlagA::kInvincible;
  d->damageCallback(t, 10.0f, bod0);
  tick();
  EXPECT_FLOAT_EQ(d->mLife, life);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, TwoOfAManagerShareTheMapCollisionRadius) {
  makeManagers();
  Dango::Obj* a = dango(Vector3f(0.0f, 0.0f, 0.0f));
  Dango::Obj* b = dango(Vector3f(500.0f, 0.0f, 0.0f));
  a->setCurled(true);
  EXPECT_FLOAT_EQ(b->parms()->mGeneral.mMapCollRadius(), 60.0f);
  b->setCurled(false);
  EXPECT_FLOAT_EQ(a->parms()->mGeneral.mMapCollRadius(), 120.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DangoMushiTest, AMissingColourAnimationIsTheManagersFatalReport) {
  dropEnemies();
  panics_.messages().clear();
  disc(false);
  general()->addEnemyNum(Dango::kType, 1, nullptr);
  general()->allocateEnemys(0, -1);
  EXPECT_EQ(panics_.onlyWhere(), "plugProjectEskelinU/DangoMushiMgr:107 T2Assert");
}

// The change to wait after a crash or a flick into a wall asks for a
// blend: it runs from the motion playing to the new one over 30 frames,
// the new one's weight growing with the progress.
TEST_F(DangoMushiTest, AChangeAskedToBlendBlendsLinearlyFromThePlayingMotionOver30Frames) {
  makeManagers();
  Dango::Obj* d = dango();
  d->startMotion(Dango::Motion::kWalk, nullptr);
  d->startMotionBlended(Dango::Motion::kWait, true);
  auto* blend = static_cast<Game::EnemyBlendAnimatorBase*>(d->mAnimator);
  ASSERT_EQ(blend->mBlend.mBlending, 1);
  EXPECT_FLOAT_EQ(blend->mBlend.mBlendDuration, 30.0f);
  EXPECT_EQ(blend->mBlend.mAnimatorA.mCurrentAnim->mId, Dango::Motion::kWalk);
  EXPECT_EQ(blend->mBlend.mAnimatorB.mCurrentAnim->mId, Dango::Motion::kWait);
  EXPECT_EQ(panics_.only(), "");
}

// Its shadow is asked for while it grows under the hidden body, though
// the view pass does not see it; once out, only the view pass decides.
TEST_F(DangoMushiTest, ItsShadowIsDrawnWhileItGrowsBeforeItClimbsOutThenAsTheViewPassSays) {
  makeManagers();
  Dango::Obj* d = dango();
  const std::uint8_t unseen = 0x10;
  d->mLod = unseen;
  EXPECT_FALSE(d->needShadow()) << "hidden, nothing grown";
  captain(0, Vector3f(0.0f, 0.0f, d->parms()->mGeneral.mPrivateDistance() - 10.0f));
  tick();
  ASSERT_EQ(d->getCurrStateID(), ID::kStay);
  ASSERT_GT(d->mAppearRatio, 0.0f);
  d->mLod = unseen;
  EXPECT_TRUE(d->needShadow()) << "growing in stay";
  ASSERT_GT(tickUntil(d, ID::kAppear, 100), 0);
  d->mLod = unseen;
  EXPECT_TRUE(d->needShadow()) << "climbing out";
  d->mFsm->transit(d, ID::kWait, nullptr);
  d->mLod = unseen;
  EXPECT_FALSE(d->needShadow()) << "out: the view pass's answer";
  d->mLod = unseen | 0x04;
  EXPECT_TRUE(d->needShadow());
  EXPECT_EQ(panics_.only(), "");
}

// A blend's progress moves 60 frames a second, the two motions 30.
TEST_F(DangoMushiTest, ABlendProgressesAtTwiceTheRateOfTheMotionsItBlends) {
  makeManagers();
  Dango::Obj* d = dango();
  d->startMotion(Dango::Motion::kWalk, nullptr);
  d->startMotionBlended(Dango::Motion::kWait, true);
  auto* blend = static_cast<Game::EnemyBlendAnimatorBase*>(d->mAnimator);
  const float a = blend->mBlend.mAnimatorA.mFrame;
  const float b = blend->mBlend.mAnimatorB.mFrame;
  d->updateAnimator();
  EXPECT_FLOAT_EQ(blend->mBlend.mBlendTime, 2.0f);
  EXPECT_FLOAT_EQ(blend->mBlend.mAnimatorA.mFrame - a, 1.0f);
  EXPECT_FLOAT_EQ(blend->mBlend.mAnimatorB.mFrame - b, 1.0f);
  EXPECT_EQ(panics_.only(), "");
}

// A floor at one height everywhere, answering the ground query as the
// room map does: a floor above the caller's highest bound becomes the
// highest and is reported; with none reported both bounds become 0.
struct LevelFloorMap : enemy_test::FlatMap {
  float mLevel = 0.0f;
  void getGroundInfo(TriangleProbe& probe) override {
    if (mLevel > probe.mMaxHeight) {
      probe.mMaxHeight = mLevel;
      probe.mTriangle = &mFloorTriangle;
      probe.mFound = 1;
      return;
    }
    probe.mMinHeight = 0.0f;
    probe.mMaxHeight = 0.0f;
    probe.mTriangle = nullptr;
    probe.mFound = 0;
  }
};

// The claw's hand 100 up: its points stand 80 and 40 up, the second 55
// aside and 30 ahead of the hand.
TEST_F(DangoMushiTest, TheSwungClawIsInAWallOnlyWhereAPointOfItHasNoFloorBelowIt) {
  makeManagers();
  Dango::Obj* d = dango();
  ASSERT_NE(d->mHand, nullptr);
  d->mHand->getWorldMatrix()->makeT(Vector3f(0.0f, 100.0f, 0.0f));
  LevelFloorMap map;
  // The map's water manager finds no water models here.
  panics_.messages().clear();
  Game::MapMgr* flat = Game::mapMgr;
  Game::mapMgr = &map;
  const struct {
    const char* what;
    float floor;
    bool inWall;
  } cases[] = {{"the floor at 0, under both points", 0.0f, false},
               {"the floor at -50, under both points", -50.0f, false},
               {"the floor at 60, over the lower point", 60.0f, true},
               {"the floor at 90, over both points", 90.0f, true},
               {"no floor within the search", -200000.0f, true}};
  for (const auto& c : cases) {
    map.mLevel = c.floor;
    d->mIsClawActive = true;
    EXPECT_EQ(d->isClawInWall(), c.inWall) << c.what;
    d->mIsClawActive = false;
    EXPECT_FALSE(d->isClawInWall()) << c.what << ", the claw at rest";
  }
  Game::mapMgr = flat;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
