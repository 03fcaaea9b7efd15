// The Hanachirashi as the game runs it: a manager made by the factory on
// the flat floor (20), with tufflets as prey and test motions (wait,
// ground and fall loop; the attack of 40 frames blows from key 2 at frame
// 10; the flicks shake off at key 2; the dead motions last 50 and 70).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/Hanachirashi.h"
#include "Game/Interaction.h"
#include "Game/NaviStateDamage.h"
#include "Game/ShadowMgr.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace H = Game::Hanachirashi;
namespace ID = Game::Hanachirashi::StateID;

constexpr const char* kMotions =
    "11\n"
    "deadf hd.bck -1\n"
    "deadg hg.bck -1\n"
    "flyflick hf.bck 5 2 -1\n"
    "groundflick hk.bck 5 2 -1\n"
    "ground hr.bck 0 0 9 1 -1\n"
    "wait hw.bck 0 0 9 1 -1\n"
    "land hl.bck -1\n"
    "takeoff ht.bck 5 2 -1\n"
    "fall hx.bck 0 0 9 1 -1\n"
    "attack ha.bck 10 2 -1\n"
    "laugh hh.bck -1\n";

const std::vector<std::string> kJoints = {"root", "hana3", "mune", "head"};
constexpr const char* kTexPath = "/enemy/data/Hanachirashi/hanachirashi_model.btk";
constexpr const char* kTevPath = "/enemy/data/Hanachirashi/hanachirashi_model.brk";
constexpr float kFloor = 20.0f;

std::uint32_t bits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class HanachirashiTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    load({{kTexPath, test_support::sample_animation("btp1", 30)},
          {kTevPath, test_support::sample_animation("brk1", 30)}});
  }
  void load(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
    insertModels({{"Hanachirashi", kJoints}}, {{"Hanachirashi", "mat1"}}, std::move(files));
    mgr_ = static_cast<H::Mgr*>(make(H::kType, 3));
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  H::Obj* hana(const Vector3f& at = Vector3f(0.0f, kFloor + 90.0f, 0.0f), float faceDir = 0.0f) {
    return static_cast<H::Obj*>(bearAt(H::kType, at, faceDir));
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  int stepUntil(H::Obj* h, int id, int n = 600) {
    for (int i = 1; i <= n; ++i) {
      step();
      if (h->getCurrStateID() == id) return i;
    }
    return -1;
  }
  Game::Tuff* groundTuff(const Vector3f& at, int colour = 1) {
    Game::Tuff* t = tuff(at, colour);
    t->mBounceTriangle = &map_->mFloorTriangle;
    return t;
  }
  void stick(H::Obj* h, int count, int colour = 1) {
    for (int i = 0; i < count; ++i) ASSERT_TRUE(tuff(Vector3f(0.0f, 200.0f, 0.0f), colour)->startStick(h, nullptr));
  }
  // A cone along +z from (0, 100, 0) at full reach (fp22 150, fp23 15).
  void aimAlongZ(H::Obj* h) {
    h->parms()->mGeneral.mAttackHitRange.mValue = 150.0f;
    h->mBlowOrigin = Vector3f(0.0f, 100.0f, 0.0f);
    h->mBlowDirection = Vector3f(0.0f, 0.0f, 1.0f);
    h->mBlowRamp = 1.0f;
  }
  static const Game::TuffBlowInitArg* blowOf(Game::Tuff* t) {
    if (t->getStateID() != Game::TUFF_Blow) return nullptr;
    return &static_cast<Game::TuffBlowState*>(t->mCurrentState)->mArg;
  }

  MotionSet motions_{kMotions, {50, 70, 15, 15, 10, 10, 10, 15, 10, 40, 20}};
  H::Mgr* mgr_ = nullptr;
};

TEST_F(HanachirashiTest, StuckCreaturesMakeItFallFlickOrWaitByCountColourAndTime) {
  const struct {
    int stuck;
    int colour;
    float timer;
    float life;
    int expected;
  } cases[] = {
      {10, 1, 0.0f, 100.0f, ID::kFall},     // ip01 reached: at once
      {9, 1, 0.0f, 100.0f, -1},             // fewer: nothing yet
      {9, 1, 3.1f, 100.0f, ID::kFlyFlick},  // fewer, past fp04
      {10, 1, 3.1f, 100.0f, ID::kFall},     // many and long: fall
      {1, 3, 0.0f, 100.0f, ID::kFall},      // one black tufflet
      {1, 1, 0.0f, 0.0f, ID::kDead},        // no life left
      {9, 1, 3.0f, 100.0f, -1},             // fewer, at fp04 itself: not yet
      {1, 3, 0.0f, 0.0f, ID::kDead},        // no life left outweighs a black one
      {1, 0, 0.0f, 100.0f, -1},             // one blue, yellow or white: nothing yet
      {1, 2, 0.0f, 100.0f, -1},
      {1, 4, 0.0f, 100.0f, -1},
  };
  for (const auto& c : cases) {
    H::Obj* h = hana();
    ASSERT_NE(h, nullptr);
    stick(h, c.stuck, c.colour);
    h->mStuckTimer = c.timer;
    h->mLife = c.life;
    EXPECT_EQ(h->getStickReactionState(), c.expected) << c.stuck << " colour " << c.colour << " after " << c.timer;
    for (int i = 0; i < Game::tuffMgr->mMax; ++i) {
      Game::Tuff& t = Game::tuffMgr->mArray[i];
      if (!Game::tuffMgr->isLive(i) || t.mStickTarget != h) continue;
      t.endStick();
      t.kill(nullptr);
    }
    h->kill(nullptr);
  }
}

TEST_F(HanachirashiTest, ThroughWaitFewStuckTufflletsFlickOnlyAfterTheirTimeAndABlackOneFallsAtOnce) {
  H::Obj* h = hana();
  step();
  stick(h, 2);
  EXPECT_EQ(stepUntil(h, ID::kFlyFlick, 89), -1) << "not before fp04 (3 s = 90 ticks)";
  EXPECT_GT(stepUntil(h, ID::kFlyFlick, 5), 0);

  H::Obj* other = hana(Vector3f(500.0f, kFloor + 90.0f, 0.0f));
  step();
  // A tufflet seen ahead and a black one stuck in the same frame: the
  // chase is entered and fall wins.
  groundTuff(Vector3f(500.0f, kFloor, 100.0f));
  stick(other, 1, 3);
  step();
  EXPECT_EQ(other->getCurrStateID(), ID::kFall);
}

TEST_F(HanachirashiTest, TheSightSkipsTufflletsInTheAirAndWidensToAFullCircleWhileStuck) {
  H::Obj* h = hana();
  h->parms()->mGeneral.mSightDistance.mValue = 200.0f;
  h->parms()->mGeneral.mAttackRange.mValue = 60.0f;
  h->parms()->mGeneral.mAttackAngle.mValue = 25.0f;
  // In the attack circle ahead, but not standing on anything.
  Game::Tuff* air = tuff(Vector3f(0.0f, kFloor + 40.0f, 60.0f));
  EXPECT_EQ(h->findTuffInSight(), nullptr);
  EXPECT_EQ(h->findTuffInFront(), air);
  air->kill(nullptr);
  // Behind it on the floor: seen only once something hangs on.
  Game::Tuff* behind = groundTuff(Vector3f(0.0f, kFloor, -100.0f));
  EXPECT_EQ(h->findTuffInSight(), nullptr);
  stick(h, 1);
  EXPECT_EQ(h->findTuffInSight(), behind);
  h->mTargetCreature = behind;
  EXPECT_FALSE(h->isTargetLost()) << "the lost test judges the angle as 180";
}

TEST_F(HanachirashiTest, ATargetBeyondBothRangesIsLostUnlessItIsFarAboveOrBelowThenOnlyByAngle) {
  H::Obj* h = hana(Vector3f(0.0f, kFloor + 90.0f, 0.0f));
  // Beyond fp11 (70) and fp12 (200), straight ahead: lost by distance
  // within 12800 up or down, kept beyond it.
  const struct {
    float dy;
    float z;
    bool lost;
  } cases[] = {{100.0f, 500.0f, true},    {12700.0f, 500.0f, true},   {12900.0f, 500.0f, false},
               {-12900.0f, 500.0f, false}, {12900.0f, -500.0f, true},
               {100.0f, 199.0f, false},    {100.0f, 201.0f, true}};  // either side of fp12
  for (const auto& c : cases) {
    Game::Tuff* t = tuff(Vector3f(0.0f, kFloor + 90.0f + c.dy, c.z));
    h->mTargetCreature = t;
    EXPECT_EQ(h->isTargetLost(), c.lost) << c.dy << " " << c.z;
    t->kill(nullptr);
  }
}

TEST_F(HanachirashiTest, TheBlowPushesByTheDistanceFromItsAxisInsideItsConeOnly) {
  H::Obj* h = hana(Vector3f(0.0f, 100.0f, -300.0f));
  aimAlongZ(h);
  const float rim = 100.0f * H::Obj::blowSpread(15.0f);  // the cone's radius at depth 100
  const struct {
    const char* what;
    Vector3f at;
    bool blown;
    float vx, vy, vz;
  } cases[] = {
      {"on the axis", Vector3f(0.0f, 100.0f, 50.0f), true, 0.0f, 50.0f, 0.0f},
      // k = 0.5: a push of 3 x the offset, 30 upward.
      {"half way out", Vector3f(0.5f * rim, 100.0f, 100.0f), true, 1.5f * rim, 30.0f, 0.0f},
      // Above the axis: the up offset becomes a forward push.
      {"half way up", Vector3f(0.0f, 100.0f + 0.5f * rim, 100.0f), true, 0.0f, 30.0f, 1.5f * rim},
      // Below it: a backward push.
      {"half way down", Vector3f(0.0f, 100.0f - 0.5f * rim, 100.0f), true, 0.0f, 30.0f, -1.5f * rim},
      // k = 0.99: near the rim's 10 upward and the full offset.
      {"at the rim", Vector3f(-0.99f * rim, 100.0f, 100.0f), true, -0.99f * rim * 1.04f, 10.4f, 0.0f},
      {"behind the origin", Vector3f(0.0f, 100.0f, -10.0f), false, 0, 0, 0},
      {"just inside the reach", Vector3f(0.0f, 100.0f, 149.0f), true, 0.0f, 50.0f, 0.0f},
      {"beyond the reach", Vector3f(0.0f, 100.0f, 151.0f), false, 0, 0, 0},
      {"outside the cone", Vector3f(1.01f * rim, 100.0f, 100.0f), false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Game::Tuff* t = tuff(c.at);
    t->updateCell();
    EXPECT_EQ(h->blowWind(), c.blown) << c.what;
    const Game::TuffBlowInitArg* blow = blowOf(t);
    ASSERT_EQ(blow != nullptr, c.blown) << c.what;
    if (blow != nullptr) {
      EXPECT_NEAR(blow->mVelocityX, c.vx, 1e-3f) << c.what;
      EXPECT_NEAR(blow->mVerticalSpeed, c.vy, 1e-3f) << c.what;
      EXPECT_NEAR(blow->mVelocityZ, c.vz, 1e-3f) << c.what;
    }
    t->kill(nullptr);
  }
  // A captain is pushed by its offset times 1 on the axis to 0.2 at the rim
  // (0.8 a quarter of the way, 0.4 three quarters), never lifted; the
  // answer stays the tufflets'.
  const struct {
    const char* what;
    Vector3f at;
    float vx, vz;
  } captains[] = {
      {"a captain a quarter of the way out", Vector3f(0.25f * rim, 100.0f, 100.0f), 0.2f * rim, 0.0f},
      {"a captain three quarters of the way up", Vector3f(0.0f, 100.0f + 0.75f * rim, 100.0f), 0.0f, 0.3f * rim},
  };
  int index = 0;
  for (const auto& c : captains) {
    Game::Navi* navi = captain(index++, c.at);
    navi->init(nullptr);
    navi->setPosition(c.at, false);
    EXPECT_FALSE(h->blowWind()) << c.what;
    ASSERT_EQ(navi->getStateID(), Game::NSID_Flick) << c.what;
    const Vector3f v = static_cast<Game::NaviFlickState*>(navi->mCurrentState)->mVelocity;
    EXPECT_NEAR(v.x, c.vx, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(v.y, 0.0f) << c.what;
    EXPECT_NEAR(v.z, c.vz, 1e-3f) << c.what;
  }
}

TEST_F(HanachirashiTest, ABlackTufflletRefusesTheBlowAndTheReachGrowsOverAThirdOfASecond) {
  H::Obj* h = hana(Vector3f(0.0f, 100.0f, -300.0f));
  aimAlongZ(h);
  Game::Tuff* black = tuff(Vector3f(0.0f, 100.0f, 50.0f), 3);
  EXPECT_FALSE(h->blowWind()) << "a black tufflet loses its flower and answers false";
  EXPECT_EQ(blowOf(black), nullptr);
  black->kill(nullptr);
  // From nothing: 3 x (1/30) x 150 = 15 in the first frame, 30 in the
  // second, the full 150 from the tenth.
  h->mBlowRamp = 0.0f;
  Game::Tuff* t = tuff(Vector3f(0.0f, 100.0f, 20.0f));
  EXPECT_FALSE(h->blowWind());
  EXPECT_NEAR(h->mBlowRamp, 0.1f, 1e-6f);
  EXPECT_TRUE(h->blowWind());
  ASSERT_NE(blowOf(t), nullptr);
  for (int i = 0; i < 20; ++i) h->blowWind();
  EXPECT_FLOAT_EQ(h->mBlowRamp, 1.0f);
}

TEST_F(HanachirashiTest, TheConeTangentComesFromThePortableLibrary) {
  // tan(15 degrees) in single precision, the same on every machine.
  EXPECT_EQ(bits(H::Obj::blowSpread(15.0f)), 0x3E8930A3u) << H::Obj::blowSpread(15.0f);
}

TEST_F(HanachirashiTest, TheBlowMeetsTheFloorAlongItsReachOrShowsAtItsOriginWhenTooShort) {
  H::Obj* h = hana();
  h->mBlowOrigin = Vector3f(0.0f, 120.0f, 0.0f);
  Vector3f d(0.0f, -0.85f, 1.0f);
  normalise(d);
  h->mBlowDirection = d;
  Game::EnemyParmsBase::Parms& g = h->parms()->mGeneral;
  // 70 (the default) is within the first sample's 100: the origin.
  EXPECT_EQ(h->findBlowHitPoint(), h->mBlowOrigin);
  // The line reaches the floor (100 below) after 100 / 0.648 = 154.3: the
  // last sample above it, at 150 (t = 100/400 + 2 x 25/400), on the floor.
  g.mAttackHitRange.mValue = 400.0f;
  const Vector3f hit = h->findBlowHitPoint();
  EXPECT_FLOAT_EQ(hit.y, kFloor);
  EXPECT_NEAR(hit.z, d.z * 150.0f, 1e-3f);
  // A reach of 0 or less samples nothing and never loops.
  g.mAttackHitRange.mValue = 0.0f;
  EXPECT_EQ(h->findBlowHitPoint(), h->mBlowOrigin);
  g.mAttackHitRange.mValue = -5.0f;
  EXPECT_EQ(h->findBlowHitPoint(), h->mBlowOrigin);
}

TEST_F(HanachirashiTest, AReadBlowReachNotAboveZeroIsRefusedWithOneLine) {
  for (const char* value : {"0.0", "-20.0"}) {
    H::Parms parms;
    const std::string text = std::string("_eof\nfp22 4 ") + value + "\nfp23 4 20.0\n_eof\nfp01 4 80.0\n_eof\n";
    testing::internal::CaptureStdout();
    parms.readText(text.data(), static_cast<int>(text.size()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(parms.mGeneral.mAttackHitRange(), 70.0f) << value;
    EXPECT_FLOAT_EQ(parms.mGeneral.mAttackHitAngle(), 20.0f) << "the rest is read";
    EXPECT_FLOAT_EQ(parms.mProperParms.mFlightHeight(), 80.0f);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    EXPECT_NE(out.find("blow reach"), std::string::npos) << out;
  }
  H::Parms fine;
  const std::string text = "_eof\nfp22 4 120.0\n_eof\n_eof\n";
  testing::internal::CaptureStdout();
  fine.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FLOAT_EQ(fine.mGeneral.mAttackHitRange(), 120.0f);
}

TEST_F(HanachirashiTest, AnAcceptedBlowIsFollowedByALaughAndARefusedOneByWait) {
  for (int colour : {1, 3}) {
    H::Obj* h = hana(Vector3f(colour * 1000.0f, kFloor + 90.0f, 0.0f));
    h->parms()->mGeneral.mAttackHitRange.mValue = 300.0f;
    h->parms()->mGeneral.mAttackHitAngle.mValue = 40.0f;
    step();
    // Ahead of it within the attack circle (fp20 70, radius fp21 15).
    Game::Tuff* t = groundTuff(Vector3f(colour * 1000.0f, kFloor, 70.0f), colour);
    t->updateCell();
    ASSERT_GT(stepUntil(h, ID::kAttack, 120), 0) << colour;
    const int next = stepUntil(h, colour == 3 ? ID::kWait : ID::kLaugh, 60);
    EXPECT_GT(next, 0) << colour;
    t->kill(nullptr);
    h->kill(nullptr);
  }
}

TEST_F(HanachirashiTest, TheDeadStaysAloftAndItsShadowShrinksLateInTheMotionToOne) {
  const struct {
    bool flying;
    int motion;
    int lastFrame;
  } cases[] = {{true, H::Motion::kDeadFlying, 45}, {false, H::Motion::kDeadGround, 60}};
  for (const auto& c : cases) {
    H::Obj* h = hana();
    step();
    if (!c.flying) h->mFlagsA &= ~Game::EnemyFlagA::kFlying;
    h->mLife = 0.0f;
    h->mFsm->transit(h, ID::kDead, nullptr);
    EXPECT_TRUE(h->isFlying()) << c.motion;
    EXPECT_EQ(h->getCurrAnimIndex(), c.motion);
    for (;;) {
      step();
      const float frame = h->getMotionFrameInt();
      if (frame > static_cast<float>(c.lastFrame)) break;
      ASSERT_EQ(h->getCurrStateID(), ID::kDead);
      EXPECT_FLOAT_EQ(h->mShadowSize, 20.0f) << "frame " << frame;
    }
    // The state's step ran before this frame's animation: it saw the
    // last frame, and the next one shrinks.
    EXPECT_FLOAT_EQ(h->mShadowSize, 20.0f) << c.motion;
    step();
    EXPECT_FLOAT_EQ(h->mShadowSize, 19.0f) << c.motion;
    // Past the frame it shrinks by one a frame, never below 1.
    h->mShadowSize = 1.5f;
    step();
    EXPECT_FLOAT_EQ(h->mShadowSize, 1.0f);
    step();
    EXPECT_FLOAT_EQ(h->mShadowSize, 1.0f);
  }
}

TEST_F(HanachirashiTest, AMissingAnimationFileIsTheManagersFatalReport) {
  const struct {
    const char* missing;
    const char* where;
  } cases[] = {
      {kTexPath, "plugProjectEskelinU/HanachirashiMgr:88 T2Assert"},
      {kTevPath, "plugProjectEskelinU/HanachirashiMgr:96 T2Assert"},
  };
  for (const auto& c : cases) {
    dropEnemies();
    panics_.messages().clear();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    if (std::string(c.missing) != kTexPath) files.emplace_back(kTexPath, test_support::sample_animation("btp1", 30));
    if (std::string(c.missing) != kTevPath) files.emplace_back(kTevPath, test_support::sample_animation("brk1", 30));
    load(files);
    EXPECT_EQ(panics_.onlyWhere(), c.where);
  }
}

}  // namespace
