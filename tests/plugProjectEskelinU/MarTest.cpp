// The Mar as the game runs it: a manager made by the factory on the flat
// floor (20), with tufflets and captains in its blow and test motions
// (wait, ground and fall loop; the attack of 40 frames blows from key 2 at
// frame 10; the dead motions last 80).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Game/EnemyMgr.h"
#include "Game/Interaction.h"
#include "Game/Mar.h"
#include "Game/Navi.h"
#include "Game/NaviStateDamage.h"
#include "Game/TuffState.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysCommonU/SysMath.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace M = Game::Mar;
namespace ID = Game::Mar::StateID;

constexpr const char* kMotions =
    "10\n"
    "deadf md.bck -1\n"
    "deadg mg.bck -1\n"
    "flyflick mf.bck 5 2 -1\n"
    "groundflick mk.bck 5 2 -1\n"
    "ground mr.bck 0 0 9 1 -1\n"
    "wait mw.bck 0 0 9 1 -1\n"
    "land ml.bck -1\n"
    "takeoff mt.bck 5 2 -1\n"
    "fall mx.bck 0 0 9 1 -1\n"
    "attack ma.bck 10 2 -1\n";

const std::vector<std::string> kJoints = {"root", "hana3", "mune", "head"};
constexpr const char* kTexPath = "/enemy/data/Mar/fuusen_model.btk";
constexpr const char* kTevPath = "/enemy/data/Mar/fuusen_model.brk";
constexpr float kFloor = 20.0f;

std::uint32_t bits(float f) {
  std::uint32_t u = 0;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

class MarTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    load({{kTexPath, test_support::sample_animation("btp1", 30)},
          {kTevPath, test_support::sample_animation("brk1", 30)}});
  }
  void load(std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files) {
    insertModels({{"Mar", kJoints}}, {{"Mar", "mat1"}}, std::move(files));
    mgr_ = static_cast<M::Mgr*>(make(M::kType, 3));
    ASSERT_NE(mgr_, nullptr);
    animate(mgr_, motions_);
  }
  M::Obj* mar(const Vector3f& at = Vector3f(0.0f, kFloor + 90.0f, 0.0f)) {
    return static_cast<M::Obj*>(bearAt(M::kType, at));
  }
  void step() {
    for (int i = 0; i < mgr_->getMaxObjects(); ++i) mgr_->getEnemy(i)->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
  }
  // A cone along +z from (0, 100, 0) at full reach (fp22 150, fp23 15).
  void aimAlongZ(M::Obj* m) {
    m->parms()->mGeneral.mAttackHitRange.mValue = 150.0f;
    m->mBlowOrigin = Vector3f(0.0f, 100.0f, 0.0f);
    m->mBlowDirection = Vector3f(0.0f, 0.0f, 1.0f);
    m->mBlowRamp = 1.0f;
  }
  static const Game::TuffBlowInitArg* blowOf(Game::Tuff* t) {
    if (t->getStateID() != Game::TUFF_Blow) return nullptr;
    return &static_cast<Game::TuffBlowState*>(t->mCurrentState)->mArg;
  }

  MotionSet motions_{kMotions, {80, 80, 15, 15, 10, 10, 10, 15, 10, 40}};
  M::Mgr* mgr_ = nullptr;
};

TEST_F(MarTest, ItsManagerIsItsOwnWithTwelveStatesAndNoLaugh) {
  EXPECT_STREQ(mgr_->getName(), "フウセンドックリマネージャ");
  EXPECT_EQ(mgr_->getEnemyTypeID(), 29);
  M::Obj* m = mar();
  EXPECT_EQ(m->mFsm->stateOfId(ID::kGroundFlick)->mName, std::string("groundflick"));
  EXPECT_EQ(m->mFsm->stateOfId(12), nullptr);
  EXPECT_FLOAT_EQ(m->mShadowOffset, -10.0f);
  EXPECT_FLOAT_EQ(m->mShadowSize, 40.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(MarTest, ATufflletIsThrownUpTenTimesHarderOnTheAxisThanAtTheRimAndABlackOneStays) {
  M::Obj* m = mar(Vector3f(0.0f, 100.0f, -300.0f));
  aimAlongZ(m);
  const float rim = 100.0f * M::Obj::blowSpread(15.0f);  // the cone's radius at depth 100
  const struct {
    const char* what;
    Vector3f at;
    int colour;
    bool blown;
    float vx, vy, vz;
    Vector3f direction = Vector3f(0.0f, 0.0f, 1.0f);
  } cases[] = {
      {"on the axis", Vector3f(0.0f, 100.0f, 50.0f), 1, true, 0.0f, 500.0f, 0.0f},
      // k = 0.5: 8.25 x the offset, 275 upward.
      {"half way out", Vector3f(0.5f * rim, 100.0f, 100.0f), 1, true, 8.25f * 0.5f * rim, 275.0f, 0.0f},
      // k = 0.99: near the rim's 50 upward and 1.5 x the offset.
      {"at the rim", Vector3f(-0.99f * rim, 100.0f, 100.0f), 1, true, -0.99f * rim * 1.635f, 54.5f, 0.0f},
      {"black, on the axis", Vector3f(0.0f, 100.0f, 50.0f), 3, false, 0, 0, 0},
      {"outside the cone", Vector3f(1.01f * rim, 100.0f, 100.0f), 1, false, 0, 0, 0},
      // Above the axis the push goes along it: 8.25 x the offset.
      {"half way up", Vector3f(0.0f, 100.0f + 0.5f * rim, 100.0f), 1, true, 0.0f, 275.0f, 8.25f * 0.5f * rim},
      {"just within reach", Vector3f(0.0f, 100.0f, 149.0f), 1, true, 0.0f, 500.0f, 0.0f},
      {"just past reach", Vector3f(0.0f, 100.0f, 151.0f), 1, false, 0, 0, 0},
      {"behind the mouth", Vector3f(0.0f, 100.0f, -50.0f), 1, false, 0, 0, 0},
      // Tilted down, 100 along it and half way out: as level.
      {"half way out, tilted down", Vector3f(0.5f * rim, 40.0f, 80.0f), 1, true, 8.25f * 0.5f * rim, 275.0f, 0.0f,
       Vector3f(0.0f, -0.6f, 0.8f)},
  };
  for (const auto& c : cases) {
    Game::Tuff* t = tuff(c.at, c.colour);
    t->mHappa = 2;
    m->mBlowDirection = c.direction;
    m->blowWind();
    const Game::TuffBlowInitArg* blow = blowOf(t);
    ASSERT_EQ(blow != nullptr, c.blown) << c.what;
    if (blow != nullptr) {
      EXPECT_NEAR(blow->mVelocityX, c.vx, 1e-2f) << c.what;
      EXPECT_NEAR(blow->mVerticalSpeed, c.vy, 1e-2f) << c.what;
      EXPECT_NEAR(blow->mVelocityZ, c.vz, 1e-2f) << c.what;
    } else {
      EXPECT_EQ(t->mHappa, 2) << c.what << ": keeps its flower";
      EXPECT_FLOAT_EQ(t->getPosition().x, c.at.x) << c.what;
    }
    t->kill(nullptr);
  }
}

TEST_F(MarTest, ACaptainIsPushedByTenTimesItsOffsetNearTheAxisAndByItsOffsetAtTheRim) {
  M::Obj* m = mar(Vector3f(0.0f, 100.0f, -300.0f));
  aimAlongZ(m);
  const float rim = 100.0f * M::Obj::blowSpread(15.0f);
  const struct {
    const char* what;
    float x;
    float vx;
    float up = 0.0f;  // above the axis, pushed along it
    float vz = 0.0f;
  } cases[] = {
      {"on the axis", 0.0f, 0.0f},
      {"near the axis", 0.01f * rim, 0.01f * rim * (0.99f * 10.0f + 0.01f)},
      {"at the rim", 0.99f * rim, 0.99f * rim * (0.01f * 10.0f + 0.99f)},
      {"half way up", 0.0f, 0.0f, 0.5f * rim, 0.5f * rim * (0.5f * 10.0f + 0.5f)},
  };
  for (const auto& c : cases) {
    Game::Navi* n = captain(0, Vector3f(c.x, 100.0f + c.up, 100.0f));
    n->init(nullptr);
    n->setPosition(Vector3f(c.x, 100.0f + c.up, 100.0f), false);
    m->blowWind();
    ASSERT_EQ(n->getStateID(), Game::NSID_Flick) << c.what;
    const Vector3f v = static_cast<Game::NaviFlickState*>(n->mCurrentState)->mVelocity;
    EXPECT_NEAR(v.x, c.vx, 1e-3f) << c.what;
    EXPECT_FLOAT_EQ(v.y, 0.0f) << c.what;
    EXPECT_NEAR(v.z, c.vz, 1e-3f) << c.what;
    n->kill(nullptr);
  }
}

TEST_F(MarTest, TheBlowTakesItsTangentFromThePortableLibraryAndAReachNotAboveZeroIsRefused) {
  EXPECT_EQ(bits(M::Obj::blowSpread(15.0f)), 0x3E8930A3u) << M::Obj::blowSpread(15.0f);
  for (const char* value : {"0.0", "-20.0"}) {
    M::Parms parms;
    const std::string text = std::string("_eof\nfp22 4 ") + value + "\n_eof\nfp01 4 80.0\n_eof\n";
    testing::internal::CaptureStdout();
    parms.readText(text.data(), static_cast<int>(text.size()));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(parms.mGeneral.mAttackHitRange(), 70.0f) << value;
    EXPECT_FLOAT_EQ(parms.mProperParms.mFlightHeight(), 80.0f);
    EXPECT_NE(out.find("blow reach"), std::string::npos) << out;
  }
  // Just above 0 it is taken, and nothing is said.
  M::Parms kept;
  const std::string text = "_eof\nfp22 4 0.5\n_eof\nfp01 4 80.0\n_eof\n";
  testing::internal::CaptureStdout();
  kept.readText(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FLOAT_EQ(kept.mGeneral.mAttackHitRange(), 0.5f);
}

TEST_F(MarTest, TheBlowEndsInWaitAndTheDyingShadowShrinksFrom40To1In26FramesPastFrame45) {
  M::Obj* m = mar();
  step();
  m->mFsm->transit(m, ID::kAttack, nullptr);
  for (int i = 0; i < 60 && m->getCurrStateID() == ID::kAttack; ++i) step();
  EXPECT_EQ(m->getCurrStateID(), ID::kWait);
  for (bool flying : {true, false}) {
    M::Obj* d = mar(Vector3f(flying ? 500.0f : -500.0f, kFloor + 90.0f, 0.0f));
    step();
    if (!flying) d->mFlagsA &= ~Game::EnemyFlagA::kFlying;
    d->mLife = 0.0f;
    d->mFsm->transit(d, ID::kDead, nullptr);
    int shrinking = 0;
    float firstFrame = -1.0f;
    // The death motion runs 80 frames.
    for (int i = 0; i < 600 && d->getMotionFrameInt() < 76.0f; ++i) {
      const float before = d->mShadowSize;
      step();
      if (d->mShadowSize < before) {
        if (firstFrame < 0.0f) firstFrame = d->getMotionFrameInt();
        ++shrinking;
      }
    }
    EXPECT_GT(firstFrame, 45.0f) << flying;
    EXPECT_LE(firstFrame, 47.0f) << flying;
    EXPECT_EQ(shrinking, 26) << flying;
    EXPECT_FLOAT_EQ(d->mShadowSize, 1.0f) << flying;
  }
}

TEST_F(MarTest, AMissingAnimationFileIsTheManagersFatalReport) {
  const struct {
    const char* missing;
    const char* where;
  } cases[] = {
      {kTexPath, "plugProjectEskelinU/MarMgr:88 T2Assert"},
      {kTevPath, "plugProjectEskelinU/MarMgr:96 T2Assert"},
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
