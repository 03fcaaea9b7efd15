// The KingVodizo as the game runs it: a manager made by the factory, on
// the flat floor, with captains, tuffs and bombs, and test motions whose
// key events sit where each state reads them (the hide-wait, the walk and
// the turn loop).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/Bomb.h"
#include "Game/CreatureStick.h"
#include "Game/GameSystem.h"
#include "Game/KingVodizo.h"
#include "Game/MapMgr.h"
#include "Game/SeaMgr.h"
#include "Game/NaviState.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace KV = Game::KingVodizo;
namespace ID = Game::KingVodizo::StateID;

constexpr float kFloor = 20.0f;

constexpr const char* kMotions =
    "14\n"
    "attack ka.bck 3 2 5 3 12 5 13 6 -1\n"
    "warcry kw.bck 2 2 4 3 6 4 8 5 9 6 -1\n"
    "damage kd.bck 2 2 3 3 5 4 6 5 7 6 -1\n"
    "dead kx.bck 5 2 -1\n"
    "hide kh.bck 3 2 6 4 -1\n"
    "flick kf.bck 3 2 5 3 -1\n"
    "walk km.bck 0 0 19 1 -1\n"
    "swallow ks.bck -1\n"
    "eat ke.bck -1\n"
    "appear kp.bck 3 3 5 4 -1\n"
    "hidewait ki.bck 0 0 9 1 -1\n"
    "turn kt.bck 0 0 9 1 -1\n"
    "caution kc.bck -1\n"
    "carcass kk.bck -1\n";

const std::vector<std::string> kJoints = {"root",  "kuti",  "kosijnt", "bero5", "bero6", "asiL",  "asiR",
                                          "hana",  "eye3R", "eye3L",   "kamu1", "kamu2", "kamu3", "kamu4",
                                          "kamu5", "kamu6", "kamu7",   "kamu8", "kamu9"};

// A section that reports a cave.
struct CaveSection : public Game::BaseGameSection {
  explicit CaveSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  std::uint32_t getCaveID() override { return mCave; }
  std::uint32_t mCave = 0;
};

class KingVodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"KingVodizo", kJoints}});
  }
  void TearDown() override {
    if (Game::gameSystem != nullptr) Game::gameSystem->mSection = nullptr;
    delete section_;
    FamilyTest::TearDown();
  }
  void makeKings(int count) {
    mgr_ = make(KV::kType, count);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  KV::Obj* king(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f), float faceDir = 0.0f) {
    return static_cast<KV::Obj*>(bearAt(KV::kType, at, faceDir));
  }
  KV::Parms* parms() { return static_cast<KV::Parms*>(static_cast<Game::EnemyMgrBase*>(mgr_)->mParms); }
  void cave(std::uint32_t id) {
    if (section_ == nullptr) {
      QKRHeap* previous = QKRHeap::getCurrentHeap();
      QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
      section_ = new CaveSection(heap);
      QKRHeap::makeCurrent(previous);
    }
    section_->mCave = id;
    Game::gameSystem->mSection = section_;
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  void expectMissingJointLines(const char* joint, const std::vector<int>& expected);
  static void motionEnds(Game::EnemyBase* e) {
    e->mKeyEvent->mType = SysShape::KeyEvent::kAnimationEnd;
    e->mKeyEvent->mPending = 1;
  }
  static void remove(Game::EnemyBase* e) {
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    e->kill(&quiet);
  }

  MotionSet motions_{kMotions, {16, 12, 20, 10, 10, 10, 20, 10, 10, 10, 10, 10, 10, 10}};
  MotionSet bombMotions_{"2\nfuse bf.bck 15 2 -1\ncount bc.bck -1\n", {60, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  CaveSection* section_ = nullptr;
};

// Big in the one cave or by the switch: its life, scale and the radii
// that follow it; a normal one elsewhere.
TEST_F(KingVodizoTest, ItIsBigInItsCaveOrByTheSwitchFromItsFirstInit) {
  makeKings(3);
  KV::Parms* p = parms();
  p->mProperParms.mBigLife.mValue = 150.0f;
  p->mProperParms.mBigScale.mValue = 1.5f;
  p->mGeneral.mLife.mValue = 90.0f;
  const float lod = p->mGeneral.mLodRadius();
  const struct {
    const char* what;
    std::uint32_t caveId;  // 0: not in a cave
    bool always;
    bool big;
  } cases[] = {
      {"in f_03", 0x665F3033, false, true},
      {"in f_02", 0x665F3032, false, false},
      {"outside, switched", 0, true, true},
  };
  float x = -300.0f;
  for (const auto& c : cases) {
    if (c.caveId != 0) {
      cave(c.caveId);
    } else {
      Game::gameSystem->mSection = nullptr;
    }
    p->mAlwaysBig = c.always;
    KV::Obj* k = king(Vector3f(x, kFloor, 0.0f));
    x += 300.0f;
    ASSERT_NE(k, nullptr) << c.what;
    EXPECT_EQ(k->mIsBig, c.big) << c.what;
    EXPECT_FLOAT_EQ(k->mLife, c.big ? 150.0f : 90.0f) << c.what;
    EXPECT_FLOAT_EQ(k->mScaleFactor, c.big ? 1.5f : 1.0f) << c.what;
    EXPECT_FLOAT_EQ(k->mLodSphere.mRadius, c.big ? 1.5f * lod : lod) << c.what;
    EXPECT_FLOAT_EQ(k->getBodyRadius(), (c.big ? 1.5f : 1.0f) * p->mGeneral.mBodyRadius()) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

// A reused big one takes the big scale at its birth again and gives every
// KingVodizo of the manager the map radius 60, before its init decides the
// form afresh.
TEST_F(KingVodizoTest, AReusedBigOneWritesSixtyIntoTheSharedMapRadius) {
  makeKings(2);
  KV::Parms* p = parms();
  p->mProperParms.mBigScale.mValue = 1.5f;
  p->mGeneral.mMapCollRadius.mValue = 35.0f;
  cave(KV::kBigCave);
  KV::Obj* k = king();
  ASSERT_TRUE(k->mIsBig);
  EXPECT_FLOAT_EQ(p->mGeneral.mMapCollRadius(), 35.0f) << "not big before its first init";
  remove(k);
  cave(0x665F3032);
  KV::Obj* again = king(Vector3f(100.0f, kFloor, 0.0f));
  ASSERT_EQ(again, k);
  EXPECT_FLOAT_EQ(p->mGeneral.mMapCollRadius(), 60.0f);
  EXPECT_FALSE(again->mIsBig);
  KV::Obj* other = king(Vector3f(-100.0f, kFloor, 0.0f));
  EXPECT_FLOAT_EQ(other->parms()->mGeneral.mMapCollRadius(), 60.0f) << "the manager's other one";
  EXPECT_EQ(panics_.only(), "");
}

// Who hurts it and by how much.
TEST_F(KingVodizoTest, TheDamageRulesTellPetrifiedClingingFootAndOtherHitsApart) {
  makeKings(1);
  KV::Obj* k = king();
  Game::CollPart part;
  Game::CollPart* body = &part;
  // Clinging to the KingVodizo (its hold alone counts).
  Game::Tuff* clinging = tuff(Vector3f(0.0f, kFloor + 30.0f, 0.0f));
  clinging->mStickTarget = k;
  const struct {
    const char* what;
    bool petrified;
    bool withPart;
    bool clings;
    Vector3f at;  // relative to the KingVodizo
    bool alive;
    float damage;
    float taken;
    bool answer;
  } cases[] = {
      {"petrified", true, false, false, {300, 0, 0}, true, 10, 1, true},
      {"a part, clinging", false, true, true, {0, 30, 0}, true, 10, 10, true},
      {"a part, clinging to nothing", false, true, false, {0, 0, 30}, true, 10, 0, false},
      {"no part, 30 away below", false, false, false, {30, 4, 0}, true, 10, 2, true},
      {"no part, 50 away", false, false, false, {50, 0, 0}, true, 10, 0, false},
      {"no part, 39 away", false, false, false, {39, 0, 0}, true, 10, 2, true},
      {"no part, 41 away", false, false, false, {41, 0, 0}, true, 10, 0, false},
      {"no part, 41 away along z", false, false, false, {0, 0, 41}, true, 10, 0, false},
      {"no part, 5 above", false, false, false, {30, 5, 0}, true, 10, 0, false},
      {"dead attacker", false, false, false, {30, 0, 0}, false, 10, 0, false},
  };
  for (const auto& c : cases) {
    Game::Tuff* attacker = c.clings ? clinging : tuff(k->mPosition + c.at);
    attacker->setAlive(c.alive);
    if (c.petrified) {
      k->mFlagsA |= Game::EnemyFlagA::kPetrified;
    } else {
      k->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
    }
    k->mDamageThisFrame = 0.0f;
    EXPECT_EQ(k->damageCallback(attacker, c.damage, c.withPart ? body : nullptr), c.answer) << c.what;
    EXPECT_FLOAT_EQ(k->mDamageThisFrame, c.taken) << c.what;
    attacker->setAlive(true);
  }
  k->mFlagsA &= ~Game::EnemyFlagA::kPetrified;
  clinging->mStickTarget = nullptr;
  // A bomb takes a quarter; a swallowed white tuff fp14 whatever it says.
  k->mDamageThisFrame = 0.0f;
  Vector3f dir(1.0f, 0.0f, 0.0f);
  k->bombCallback(nullptr, dir, 400.0f);
  EXPECT_FLOAT_EQ(k->mDamageThisFrame, 100.0f);
  k->mDamageThisFrame = 0.0f;
  k->eatWhiteTuffCallback(clinging, 5.0f);
  EXPECT_FLOAT_EQ(k->mDamageThisFrame, 300.0f);
  EXPECT_EQ(panics_.only(), "");
}

// Every joint it cannot run without stops the game at its line (each
// test a handful: every row is a manager of its own).
void KingVodizoTest::expectMissingJointLines(const char* joint, const std::vector<int>& expected) {
  std::vector<std::string> joints;
  for (const std::string& j : kJoints) {
    if (j != joint) joints.push_back(j);
  }
  dropEnemies();
  insertModels({{"KingVodizo", joints}});
  makeKings(1);
  panics_.clear();
  KV::Obj* k = king();
  ASSERT_NE(k, nullptr) << joint;
  std::vector<int> lines;
  for (const auto& stop : panics_.stops()) {
    EXPECT_EQ(stop.file, "plugProjectDelvaneU/kingVodizo") << joint;
    EXPECT_EQ(stop.message, "T2Assert") << joint;
    lines.push_back(stop.line);
  }
  EXPECT_EQ(lines, expected) << joint;
  remove(k);
  panics_.clear();
}

TEST_F(KingVodizoTest, AMissingHeadJointStopsTheGameAtItsLine) {
  expectMissingJointLines("kuti", {90, 102});
  expectMissingJointLines("kosijnt", {93});
  expectMissingJointLines("bero6", {96});
  expectMissingJointLines("bero5", {99});
}

TEST_F(KingVodizoTest, AMissingFootOrModelStopsTheGameAtItsLine) {
  expectMissingJointLines("asiL", {127});
  expectMissingJointLines("asiR", {132});
  // No model at all: every lookup and the model's own line.
  KV::Obj* k = static_cast<KV::Obj*>(mgr_->getEnemy(0));
  SysShape::Model* model = k->mModel;
  k->mModel = nullptr;
  k->onInit(nullptr);
  k->mModel = model;
  std::vector<int> lines;
  for (const auto& stop : panics_.stops()) lines.push_back(stop.line);
  EXPECT_EQ(lines, (std::vector<int>{90, 93, 96, 99, 102, 121}));
  panics_.clear();
}

// A lifted foot follows the motion over four ticks; set down, it shakes
// the ground once as its weight falls below 0.1.
TEST_F(KingVodizoTest, AFootFollowsTheMotionOnceLiftedAndLandsWithOneShake) {
  makeKings(1);
  KV::Obj* k = king();
  KV::Foot foot;
  foot.mPlanted = Vector3f(10.0f, kFloor, 0.0f);
  Matrix34 joint;
  joint.makeT(Vector3f(30.0f, kFloor + 8.0f, 0.0f));
  const float xs[4] = {15.0f, 20.0f, 25.0f, 30.0f};
  for (int i = 0; i < 4; ++i) {
    joint.makeT(Vector3f(30.0f, kFloor + 8.0f, 0.0f));
    k->adjustFoot(foot, joint);
    EXPECT_FLOAT_EQ(joint.mMatrix[0][3], xs[i]) << "lifted tick " << i;
  }
  EXPECT_FLOAT_EQ(foot.mBlend, 1.0f);
  EXPECT_FLOAT_EQ(foot.mPlanted.x, 30.0f);
  int landedAt = -1;
  for (int i = 0; i < 10; ++i) {
    joint.makeT(Vector3f(40.0f, kFloor + 1.0f, 0.0f));
    const int before = k->mLandings;
    k->adjustFoot(foot, joint);
    EXPECT_FLOAT_EQ(joint.mMatrix[1][3], kFloor) << "down on the ground";
    if (k->mLandings != before) {
      EXPECT_EQ(landedAt, -1) << "one shake";
      landedAt = i;
    }
  }
  // 0.7, 0.49, 0.343, 0.24, 0.168, 0.118, then 0.082 lands.
  EXPECT_EQ(landedAt, 6);
  EXPECT_EQ(foot.mBlend, 0.0f);
}

// The feet move only for the KingVodizo whose model is calculated.
TEST_F(KingVodizoTest, OnlyTheCalculatedKingVodizoMovesItsFeet) {
  makeKings(2);
  KV::Obj* a = king(Vector3f(-200.0f, kFloor, 0.0f));
  KV::Obj* b = king(Vector3f(200.0f, kFloor, 0.0f));
  a->mLeftFoot.mBlend = 0.5f;
  b->mLeftFoot.mBlend = 0.5f;
  a->doAnimationCalc();
  EXPECT_FLOAT_EQ(a->mLeftFoot.mBlend, 0.35f);
  EXPECT_FLOAT_EQ(b->mLeftFoot.mBlend, 0.5f);
  EXPECT_EQ(KV::Obj::sCurrentFootOwner, nullptr);
  parms()->mFootAdjust = false;
  b->doAnimationCalc();
  EXPECT_FLOAT_EQ(b->mLeftFoot.mBlend, 0.5f) << "the adjustment switched off";
}

// Without water near the drool falls to the floor; the search runs each
// tick until a box is within 500.
TEST_F(KingVodizoTest, WithoutWaterNearTheDroolFallsToTheFloorAndTheSearchGoesOn) {
  makeKings(1);
  KV::Obj* k = king();
  step();
  EXPECT_EQ(k->mNearWater, nullptr);
  k->createEffect(KV::Effect::kDrool);
  EXPECT_FLOAT_EQ(k->mDrool.mWaterHeight, -1000.0f);
  auto* box = new Game::AABBWaterBox();
  box->create(Vector3f(400.0f, 0.0f, -50.0f), Vector3f(600.0f, 30.0f, 50.0f));
  Game::mapMgr->mSeaMgr->addWaterBox(box);
  step();
  EXPECT_EQ(k->mNearWater, box);
  k->createEffect(KV::Effect::kDrool);
  EXPECT_FLOAT_EQ(k->mDrool.mWaterHeight, box->getSeaLevel());
  EXPECT_EQ(panics_.only(), "");
}

// Buried, it surfaces the first time something comes within fp02 x
// scale; buried again, it stays under ip02 ticks whoever stands on it.
TEST_F(KingVodizoTest, ItSurfacesAtOnceTheFirstTimeAndLaterOnlyAfterItsBuriedTicks) {
  makeKings(1);
  KV::Obj* k = king();
  EXPECT_EQ(k->getCurrStateID(), ID::kHideWait);
  EXPECT_EQ(k->mMass, 0.0f);
  step();
  EXPECT_EQ(k->getCurrStateID(), ID::kHideWait) << "nothing near";
  Game::Navi* navi = captain(0, Vector3f(0.0f, kFloor, 160.0f));
  step();
  EXPECT_EQ(k->getCurrStateID(), ID::kHideWait) << "160 is beyond fp02";
  navi->setPosition(Vector3f(0.0f, kFloor, 140.0f), false);
  step();
  EXPECT_EQ(k->getCurrStateID(), ID::kAppear);
  EXPECT_FALSE(k->mFirstAppear);
  // Buried again with the captain on top: ip02 (200) ticks first.
  k->mFsm->transit(k, ID::kHideWait, nullptr);
  int surfaced = -1;
  for (int i = 1; i <= 260 && surfaced < 0; ++i) {
    step();
    if (k->getCurrStateID() != ID::kHideWait) surfaced = i;
  }
  EXPECT_EQ(surfaced, 201);
  EXPECT_EQ(panics_.only(), "");
}

// Its search: tuffs in the blind range never; captains there still, and
// each adds 0.1 a tick to the shake-off counter.
TEST_F(KingVodizoTest, TuffsInTheBlindRangeAreNeverTargetsAndCaptainsThereFeedTheShakeOff) {
  makeKings(1);
  KV::Obj* k = king();
  k->mFsm->transit(k, ID::kWalk, nullptr);
  const struct {
    const char* what;
    bool isCaptain;
    Vector3f at;
    bool found;
  } cases[] = {
      {"a tuff 60 ahead", false, {0, 0, 60}, false},
      {"a tuff 80 ahead", false, {0, 0, 80}, true},
      {"a tuff 69 ahead", false, {0, 0, 69}, false},
      {"a tuff 71 ahead", false, {0, 0, 71}, true},
      {"a tuff 80 ahead, 60 up", false, {0, 60, 80}, false},
      {"a tuff 80 ahead, 60 down", false, {0, -60, 80}, false},
      {"a tuff 80 ahead, 40 up", false, {0, 40, 80}, true},
      {"a tuff 80 ahead, 40 down", false, {0, -40, 80}, true},
      {"a captain 60 ahead", true, {0, 0, 60}, true},
  };
  for (const auto& c : cases) {
    Game::Creature* prey = nullptr;
    if (c.isCaptain) {
      prey = captain(0, k->mPosition + c.at);
    } else {
      prey = tuff(k->mPosition + c.at);
    }
    k->mWallTimer = 0;
    k->mTargetPos = Vector3f(0.0f, 0.0f, 300.0f);
    k->searchTarget();
    EXPECT_EQ(k->mTargetCreature == prey, c.found) << c.what;
    if (c.isCaptain) {
      prey->setAlive(false);
    } else {
      prey->kill(nullptr);
    }
  }
  Game::Navi* navi = captain(0, k->mPosition + Vector3f(0.0f, 0.0f, 50.0f));
  k->mInstantDamage = 0.0f;
  k->checkFlick(false);
  EXPECT_FLOAT_EQ(k->mInstantDamage, 0.1f);
  navi->setPosition(k->mPosition + Vector3f(0.0f, 0.0f, 90.0f), false);
  k->checkFlick(false);
  EXPECT_FLOAT_EQ(k->mInstantDamage, 0.1f) << "beyond fp06";
  EXPECT_EQ(panics_.only(), "");
}

// A shake-off below half the base life is a war cry by fp13's chance,
// else a flick; at or above half always a flick.
TEST_F(KingVodizoTest, BelowHalfLifeAShakeOffBecomesAWarCryByItsChance) {
  makeKings(1);
  KV::Obj* k = king();
  KV::Parms* p = parms();
  const float base = p->mGeneral.mLife();
  const struct {
    const char* what;
    float life;
    float chance;
    int state;
  } cases[] = {
      {"below half, sure", base * 0.4f, 1.0f, ID::kWarCry},
      {"below half, never", base * 0.4f, 0.0f, ID::kFlick},
      {"at half, sure", base * 0.5f, 1.0f, ID::kFlick},
  };
  for (const auto& c : cases) {
    k->mFsm->transit(k, ID::kWalk, nullptr);
    k->mLife = c.life;
    p->mProperParms.mFlickCryChance.mValue = c.chance;
    k->mInstantDamage = 100.0f;
    k->checkFlick(false);
    EXPECT_EQ(k->getCurrStateID(), c.state) << c.what;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The war cry's calls: one buried KingVodizo surfaces, one walking one
// with a shake-off counter cries too; the caller, the dead and those
// already in the state are skipped.
TEST_F(KingVodizoTest, AWarCryWakesOneBuriedAndRousesOneWalkingKingVodizo) {
  makeKings(5);
  KV::Obj* caller = king(Vector3f(0.0f, kFloor, 0.0f));
  KV::Obj* buriedA = king(Vector3f(400.0f, kFloor, 0.0f));
  KV::Obj* buriedB = king(Vector3f(-400.0f, kFloor, 0.0f));
  KV::Obj* calm = king(Vector3f(0.0f, kFloor, 400.0f));
  KV::Obj* shaken = king(Vector3f(0.0f, kFloor, -400.0f));
  caller->mFsm->transit(caller, ID::kHideWait, nullptr);
  calm->mFsm->transit(calm, ID::kWalk, nullptr);
  shaken->mFsm->transit(shaken, ID::kWalk, nullptr);
  calm->mInstantDamage = 0.0f;
  shaken->mInstantDamage = 0.5f;
  caller->callOthers(ID::kAppear);
  EXPECT_EQ(caller->getCurrStateID(), ID::kHideWait) << "never the caller";
  EXPECT_EQ(buriedA->getCurrStateID(), ID::kAppear);
  EXPECT_EQ(buriedB->getCurrStateID(), ID::kHideWait) << "one per call";
  caller->callOthers(ID::kWarCry);
  EXPECT_EQ(calm->getCurrStateID(), ID::kWalk) << "no shake-off counter";
  EXPECT_EQ(shaken->getCurrStateID(), ID::kWarCry);
  // Already crying, or dead: skipped.
  shaken->mInstantDamage = 0.5f;
  calm->mInstantDamage = 0.5f;
  calm->mFsm->transit(calm, ID::kDead, nullptr);
  caller->callOthers(ID::kWarCry);
  EXPECT_EQ(shaken->getCurrStateID(), ID::kWarCry);
  EXPECT_EQ(calm->getCurrStateID(), ID::kDead);
  EXPECT_EQ(panics_.only(), "");
}

// A sweep's end, at its motion's end or as soon as the tongue touches the
// map: bombs caught lead through eating to the damage, tuffs caught to the
// swallow, nothing back to the walk.
TEST_F(KingVodizoTest, ASweepEndsInTheDamageTheSwallowOrTheWalkByWhatItCaught) {
  makeKings(2);
  // One high above the floor (its tongue sweeps the air) and one on it
  // (its tongue touches the floor at once).
  KV::Obj* high = king(Vector3f(-200.0f, kFloor + 60.0f, 0.0f));
  KV::Obj* low = king(Vector3f(200.0f, kFloor, 0.0f));
  const struct {
    const char* what;
    bool touches;
    int bombs;
    int tuffs;
    int next;
    int after;
  } cases[] = {
      {"bombs, motion end", false, 1, 2, ID::kEat, ID::kDamage},
      {"tuffs, motion end", false, 0, 2, ID::kSwallow, ID::kWalk},
      {"nothing, motion end", false, 0, 0, ID::kWalk, ID::kWalk},
      {"bombs, tongue on the floor", true, 1, 0, ID::kEat, ID::kDamage},
      {"tuffs, tongue on the floor", true, 0, 1, ID::kSwallow, ID::kWalk},
      {"nothing, tongue on the floor", true, 0, 0, ID::kWalk, ID::kWalk},
  };
  for (const auto& c : cases) {
    KV::Obj* k = c.touches ? low : high;
    k->doAnimationCalc();
    k->mFsm->transit(k, ID::kAttack, nullptr);
    k->mEatenBombs = c.bombs;
    k->mEatenTuffs = c.tuffs;
    if (c.touches) {
      k->mKeyEvent->mPending = 0;
    } else {
      motionEnds(k);
    }
    k->mFsm->exec(k);
    EXPECT_EQ(k->getCurrStateID(), c.next) << c.what;
    if (c.next != ID::kWalk) {
      motionEnds(k);
      k->mFsm->exec(k);
      EXPECT_EQ(k->getCurrStateID(), c.after) << c.what;
    }
  }
  // In the air and before its end the sweep goes on.
  high->mFsm->transit(high, ID::kAttack, nullptr);
  high->mKeyEvent->mPending = 0;
  high->mFsm->exec(high);
  EXPECT_EQ(high->getCurrStateID(), ID::kAttack);
  EXPECT_EQ(panics_.only(), "");
}

// Bombs lying before its mouth are caught while it eats, each costs fp05
// as they go off; without a bomb manager the bomb parts are skipped.
TEST_F(KingVodizoTest, EachBombCaughtCostsItsDamageAndNoBombManagerSkipsTheBombParts) {
  makeKings(1);
  KV::Obj* k = king();
  k->mFsm->transit(k, ID::kAttack, nullptr);
  EXPECT_EQ(k->eatBombs(), 0) << "no bomb manager";
  k->checkAttack(false);
  EXPECT_EQ(k->getCurrStateID(), ID::kAttack);

  dropEnemies();
  insertModels({{"KingVodizo", kJoints}, {"Bomb", {"root", "core1"}}});
  general()->addEnemyNum(Game::Bomb::kType, 3, nullptr);
  makeKings(1);
  animate(general()->getEnemyMgr(Game::Bomb::kType), bombMotions_);
  panics_.clear();
  k = king();
  std::vector<Game::EnemyBase*> bombs;
  for (int i = 0; i < 2; ++i) {
    Game::MouthCollPart* slot = k->mMouthSlots.getSlot(i);
    ASSERT_NE(slot, nullptr);
    Vector3f at;
    slot->getPosition(at);
    bombs.push_back(bearAt(Game::Bomb::kType, at));
    ASSERT_NE(bombs.back(), nullptr);
  }
  bearAt(Game::Bomb::kType, k->mPosition + Vector3f(300.0f, 0.0f, 0.0f));
  k->mFsm->transit(k, ID::kAttack, nullptr);
  EXPECT_EQ(k->eatBombs(), 2) << "the far one stays";
  EXPECT_EQ(k->killMouthCreatures(false), 2);
  k->mFsm->transit(k, ID::kDamage, nullptr);
  k->mDamageThisFrame = 0.0f;
  k->mKeyEvent->mType = 4;
  k->mKeyEvent->mPending = 1;
  k->mFsm->exec(k);
  EXPECT_FLOAT_EQ(k->mDamageThisFrame, 2.0f * parms()->mProperParms.mBombDamage());
  EXPECT_FALSE(bombs[0]->isAlive());
  EXPECT_EQ(panics_.only(), "");
}

// A walk that makes less than 30 in 121 ticks stops searching for 120
// ticks and heads home.
TEST_F(KingVodizoTest, AStuckWalkHeadsHomeWithoutSearchingFor120Ticks) {
  makeKings(1);
  KV::Obj* k = king(Vector3f(100.0f, kFloor, 0.0f));
  k->mFsm->transit(k, ID::kWalk, nullptr);
  k->mTargetPos = Vector3f(400.0f, kFloor, 0.0f);
  k->mStuckCounter = 120;
  k->mLastCheckPos = k->mPosition + Vector3f(20.0f, 0.0f, 0.0f);
  k->walkStep();
  EXPECT_EQ(k->mWallTimer, 120);
  EXPECT_FLOAT_EQ(k->mTargetPos.x, k->mHomePosition.x);
  EXPECT_EQ(k->mStuckCounter, 0);
  k->mStuckCounter = 120;
  k->mWallTimer = 0;
  k->mTargetPos = Vector3f(400.0f, kFloor, 0.0f);
  k->mLastCheckPos = k->mPosition + Vector3f(40.0f, 0.0f, 0.0f);
  k->walkStep();
  EXPECT_EQ(k->mWallTimer, 0) << "40 made";
  EXPECT_EQ(panics_.only(), "");
}

// Its sound must be a boss's: it tells the stuck flag every model step,
// cues the music at the sweep's and the flick's key 2; any other kind of
// sound stops the game where the sound layer checks it.
TEST_F(KingVodizoTest, ItTellsItsBossSoundTheStuckFlagAndTheSweepAndFlickCues) {
  makeKings(1);
  // High above the floor: its tongue sweeps the air.
  KV::Obj* k = king(Vector3f(0.0f, kFloor + 60.0f, 0.0f));
  TSM::EnemyMidBoss boss(k);
  k->mSoundObj = &boss;
  k->doAnimationCalc();
  EXPECT_EQ(boss.mStuck, 1);
  const struct {
    int state;
    int cue;
  } cues[] = {{ID::kAttack, 3}, {ID::kFlick, 4}};
  for (const auto& c : cues) {
    boss.mRequestedSection = -1;
    k->mFsm->transit(k, c.state, nullptr);
    k->mKeyEvent->mType = 2;
    k->mKeyEvent->mPending = 1;
    k->mFsm->exec(k);
    EXPECT_EQ(boss.mRequestedSection, c.cue) << c.state;
  }
  EXPECT_EQ(panics_.only(), "");
  TSM::EnemyBase plain(k);
  k->mSoundObj = &plain;
  k->doAnimationCalc();
  EXPECT_EQ(panics_.onlyWhere(), "TSSystem/TSMainSide_ObjSound:1108 T2Assert");
  k->mSoundObj = nullptr;
  panics_.clear();
}

// The flick's and the war cry's shake-off reach the captains within the
// family's own fp19 times the scale (10 by default), not the shared
// shake-off range (120): one 14 off is knocked away, one 30 off is not.
TEST_F(KingVodizoTest, TheFlickAndTheWarCryReachOnlyWithinTheFamilysFp19TimesTheScale) {
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  makeKings(1);
  KV::Parms* p = parms();
  p->mProperParms.mBigMaxTurn.mValue = 10.0f;
  p->mGeneral.mShakeOffRange.mValue = 120.0f;
  // No stamp: the flick presses nobody behind it.
  p->mProperParms.mStampRange.mValue = 0.0f;
  const struct {
    int state;
    int key;
  } shakes[] = {{ID::kFlick, 3}, {ID::kWarCry, 4}};
  for (const auto& c : shakes) {
    KV::Obj* k = king(Vector3f(0.0f, kFloor, 0.0f));
    k->mScaleFactor = 1.5f;
    Game::Navi* near = captain(0, Vector3f(0.0f, kFloor, 14.0f));
    Game::Navi* far = captain(1, Vector3f(0.0f, kFloor, 30.0f));
    near->transit(Game::NSID_Walk, nullptr);
    far->transit(Game::NSID_Walk, nullptr);
    k->mFsm->transit(k, c.state, nullptr);
    k->mKeyEvent->mType = c.key;
    k->mKeyEvent->mPending = 1;
    k->mFsm->exec(k);
    EXPECT_EQ(near->getStateID(), Game::NSID_Flick) << c.state << ": within 15";
    EXPECT_EQ(far->getStateID(), Game::NSID_Walk) << c.state << ": beyond 15, within 180";
    remove(k);
  }
}

}  // namespace
