// The MiniHoudai and its gun as the game runs them: both kinds made by the
// factory on the flat floor, a small way-point net, captains and tuffs as
// targets and test motions (the walk and the turn loop; the attack pauses
// at frame 4 to aim, recoils at 6, fires at 7 and pauses at 8 while the
// gun comes back).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/LifeGaugeMgr.h"
#include "Game/MapMgr.h"
#include "Game/MiniHoudai.h"
#include "Game/Route.h"
#include "Game/TuffState.h"
#include "Quarto/Q3D/Q3DMaterial.h"
#include "Quarto/Q3D/Q3DMaterialTable.h"
#include "Quarto/Q3D/Q3DModelData.h"
#include "Quarto/Q3D/Q3DShape.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace MH = Game::MiniHoudai;
namespace ID = Game::MiniHoudai::StateID;

constexpr float kFloor = 20.0f;
constexpr float kPi = 3.1415927f;

constexpr const char* kMotions =
    "8\n"
    "walk hw.bck 0 0 19 1 -1\n"
    "lost hl.bck -1\n"
    "turn ht.bck 0 0 9 1 -1\n"
    "attack ha.bck 4 2 6 3 7 4 8 5 -1\n"
    "flick hf.bck 5 2 -1\n"
    "dead hd.bck 4 2 6 3 -1\n"
    "carcass hc.bck -1\n"
    "rebirth hr.bck 4 2 6 3 -1\n";

const std::vector<std::string> kJoints = {"root", "kuti", "head", "kosi", "handL", "handR", "sebire1", "sebire2"};


class MiniHoudaiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    insertModels({{"MiniHoudai", kJoints}});
  }
  void TearDown() override {
    if (Game::mapMgr != nullptr) Game::mapMgr->mRouteMgr = nullptr;
    // The net lives on the heap the fixture lets go.
    delete routes_;
    routes_ = nullptr;
    for (Game::Tuff* t : mouthed_) {
      t->mStickTarget = nullptr;
      t->mStickPart = nullptr;
    }
    FamilyTest::TearDown();
  }
  void makeKinds(std::initializer_list<std::pair<int, int>> kinds) {
    for (const auto& [type, n] : kinds) general()->addEnemyNum(type, static_cast<std::uint8_t>(n), nullptr);
    general()->allocateEnemys(0, -1);
    for (const auto& kind : kinds) animate(general()->getEnemyMgr(kind.first), motions_);
  }
  MH::Obj* houdai(const Vector3f& at = Vector3f(0.0f, kFloor, 0.0f), float faceDir = 0.0f, int type = MH::kType) {
    return static_cast<MH::Obj*>(bearAt(type, at, faceDir));
  }
  static Game::EnemyParmsBase::Parms& g(MH::Obj* h) { return h->parms()->mGeneral; }
  void step() {
    for (int type : MH::kKinds) {
      Game::EnemyMgrBase* mgr = general()->getEnemyMgr(type);
      if (mgr == nullptr) continue;
      for (int i = 0; i < mgr->getMaxObjects(); ++i) mgr->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    tick();
  }
  Game::Tuff* placedTuff(const Vector3f& at) {
    Game::Tuff* t = tuff(at);
    t->updateCell();
    return t;
  }
  static int shells(CNode& list) {
    int n = 0;
    for (CNode* c = list.getChild(); c != nullptr; c = c->getNext()) ++n;
    return n;
  }
  // A way point of the net (open, radius 10).
  Game::WayPoint* wayPoint(const Vector3f& at) {
    if (routes_ == nullptr) {
      routes_ = new Game::EditorRouteMgr();
      Game::mapMgr->mRouteMgr = routes_;
    }
    auto* wp = new Game::WayPoint();
    wp->mPosition = at;
    wp->mRadius = 10.0f;
    wp->mIndex = routes_->getCount();
    for (std::int16_t& l : wp->mLinks) l = -1;
    for (std::int16_t& l : wp->mFromLinks) l = -1;
    routes_->addWayPoint(wp);
    return wp;
  }

  MotionSet motions_{kMotions, {20, 10, 10, 12, 10, 10, 10, 10}};
  Game::EditorRouteMgr* routes_ = nullptr;
  Game::MouthCollPart mouth_;
  std::vector<Game::Tuff*> mouthed_;
};

TEST_F(MiniHoudaiTest, AVolleyTakesThreeOfSixShellsFewerWhenFewAreIdleAndOnlyTheFlashWhenNone) {
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai();
  EXPECT_STREQ(general()->getEnemyMgr(78)->getName(), "ノーマルチビホウダイマネージャ");
  MH::ShellLauncher& gun = h->mLauncher;
  ASSERT_EQ(shells(gun.mFreeShells), 6);
  gun.mShellSpeed = 100.0f;
  const int launched[] = {3, 3, 0};
  for (int expected : launched) {
    const int before = gun.mLaunched;
    gun.fire();
    EXPECT_EQ(gun.mLaunched - before, expected);
  }
  EXPECT_EQ(gun.mVolleys, 3) << "the flash of the volley without shells too";
  EXPECT_EQ(shells(gun.mActiveShells), 6);
  EXPECT_EQ(shells(gun.mFreeShells), 0);
  // Two back in the pool: the next volley fires only those.
  for (int i = 0; i < 2; ++i) {
    CNode* s = gun.mActiveShells.getChild();
    s->remove();
    gun.mFreeShells.add(s);
  }
  const int before = gun.mLaunched;
  gun.fire();
  EXPECT_EQ(gun.mLaunched - before, 2);
  gun.killShells();
  EXPECT_EQ(shells(gun.mFreeShells), 6);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MiniHoudaiTest, TheAimReachesTheElevationAndSpeedOfEachRangeATenthOfARadianATick) {
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai();
  step();
  g(h).mSearchDistance.mValue = 600.0f;  // fp14: half is 300
  g(h).mAttackHitRange.mValue = 100.0f;  // fp22
  MH::ShellLauncher& gun = h->mLauncher;
  const Vector3f m = gun.getMouthPosition();
  // Worked by hand at 30 frames a second, 40 below the mouth.
  const struct {
    const char* what;
    float horizontal;
    float speed;
    float elevation;
    int calls;  // the last says it is on target
  } rows[] = {
      {"e 200, below half", 250.0f, 330.4848f, 0.86021f, 10},
      {"e 70, below fp22: a tenth", 120.0f, 91.1776f, 1.33478f, 15},
      {"e 400, beyond half", 450.0f, 472.8308f, 0.91587f, 11},
  };
  for (const auto& row : rows) {
    gun.startAim();
    gun.setTarget(Vector3f(m.x + row.horizontal, m.y - 40.0f, m.z));
    int calls = 1;
    while (!gun.aimStep() && calls < 40) ++calls;
    EXPECT_EQ(calls, row.calls) << row.what;
    EXPECT_NEAR(gun.mShellSpeed, row.speed, 0.01f) << row.what;
    EXPECT_NEAR(gun.mGunAngle, row.elevation, 3e-3f) << row.what;
  }
}

TEST_F(MiniHoudaiTest, TheAimLobsBySpeedAndElevationAndAZeroFrameTimeLeavesTheGunAlone) {
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai();
  step();
  MH::ShellLauncher& gun = h->mLauncher;
  const Vector3f m = gun.getMouthPosition();
  const float half = g(h).mSearchDistance() * 0.5f;
  const float near = g(h).mAttackHitRange();
  const float dt = 1.0f / 30.0f;
  struct Row {
    const char* what;
    float horizontal;
    float e;  // as the aim uses it
    float v;
  };
  const float e2 = near * 0.5f + 50.0f;  // e below both half and fp22
  const float r1 = 1.0f / half;
  const float r2 = (near * 0.5f) / half;
  const Row rows[] = {
      {"straight below the mouth", 0.0f, 0.1f, r1 * 250.0f + (1.0f - r1)},
      {"e below half and fp22", e2, near * 0.5f * 0.1f, r2 * 250.0f + (1.0f - r2)},
      {"e beyond half", half + 100.0f, half + 50.0f, 250.0f},
  };
  for (const Row& row : rows) {
    gun.startAim();
    gun.setTarget(Vector3f(m.x + row.horizontal, m.y - 40.0f, m.z));
    EXPECT_FALSE(gun.aimStep()) << row.what;
    const float hv = row.v / dt / 20.0f;
    const float gh = row.e * 0.45f / (hv / 20.0f) / dt;
    EXPECT_NEAR(gun.mShellSpeed, std::sqrt(gh * gh + hv * hv), gun.mShellSpeed * 1e-5f) << row.what;
    EXPECT_GT(gun.mGunAngle, 0.0f) << row.what;
  }
  // No frame time: no aim, no speed, no NaN in the volley or the flight.
  sys->mDeltaTime = 0.0f;
  gun.startAim();
  gun.setTarget(Vector3f(m.x + 300.0f, m.y, m.z));
  EXPECT_FALSE(gun.aimStep());
  EXPECT_EQ(gun.mShellSpeed, 0.0f);
  EXPECT_EQ(gun.mGunAngle, 0.0f);
  gun.fire();
  gun.updateShells();
  for (CNode* c = gun.mActiveShells.getChild(); c != nullptr; c = c->getNext()) {
    auto* s = static_cast<MH::MiniHoudaiShotGunNode*>(c);
    EXPECT_FALSE(std::isnan(s->mPosition.x) || std::isnan(s->mPosition.y) || std::isnan(s->mVelocity.y));
  }
  sys->mDeltaTime = 1.0f / 30.0f;
  gun.killShells();
}

TEST_F(MiniHoudaiTest, ReturningFromAboveAHalfTurnTheGunGoesOnTo2PiAndStays) {
  makeKinds({{MH::kType, 1}});
  MH::ShellLauncher& gun = houdai()->mLauncher;
  const struct {
    float from, rest;
  } rows[] = {{4.0f, 2.0f * kPi}, {1.0f, 0.0f}};
  for (const auto& row : rows) {
    gun.mGunAngle = row.from;
    int i = 0;
    while (!gun.returnStep() && ++i < 400) {
    }
    EXPECT_NEAR(gun.mGunAngle, row.rest, 0.01f) << row.from;
    for (int j = 0; j < 3; ++j) {
      gun.returnStep();
      EXPECT_FLOAT_EQ(gun.mGunAngle, row.rest) << row.from << ": there it stays";
    }
  }
}

TEST_F(MiniHoudaiTest, ShellsSpareTheirOwnerHitOtherMiniHoudaiAndTheBurstBlowsAnUntargetableTuff) {
  makeKinds({{MH::kType, 2}});
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  MH::Obj* owner = houdai(Vector3f(0.0f, kFloor, 0.0f));
  MH::Obj* other = houdai(Vector3f(300.0f, kFloor, 0.0f));
  step();
  other->updateCell();
  owner->updateCell();
  MH::ShellLauncher& gun = owner->mLauncher;
  // A shell dropping straight through each of them.
  auto drop = [&](const Vector3f& over) {
    auto* s = static_cast<MH::MiniHoudaiShotGunNode*>(gun.mFreeShells.getChild());
    s->remove();
    gun.mActiveShells.add(s);
    s->setPosition(over + Vector3f(0.0f, 20.0f, 0.0f));
    s->setVelocity(Vector3f(0.0f, -300.0f, 0.0f));
    s->launch(false);
    return s;
  };
  drop(other->mPosition);
  drop(owner->mPosition);
  owner->mDamageThisFrame = 0.0f;
  other->mDamageThisFrame = 0.0f;
  gun.updateShells();
  EXPECT_FLOAT_EQ(other->mDamageThisFrame, 100.0f) << "another MiniHoudai";
  EXPECT_FLOAT_EQ(owner->mDamageThisFrame, 0.0f) << "never its owner";

  // Tuffs in some mouth: the one on the path is left alone, the one
  // beside where a shell leaves the 1000 box is blown by its burst.
  g(owner).mAttackHitRange.mValue = 10.0f;
  g(owner).mAttackHitAngle.mValue = 80.0f;
  auto held = [&](const Vector3f& at) {
    Game::Tuff* t = placedTuff(at);
    t->mStickTarget = other;
    t->mStickPart = &mouth_;
    mouthed_.push_back(t);
    return t;
  };
  Game::Tuff* onPath = held(Vector3f(-500.0f, kFloor, 950.0f));
  Game::Tuff* beside = held(Vector3f(-460.0f, kFloor, 1100.0f));
  const int pathState = onPath->getStateID();
  auto* s = drop(Vector3f(-500.0f, kFloor, 900.0f) - Vector3f(0.0f, 10.0f, 0.0f));
  s->setVelocity(Vector3f(0.0f, 0.0f, 30.0f * 200.0f));
  gun.updateShells();
  EXPECT_EQ(shells(gun.mActiveShells), 0) << "out of the box: finished";
  EXPECT_EQ(onPath->getStateID(), pathState) << "a direct hit leaves it alone";
  EXPECT_EQ(beside->getStateID(), Game::TUFF_Blow) << "blown by the burst";
  gun.killShells();
}

TEST_F(MiniHoudaiTest, TheFiringLaneIsWithin200UpOrDown25SidewaysAndAheadOfTheMouth) {
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai();
  step();
  const Vector3f m = h->mLauncher.getMouthPosition();
  const float reach = g(h).mSearchDistance();
  const struct {
    const char* what;
    Vector3f at;  // from the mouth, the MiniHoudai facing +z
    bool in;
  } cases[] = {
      {"100 ahead", {0, 0, 100}, true},
      {"199 up", {0, 199, 100}, true},
      {"201 up", {0, 201, 100}, false},
      {"199 down", {0, -199, 100}, true},
      {"201 down", {0, -201, 100}, false},
      {"24 aside", {24, 0, 100}, true},
      {"26 aside", {26, 0, 100}, false},
      {"24 aside the other way", {-24, 0, 100}, true},
      {"26 aside the other way", {-26, 0, 100}, false},
      {"just short of fp14", {0, 0, reach - 1.0f}, true},
      {"beyond fp14", {0, 0, reach + 1.0f}, false},
      {"2 ahead", {0, 0, 2}, true},
      {"half a unit ahead", {0, 0, 0.5f}, false},
      {"behind", {0, 0, -20}, false},
  };
  for (const auto& c : cases) {
    Game::Tuff* t = placedTuff(m + c.at);
    EXPECT_EQ(h->findFireTarget(), c.in) << c.what;
    if (c.in) {
      EXPECT_EQ(h->mFireTarget, t->getPosition()) << c.what;
    }
    t->kill(nullptr);
  }
}

TEST_F(MiniHoudaiTest, AtBirthItSeesOnlyWithinFp13AndWithoutAWayPointItHeadsHome) {
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai(Vector3f(40.0f, kFloor, 10.0f));
  EXPECT_FLOAT_EQ(h->mAlertTimer, 128.0f);
  EXPECT_FLOAT_EQ(h->getSightAngle(), g(h).mSightAngle());
  EXPECT_EQ(h->mCurrWayPoint, nullptr);
  EXPECT_EQ(h->mWaypointTarget, h->mHomePosition);
  EXPECT_EQ(h->getCurrStateID(), ID::kTurnPath);
}

// Sixteen open links (eight each way): eight are gathered, never more; the
// last draw picks the eighth, an outgoing one.
TEST_F(MiniHoudaiTest, TheNextWayPointIsDrawnFromAtMostEightGatheredLinks) {
  Game::WayPoint* hub = wayPoint(Vector3f(0.0f, kFloor, 0.0f));
  std::vector<Game::WayPoint*> spokes;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * kPi / 8.0f;
    spokes.push_back(wayPoint(Vector3f(300.0f * std::sin(a), kFloor, 300.0f * std::cos(a))));
  }
  for (int i = 0; i < 8; ++i) {
    hub->mLinks[i] = spokes[i]->mIndex;
    hub->mFromLinks[i] = spokes[8 + i]->mIndex;
  }
  hub->mNumLinks = 8;
  hub->mNumFromLinks = 8;
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai(Vector3f(1.0f, kFloor, 1.0f));
  ASSERT_EQ(h->mCurrWayPoint, hub);
  enemy_test::scriptNextDraw(32767);
  h->nextWayPoint();
  EXPECT_EQ(h->mCurrWayPoint, spokes[7]);
  EXPECT_EQ(h->mPrevWayPoint, hub);
  EXPECT_EQ(h->mWaypointTarget, spokes[7]->mPosition);
  // Nothing to gather from a closed end: back the way it came.
  spokes[7]->mLinks[0] = hub->mIndex;
  hub->setOpen(false);
  h->nextWayPoint();
  EXPECT_EQ(h->mCurrWayPoint, hub) << "the way back is closed: the nearest, whatever it is";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MiniHoudaiTest, TheFixedKindTurnsAndShootsButNeverMoves) {
  makeKinds({{MH::kType, 1}, {MH::kFixedType, 1}});
  MH::Obj* walker = houdai(Vector3f(0.0f, kFloor, 0.0f), 0.0f, MH::kType);
  MH::Obj* fixed = houdai(Vector3f(1000.0f, kFloor, 0.0f), 0.0f, MH::kFixedType);
  EXPECT_STREQ(general()->getEnemyMgr(97)->getName(), "固定チビホウダイマネージャ");
  EXPECT_TRUE(fixed->isEvent(Game::EnemyFlagA::kRestingStone));
  for (MH::Obj* h : {walker, fixed}) {
    h->mFsm->transit(h, ID::kWalkHome, nullptr);
    h->mHomePosition = h->mPosition + Vector3f(0.0f, 0.0f, 500.0f);
  }
  const Vector3f start = fixed->mPosition;
  for (int i = 0; i < 30; ++i) step();
  EXPECT_GT(walker->mPosition.z, 10.0f) << "the normal kind walks home";
  EXPECT_NEAR(fixed->mPosition.x, start.x, 1e-3f);
  EXPECT_NEAR(fixed->mPosition.z, start.z, 1e-3f);
}

// With its motion finishing, a turn state still turns by fp08 up to fp28
// degrees a tick; only a walk slows to 0.01 up to 1 degree.
TEST_F(MiniHoudaiTest, WhileTheMotionFinishesOnlyTheWalksTurnSlowly) {
  makeKinds({{MH::kType, 1}});
  const struct {
    int state;
    bool slow;
  } cases[] = {{ID::kTurn, false}, {ID::kTurnHome, false}, {ID::kTurnPath, false},
               {ID::kWalk, true},  {ID::kWalkHome, true},  {ID::kWalkPath, true}};
  MH::Obj* h = houdai();
  ASSERT_NE(h, nullptr);
  for (const auto& c : cases) {
    h->mFsm->transit(h, c.state, nullptr);
    h->mFaceDir = 0.0f;
    h->finishMotion();
    ASSERT_TRUE(h->isFinishMotion()) << c.state;
    const Vector3f side = h->mPosition + Vector3f(300.0f, 0.0f, 0.0f);
    const float before = h->getFaceDir();
    const float a = h->angleTo(side);
    h->turnStep(side);
    const float turned = std::fabs(angleDifference(h->getFaceDir(), before));
    const float factor = c.slow ? 0.01f : g(h).mTurnRate();
    const float limit = (c.slow ? 1.0f : g(h).mMaxTurnAngle()) * 3.1415927f / 180.0f;
    EXPECT_NEAR(turned, std::fmin(factor * std::fabs(a), limit), 1e-4f) << c.state;
  }
}

TEST_F(MiniHoudaiTest, DyingInTheAimingPauseSkipsTheVolley) {
  makeKinds({{MH::kType, 1}});
  for (bool dies : {false, true}) {
    MH::Obj* h = houdai(Vector3f(dies ? 500.0f : 0.0f, kFloor, 0.0f));
    h->mFireTarget = h->mPosition + Vector3f(0.0f, 0.0f, 150.0f);
    h->mFsm->transit(h, ID::kAttack, nullptr);
    int i = 0;
    while (!h->isMotionStopped() && ++i < 20) step();
    ASSERT_TRUE(h->isMotionStopped()) << "the aiming pause";
    if (dies) h->mLife = 0.0f;
    const int volleys = h->mLauncher.mVolleys;
    for (i = 0; i < 60 && h->getCurrStateID() == ID::kAttack; ++i) step();
    EXPECT_EQ(h->mLauncher.mVolleys - volleys, dies ? 0 : 1) << dies;
    if (dies) {
      EXPECT_EQ(h->getCurrStateID(), ID::kDead);
    }
    h->mLauncher.killShells();
    Game::EnemyKillArg quiet(Game::EnemyKillOption::kRemove);
    h->kill(&quiet);
  }
}

// The carcass's stand-in is a tuff: alive while it lies there, dead once
// carried away.
TEST_F(MiniHoudaiTest, ACarcassRevivesAfterItsTimesUnlessCarriedOffFirstOrNoObjectIsFree) {
  const struct {
    const char* what;
    bool gauges;      // the section has a life gauge manager
    float carriedAt;  // seconds into the carcass; < 0: never
    int objects;
    int reborn;
    bool gaugeShown;  // just after fp11
  } cases[] = {
      {"left alone, no gauge manager", false, -1.0f, 2, 1, false},
      {"carried off before the gauge", true, 5.0f, 2, 0, false},
      {"carried off after the gauge showed", true, 32.0f, 2, 0, true},
      {"left alone, no free object", true, -1.0f, 1, 0, true},
  };
  for (const auto& c : cases) {
    dropEnemies();
    if (c.gauges) Game::lifeGaugeMgr = new Game::LifeGaugeMgr();
    makeKinds({{MH::kType, c.objects}});
    MH::Obj* h = houdai();
    // Its death took the gauge of its life away.
    if (Game::lifeGaugeMgr != nullptr) Game::lifeGaugeMgr->inactiveLifeGauge(h);
    const MH::Parms::ProperParms& p = h->houdaiParms()->mProperParms;
    Game::Tuff* carcass = tuff(Vector3f(0.0f, kFloor, 0.0f));
    h->mPellet = carcass;
    h->onBecomeCarcass();
    const bool shown = enemy_test::runCarcass(h, carcass, c.carriedAt, p.mGaugeDelay(), p.mReviveTime());
    EXPECT_EQ(shown, c.gaugeShown) << c.what;
    if (Game::lifeGaugeMgr != nullptr && c.carriedAt >= 0.0f) {
      EXPECT_FALSE(Game::lifeGaugeMgr->isActive(Game::lifeGaugeMgr->findGauge(h))) << c.what << ": gone with it";
    }
    int reborn = 0;
    Game::EnemyMgrBase* mgr = general()->getEnemyMgr(MH::kType);
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      auto* e = static_cast<MH::Obj*>(mgr->getEnemy(i));
      if (e == h || !e->isEvent(Game::EnemyFlagA::kInUse)) continue;
      ++reborn;
      EXPECT_EQ(e->getCurrStateID(), ID::kRebirth) << c.what;
      EXPECT_EQ(e->mPosition, h->mPosition) << c.what;
    }
    EXPECT_EQ(reborn, c.reborn) << c.what;
    EXPECT_FLOAT_EQ(h->mLife, c.carriedAt >= 0.0f ? 0.0f : h->mMaxLife) << c.what;
    EXPECT_FALSE(carcass->isAlive()) << c.what;
    h->mPellet = nullptr;
    delete Game::lifeGaugeMgr;
    Game::lifeGaugeMgr = nullptr;
  }
  EXPECT_EQ(panics_.only(), "");
}

// The model loads with the family's flags (each material with an
// indirect block); after loading every material draws in mode 2 (bits 12
// to 15 of its flag word, the others kept) and the shapes' texture-matrix
// fields stay as the file gave them.
TEST_F(MiniHoudaiTest, TheModelLoadsWithTheFamilysFlagsAndEveryMaterialDrawsInModeTwo) {
  makeKinds({{MH::kType, 1}});
  Q3DModelData* data = houdai()->mMgr->mModelData;
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->mFlags & 0x01240030u, 0x01240030u);
  Q3DMaterialTable& table = data->getMaterialTable();
  ASSERT_GT(table.getMaterialNum(), 0);
  for (std::uint16_t i = 0; i < table.getMaterialNum(); ++i) {
    const Q3DMaterial* m = table.getMaterialNodePointer(i);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mMode & 0xF000u, 0x2000u) << i;
    EXPECT_EQ(m->mMode & ~0xF000u, 1u) << i;
    EXPECT_NE(m->mIndBlock, nullptr) << i;
    ASSERT_NE(m->mShape, nullptr);
    EXPECT_EQ(m->mShape->getFlags() & 0xF000u, 0u) << i;
  }
}

// "head" hangs below "kuti": the head's place in the gun's frame (the
// gun's unit axes' inverse times the head) is the same with the gun at
// rest and turned, so the head turns with it.
TEST_F(MiniHoudaiTest, AJointBelowTheGunTurnsWithIt) {
  test_support::Q3DModelWriter writer;
  writer.joints = static_cast<std::uint16_t>(kJoints.size());
  writer.joint_names = kJoints;
  writer.joint_translations = {{0, 0, 0}, {5, 40, 0}, {0, 30, 0}, {3, 0, 0},
                               {4, 0, 0}, {5, 0, 0},  {6, 0, 0},  {7, 0, 0}};
  writer.script = {{0x10, 0}, {1, 0}, {0x11, 0}, {1, 0}, {0x12, 0}, {2, 0}, {0x10, 1}, {1, 0}, {0x10, 2}, {2, 0}};
  for (std::uint16_t j = 3; j < writer.joints; ++j) writer.script.push_back({0x10, j});
  writer.script.insert(writer.script.end(), {{2, 0}, {0, 0}});
  kit().insertDisc({{"/enemy/data/MiniHoudai/model.szs", modelFile(writer)}});
  makeKinds({{MH::kType, 1}});
  MH::Obj* h = houdai(Vector3f(10.0f, kFloor, -20.0f), 0.6f);
  MH::ShellLauncher& gun = h->mLauncher;
  const Matrix34* kuti = h->mModel->getJoint("kuti")->getWorldMatrix();
  const Matrix34* head = h->mModel->getJoint("head")->getWorldMatrix();
  // The head in the gun's frame, whose axes are of unit length.
  auto inGunFrame = [&] {
    std::array<float, 12> out{};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        float v = 0.0f;
        for (int k = 0; k < 3; ++k) {
          const float h3 = c < 3 ? head->mMatrix[k][c] : head->mMatrix[k][3] - kuti->mMatrix[k][3];
          v += kuti->mMatrix[k][r] * h3;
        }
        out[r * 4 + c] = v;
      }
    }
    return out;
  };
  h->doAnimationCalc();
  const std::array<float, 12> atRest = inGunFrame();
  const Matrix34 restKuti = *kuti;
  gun.startAim();
  gun.mGunAngle = 0.9f;
  h->doAnimationCalc();
  ASSERT_GT(std::fabs(kuti->mMatrix[0][0] - restKuti.mMatrix[0][0]), 0.1f) << "the gun turned";
  const std::array<float, 12> turned = inGunFrame();
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(turned[i], atRest[i], 1e-3f) << i;
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
