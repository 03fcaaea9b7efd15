// The electric gate as the game runs it: post pairs of the factory's
// manager on the flat floor, captains and tuffs (blue ones, which the
// shock and fire reach; red ones for water) in and around the arc, and
// one test motion of 20 frames for every state. The gate waits 0.95 s,
// signs for 0.45 s and discharges for 0.45 s (29, 14 and 14 ticks of
// 1/30 s); its arc reaches 30 past each post,
// 20 across the gate and 25 up and down from its line 15 above the
// leader's base.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Game/Cave/RandMapMgr.h"
#include "Game/ElecHiba.h"
#include "Game/Generator.h"
#include "Game/Interaction.h"
#include "Game/NaviStateDamage.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace EH = Game::ElecHiba;
namespace ID = Game::ElecHiba::StateID;

constexpr float kFloor = enemy_test::FlatMap::kFloor;
constexpr float kReach = 30.0f;       // fp20
constexpr float kLine = 15.0f;        // fp21
constexpr float kThickness = 20.0f;   // fp22
constexpr float kHalfHeight = 25.0f;  // fp23
constexpr float kPush = 150.0f;       // fp14
constexpr int kPosts = 7;

// A random floor that says whether it was laid out for versus play.
struct VersusFloor : Game::Cave::RandMapMgr {
  void loadResource(Game::MapUnitInterface*, int, Game::Cave::FloorInfo*, bool, void*) override {}
  void create() override {}
  int getNumRooms() override { return 0; }
  const char* getUseUnitName(int) override { return nullptr; }
  void setRoomData(Game::RoomMapMgr&) override {}
};

class ElecHibaTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"ElecHiba", {"root"}}});
    const float rect[4] = {-3000.0f, -3000.0f, 3000.0f, 3000.0f};
    cellPyramid(rect, 100.0f);
    Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
    mgr_ = make(EH::kType, kPosts);
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
    Game::EnemyParmsBase::Parms& g = mgr_->mParms->mGeneral;
    g.mLife.mValue = 30.0f;
    g.mLifeHeight.mValue = 70.0f;
    g.mAttackRange.mValue = kReach;
    g.mAttackAngle.mValue = kLine;
    g.mAttackHitRange.mValue = kThickness;
    g.mAttackHitAngle.mValue = kHalfHeight;
    g.mAttackDamage.mValue = 7.0f;
    g.mSearchDistance.mValue = kPush;
    g.mSearchHeight.mValue = 90.0f;
    EH::Parms::ProperParms& p = static_cast<EH::Parms*>(mgr_->mParms)->mProperParms;
    p.mWaitTime.mValue = 0.95f;
    p.mSignTime.mValue = 0.45f;
    p.mDischargeTime.mValue = 0.45f;
  }
  void TearDown() override {
    Game::Cave::randMapMgr = nullptr;
    FamilyTest::TearDown();
  }
  // A pair born at the point facing the angle, with the generator's
  // settings when given; its wait starts at 0.
  EH::Obj* pair(const Vector3f& at, float faceDir, Game::EnemyGeneratorBase* settings = nullptr) {
    Game::EnemyBirthArg arg;
    arg.mPosition = at;
    arg.mFaceDir = faceDir;
    arg.mGeneratorSettings = settings;
    auto* leader = static_cast<EH::Obj*>(general()->birth(EH::kType, arg));
    if (leader == nullptr) return nullptr;
    leader->init(nullptr);
    leader->mStateTimer = 0.0f;
    for (EH::Obj* post : {leader, leader->getPartner()}) {
      if (post != nullptr) post->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    }
    return leader;
  }
  static void go(EH::Obj* gate, int id) { gate->mFsm->transit(gate, id, nullptr); }
  Game::Tuff* placedTuff(const Vector3f& at, int colour = 0) {
    Game::Tuff* t = tuff(at, colour);
    t->updateCell();
    return t;
  }
  Game::Navi* placedCaptain(int index, const Vector3f& at) {
    Game::Navi* navi = captain(index, at);
    navi->init(nullptr);
    navi->setPosition(at, false);
    navi->updateCell();
    return navi;
  }
  // A point of the arc's frame of the gate: s across (along the facing),
  // t along the posts from the leader, h up from the arc's line.
  static Vector3f arcPoint(EH::Obj* gate, float s, float t, float h) {
    const Vector3f a = gate->mPosition;
    const Vector3f b = gate->getPartner()->mPosition;
    const Vector3f ab = b - a;
    const float length = std::sqrt(ab.x * ab.x + ab.y * ab.y + ab.z * ab.z);
    const Vector3f u = ab * (1.0f / length);
    const float f = gate->mFaceDir;
    return Vector3f(a.x + s * sinByTable(f) + t * u.x, a.y + kLine + h, a.z + s * cosByTable(f) + t * u.z);
  }
  static float distance(const Vector3f& a, const Vector3f& b) {
    const Vector3f d = b - a;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }

  MotionSet motions_{"1\nidle ei.bck 0 0 19 1 -1\n", {20}};
  Game::EnemyMgrBase* mgr_ = nullptr;
};

TEST_F(ElecHibaTest, OneBirthMakesALinkedPair100ApartAcrossItsFacingOnTheFloorWhateverItsSettingSaw) {
  EH::Generator far;
  far.mSetting.mDistance = 300.0f;
  EH::Generator near;
  near.mSetting.mDistance = 10.0f;
  const struct {
    const char* what;
    Game::EnemyGeneratorBase* settings;
  } cases[] = {{"no settings", nullptr}, {"a distance of 300", &far}, {"a distance of 10", &near}};
  const float face = 0.6f;
  float x = -1000.0f;
  for (const auto& c : cases) {
    const Vector3f centre(x, 80.0f, 40.0f);
    x += 800.0f;
    EH::Obj* leader = pair(centre, face, c.settings);
    ASSERT_NE(leader, nullptr) << c.what;
    EH::Obj* partner = leader->getPartner();
    ASSERT_NE(partner, nullptr) << c.what;
    EXPECT_EQ(partner->getPartner(), nullptr) << c.what;
    EXPECT_EQ(partner->getLeader(), leader) << c.what;
    EXPECT_EQ(leader->getLeader(), leader) << c.what;
    // Half of 100 either side along the face direction plus a quarter turn,
    // each dropped to the floor.
    const float e = face + 1.5707964f;
    const Vector3f across(50.0f * sinByTable(e), 0.0f, 50.0f * cosByTable(e));
    EXPECT_NEAR(leader->mPosition.x, centre.x + across.x, 1e-3f) << c.what;
    EXPECT_NEAR(leader->mPosition.z, centre.z + across.z, 1e-3f) << c.what;
    EXPECT_NEAR(partner->mPosition.x, centre.x - across.x, 1e-3f) << c.what;
    EXPECT_NEAR(partner->mPosition.z, centre.z - across.z, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(leader->mPosition.y, kFloor) << c.what;
    EXPECT_FLOAT_EQ(partner->mPosition.y, kFloor) << c.what;
    EXPECT_NEAR(distance(leader->mPosition, partner->mPosition), 100.0f, 1e-3f) << c.what;
    EXPECT_EQ(leader->mCentre, centre) << c.what;
    EXPECT_EQ(partner->mCentre, centre) << c.what;
    EXPECT_NE(leader->mEffectMgr, nullptr) << c.what << ": the leader's effects";
    EXPECT_EQ(partner->mEffectMgr, nullptr) << c.what;
  }

  // A post's own reading of the settings, alone, stands it half the
  // distance on the far side of its birth position.
  EH::Obj* lone = static_cast<EH::Obj*>(mgr_->getEnemy(6));
  lone->birth(Vector3f(0.0f, 60.0f, 900.0f), 0.0f);
  EXPECT_EQ(lone->mCentre, Vector3f(0.0f, 60.0f, 900.0f));
  lone->setInitialSetting(&far.mSetting);
  EXPECT_NEAR(lone->mPosition.x, -150.0f, 1e-3f);
  EXPECT_NEAR(lone->mPosition.z, 900.0f, 1e-3f);
  EXPECT_FLOAT_EQ(lone->mPosition.y, kFloor);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, PostsBornAgainFormNewPairsAndNoPostIsLinkedTwiceUnderOneLeader) {
  EH::Obj* first = pair(Vector3f(0.0f, kFloor, 0.0f), 0.0f);
  EH::Obj* firstPartner = first->getPartner();
  EH::Obj* second = pair(Vector3f(500.0f, kFloor, 0.0f), 0.0f);
  EH::Obj* secondPartner = second->getPartner();
  // The first pair gone and born again: the same two objects.
  first->kill(nullptr);
  firstPartner->kill(nullptr);
  EH::Obj* again = pair(Vector3f(0.0f, kFloor, 500.0f), 0.0f);
  EXPECT_EQ(again, first);
  EXPECT_EQ(again->getPartner(), firstPartner);
  EXPECT_EQ(again->mTeamList.getChildCount(), 1);
  EXPECT_EQ(panics_.only(), "") << "linked once";
  // A leader and another pair's partner gone, born again together: each
  // leaves its old pair, whose other post stands alone.
  again->kill(nullptr);
  secondPartner->kill(nullptr);
  EH::Obj* mixed = pair(Vector3f(0.0f, kFloor, 1000.0f), 0.0f);
  EXPECT_EQ(mixed, first);
  EXPECT_EQ(mixed->getPartner(), secondPartner);
  EXPECT_EQ(mixed->mTeamList.getChildCount(), 1);
  EXPECT_EQ(secondPartner->getLeader(), mixed);
  EXPECT_EQ(second->getPartner(), nullptr);
  EXPECT_EQ(firstPartner->getLeader(), firstPartner);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, ALonePostNeverRunsItsMachineNeverDischargesAndShowsNoGauge) {
  // One post taken on its own, then pairs until one post is left: the
  // last birth has only that one.
  Game::EnemyBirthArg single;
  single.mPosition = Vector3f(2000.0f, kFloor, 2000.0f);
  Game::EnemyBase* first = mgr_->EnemyMgrBase::birth(single);
  ASSERT_NE(first, nullptr);
  first->init(nullptr);
  const int pairs = (mgr_->getMaxObjects() - 1) / 2;
  for (int i = 0; i < pairs; ++i) {
    ASSERT_NE(pair(Vector3f(-1500.0f + 500.0f * static_cast<float>(i), kFloor, -800.0f), 0.0f), nullptr);
  }
  EH::Obj* lone = pair(Vector3f(0.0f, kFloor, 0.0f), 0.0f);
  ASSERT_NE(lone, nullptr);
  EXPECT_EQ(lone->getPartner(), nullptr);
  EXPECT_EQ(lone->getLeader(), lone);
  Game::Tuff* t = placedTuff(Vector3f(lone->mPosition.x, kFloor + kLine, 0.0f));
  // Past the wait: a machine that ran would be signing.
  for (int i = 0; i < 40; ++i) tick();
  EXPECT_EQ(lone->getCurrStateID(), ID::kWait);
  EXPECT_FLOAT_EQ(lone->mStateTimer, 0.0f) << "its machine never runs";
  EXPECT_NE(t->getStateID(), Game::TUFF_DenkiDying);
  lone->mLod |= 0x04;
  Game::LifeGaugeParam gauge;
  lone->getLifeGaugeParam(gauge);
  EXPECT_FALSE(gauge.mIsVisible);

  // The leader of a pair shows its gauge at the posts' midpoint, fp27
  // above it; the partner shows none.
  EH::Obj* leader = static_cast<EH::Obj*>(mgr_->getEnemy(1));
  EH::Obj* partner = leader->getPartner();
  ASSERT_NE(partner, nullptr);
  leader->mLod |= 0x04;
  partner->mLod |= 0x04;
  leader->mLife = 12.0f;
  Game::LifeGaugeParam shown;
  leader->getLifeGaugeParam(shown);
  ASSERT_TRUE(shown.mIsVisible);
  EXPECT_NEAR(shown.mPosition.x, (leader->mPosition.x + partner->mPosition.x) / 2.0f, 1e-3f);
  EXPECT_NEAR(shown.mPosition.z, (leader->mPosition.z + partner->mPosition.z) / 2.0f, 1e-3f);
  EXPECT_FLOAT_EQ(shown.mPosition.y, kFloor + 70.0f);
  EXPECT_FLOAT_EQ(shown.mLifeRatio, 0.4f);
  Game::LifeGaugeParam none;
  partner->getLifeGaugeParam(none);
  EXPECT_FALSE(none.mIsVisible);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, DamageToEitherPostLowersOnlyTheLeadersLifeAndItsEndBreaksBoth) {
  EH::Obj* leader = pair(Vector3f(0.0f, kFloor, 0.0f), 0.0f);
  EH::Obj* partner = leader->getPartner();
  Game::Tuff* t = tuff(partner->mPosition);
  Game::Navi* navi = placedCaptain(0, partner->mPosition + Vector3f(0.0f, 0.0f, 30.0f));
  Game::InteractAttack punch(navi, 10.0f, nullptr);
  EXPECT_FALSE(partner->stimulate(punch)) << "captains never hurt it";
  EXPECT_TRUE(partner->pressCallback(t, 8.0f, nullptr));
  EXPECT_TRUE(partner->isEvent(Game::EnemyFlagA::kDamaged));
  EXPECT_FLOAT_EQ(partner->mDamageThisFrame, 0.0f);
  EXPECT_FLOAT_EQ(leader->mDamageThisFrame, 8.0f) << "booked on the leader";
  EXPECT_TRUE(leader->bombCallback(t, Vector3f(0.0f, 0.0f, 0.0f), 5.0f));
  tick();
  EXPECT_FLOAT_EQ(leader->mLife, 30.0f - 13.0f);
  EXPECT_FLOAT_EQ(partner->mLife, 30.0f) << "the partner's own life never changes";
  EXPECT_EQ(leader->getCurrStateID(), ID::kWait);
  // Its life out: both posts break at the next step of its machine.
  EXPECT_TRUE(partner->hipdropCallback(t, 20.0f, nullptr));
  EXPECT_EQ(tickUntil(leader, ID::kDead, 3), 2);
  for (EH::Obj* post : {leader, partner}) {
    EXPECT_FALSE(post->isLiving());
    EXPECT_TRUE(post->isEvent(Game::EnemyFlagA::kInvincible));
    EXPECT_EQ(post->mBurstEffects, 1);
    EXPECT_TRUE(post->isAlive()) << "standing broken";
  }
  EXPECT_TRUE(partner->pressCallback(t, 50.0f, nullptr));
  for (int i = 0; i < 120; ++i) tick();
  EXPECT_EQ(leader->getCurrStateID(), ID::kDead);
  EXPECT_FLOAT_EQ(leader->mLife, 0.0f);
  EXPECT_FLOAT_EQ(partner->mLife, 30.0f);
  EXPECT_TRUE(pellets(1).empty()) << "no carcass";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, TheGateWaitsSignsAndDischargesKeepingBothPostsUnculledWhileItWarnsAndStrikes) {
  EH::Obj* leader = pair(Vector3f(0.0f, kFloor, 0.0f), 0.0f);
  EH::Obj* partner = leader->getPartner();
  for (EH::Obj* post : {leader, partner}) post->mFlagsA |= Game::EnemyFlagA::kCulling;
  leader->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  EXPECT_EQ(tickUntil(leader, ID::kSign, 60), 29);
  EXPECT_FALSE(partner->isEvent(Game::EnemyFlagA::kCulling));
  EXPECT_EQ(tickUntil(leader, ID::kAttack, 60), 14);
  EXPECT_FALSE(partner->isEvent(Game::EnemyFlagA::kCulling));
  EXPECT_EQ(tickUntil(leader, ID::kWait, 60), 14);
  EXPECT_TRUE(partner->isEvent(Game::EnemyFlagA::kCulling));
  EXPECT_TRUE(leader->isEvent(Game::EnemyFlagA::kCulling));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, TheArcReachesFp20BeyondEachPostAndStrictlyWithinItsThicknessAndHeight) {
  // Facing +z (the table's first step), the posts along -x from the
  // leader and the leader at z 0: the arc's axes are exact, so are its
  // limits.
  const float face = 0.001f;
  const float centreZ = -(50.0f * cosByTable(face + 1.5707964f));
  EH::Obj* gate = pair(Vector3f(0.0f, kFloor, centreZ), face);
  const Vector3f a = gate->mPosition;
  const Vector3f b = gate->getPartner()->mPosition;
  ASSERT_EQ(a.z, 0.0f);
  ASSERT_EQ(b.x - a.x, -100.0f);
  const float length = 100.0f;
  auto at = [&](float s, float t, float h) { return Vector3f(a.x - t, a.y + kLine + h, a.z + s); };
  // (s across, t along from the leader, h up from the line).
  const struct {
    const char* what;
    float s, t, h;
    bool hit;
  } cases[] = {
      {"fp20 before the leader", 0.0f, -kReach, 0.0f, false},
      {"just within fp20 before the leader", 0.0f, -kReach + 0.5f, 0.0f, true},
      {"fp20 past the partner", 0.0f, length + kReach, 0.0f, false},
      {"just within fp20 past the partner", 0.0f, length + kReach - 0.5f, 0.0f, true},
      {"fp22 in front", kThickness, 50.0f, 0.0f, false},
      {"just within fp22 in front", kThickness - 0.5f, 50.0f, 0.0f, true},
      {"fp22 behind", -kThickness, 50.0f, 0.0f, false},
      {"just within fp22 behind", -kThickness + 0.5f, 50.0f, 0.0f, true},
      {"fp23 above the line", 0.0f, 50.0f, kHalfHeight, false},
      {"just within fp23 above", 0.0f, 50.0f, kHalfHeight - 0.5f, true},
      {"fp23 below the line", 0.0f, 50.0f, -kHalfHeight, false},
      {"just within fp23 below", 0.0f, 50.0f, -kHalfHeight + 0.5f, true},
  };
  std::vector<Game::Tuff*> tuffs;
  for (const auto& c : cases) tuffs.push_back(placedTuff(at(c.s, c.t, c.h)));
  EXPECT_EQ(gate->checkArcHit(b), 6);
  for (std::size_t i = 0; i < tuffs.size(); ++i) {
    EXPECT_EQ(tuffs[i]->getStateID() == Game::TUFF_DenkiDying, cases[i].hit) << cases[i].what;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, TheShockPushesAwayFromTheGatesPlaneOnEachSideAndFromThePlaneItselfTowardTheFacing) {
  const float face = 0.5f;
  EH::Obj* gate = pair(Vector3f(0.0f, kFloor, 0.0f), face);
  Game::Navi* front = placedCaptain(0, arcPoint(gate, 5.0f, 40.0f, 0.0f));
  Game::Navi* back = placedCaptain(1, arcPoint(gate, -5.0f, 60.0f, 0.0f));
  EXPECT_EQ(gate->checkArcHit(gate->getPartner()->mPosition), 2);
  const struct {
    Game::Navi* navi;
    float side;
  } pushed[] = {{front, 1.0f}, {back, -1.0f}};
  for (const auto& p : pushed) {
    ASSERT_EQ(p.navi->getStateID(), Game::NSID_Flick) << p.side;
    const Vector3f v = static_cast<Game::NaviFlickState*>(p.navi->mCurrentState)->mVelocity;
    EXPECT_NEAR(v.x, p.side * kPush * sinByTable(face), 1e-3f) << p.side;
    EXPECT_FLOAT_EQ(v.y, 0.0f) << "a captain is not lifted";
    EXPECT_NEAR(v.z, p.side * kPush * cosByTable(face), 1e-3f) << p.side;
  }
  // On the plane itself (s exactly 0, a gate facing +z): toward the facing.
  EH::Obj* straight = pair(Vector3f(0.0f, kFloor, 1000.0f), 0.0f);
  Game::Navi* on = placedCaptain(0, Vector3f(straight->mPosition.x - 40.0f, kFloor + kLine, straight->mPosition.z));
  EXPECT_EQ(straight->checkArcHit(straight->getPartner()->mPosition), 1);
  ASSERT_EQ(on->getStateID(), Game::NSID_Flick);
  const Vector3f v = static_cast<Game::NaviFlickState*>(on->mCurrentState)->mVelocity;
  EXPECT_FLOAT_EQ(v.z, kPush);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, InVersusTheGateTakesNoDamageAndTheTeamsHitsChooseItsElement) {
  VersusFloor floor;
  floor.mVersusFloor = 1;
  Game::Cave::randMapMgr = &floor;
  Game::gameSystem->mMode = Game::kModeVersus;
  EH::Obj* gate = pair(Vector3f(0.0f, kFloor, 0.0f), 0.0f);
  EH::Obj* partner = gate->getPartner();
  ASSERT_TRUE(gate->mIsVersus);
  Game::Tuff* blue = tuff(Vector3f(0.0f, kFloor, 300.0f), 0);
  Game::Tuff* red = tuff(Vector3f(0.0f, kFloor, 300.0f), 1);
  Game::Tuff* yellow = tuff(Vector3f(0.0f, kFloor, 300.0f), 2);
  // Hits of other colours count nothing; no hit hurts.
  EXPECT_TRUE(partner->damageCallback(yellow, 500.0f, nullptr));
  tick();
  EXPECT_FLOAT_EQ(gate->mLife, 30.0f);
  EXPECT_EQ(gate->mHitsColour0 + gate->mHitsColour1, 0);
  // Equal counts on the electric arc: it waits on past fp01.
  for (int i = 0; i < 60; ++i) tick();
  EXPECT_EQ(gate->getCurrStateID(), ID::kWait);
  // Red struck more: fire, through the sign (fp03) into the discharge.
  EXPECT_TRUE(partner->damageCallback(red, 500.0f, nullptr));
  EXPECT_EQ(gate->mHitsColour1, 1) << "counted on the leader";
  EXPECT_GT(tickUntil(gate, ID::kAttack, 40), 0);
  EXPECT_EQ(gate->mElement, EH::Element::kFire);
  Game::Tuff* burnt = placedTuff(arcPoint(gate, 0.0f, 50.0f, 0.0f), 0);
  tick();
  EXPECT_EQ(burnt->getStateID(), Game::TUFF_Panic) << "fire, not a shock";
  // A hit in the discharge starts its time again: fp01 (14 ticks) from it.
  for (int i = 0; i < 10; ++i) tick();
  gate->damageCallback(red, 1.0f, nullptr);
  EXPECT_FLOAT_EQ(gate->mStateTimer, 0.0f);
  EXPECT_EQ(tickUntil(gate, ID::kWait, 30), 14);
  // Waiting, it sleeps again while unseen; seen here.
  EXPECT_TRUE(gate->isEvent(Game::EnemyFlagA::kCulling));
  gate->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  EXPECT_EQ(gate->mHitsColour0 + gate->mHitsColour1, 0) << "cleared at the discharge's end";
  EXPECT_EQ(gate->mElement, EH::Element::kFire) << "the element stays";
  // Equal counts keep the element: fire again after fp01 of wait.
  EXPECT_EQ(tickUntil(gate, ID::kAttack, 60), 14 + 14);
  EXPECT_EQ(gate->mElement, EH::Element::kFire);
  // Blue striking more while it burns ends the fire at once.
  gate->damageCallback(blue, 1.0f, nullptr);
  tick();
  EXPECT_EQ(gate->getCurrStateID(), ID::kWait);
  gate->mFlagsA &= ~Game::EnemyFlagA::kCulling;
  // Blue ahead when the next discharge starts: water.
  gate->damageCallback(blue, 1.0f, nullptr);
  EXPECT_GT(tickUntil(gate, ID::kAttack, 60), 0);
  EXPECT_EQ(gate->mElement, EH::Element::kWater);
  Game::Tuff* soaked = placedTuff(arcPoint(gate, 0.0f, 60.0f, 0.0f), 1);
  tick();
  EXPECT_EQ(soaked->getStateID(), Game::TUFF_Panic);
  EXPECT_FLOAT_EQ(gate->mLife, 30.0f) << "never hurt in versus";
  EXPECT_TRUE(gate->isLiving());
  Game::gameSystem->mMode = Game::kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ElecHibaTest, TheGateReadsItsOwnBlockEntryByEntry) {
  auto* parms = new EH::Parms();
  const std::string text =
      "_eof\nfp00 4 64.0\n_eof\nfp01 4 1.25\nfp02 4 3.5\nfp03 4 0.75\nfp04 4 7.0\nfp90 4 0.3\nfp91 4 0.2\n_eof\n";
  parms->readText(text.data(), static_cast<int>(text.size()));
  const EH::Parms::ProperParms& p = parms->mProperParms;
  EXPECT_FLOAT_EQ(parms->mGeneral.mLife(), 64.0f);
  const std::vector<std::pair<float, float>> entries = {{p.mDischargeTime(), 1.25f}, {p.mWaitTime(), 3.5f},
                                                        {p.mSignTime(), 0.75f},      {p.mStopTime(), 7.0f},
                                                        {p.mLodNear(), 0.3f},        {p.mLodMiddle(), 0.2f}};
  for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_FLOAT_EQ(entries[i].first, entries[i].second) << i;
  delete parms;
}

}  // namespace
