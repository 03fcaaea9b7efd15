// The FireVodizo as the game runs it: lit at birth, put out by water with
// steam and lit again on its first living frame out of it, put out by
// death with a smoke, setting on fire only the tuffs and captains that
// touch it while it burns, its fire animations running down after the
// fire went out, and its manager's fire animation files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/FireVodizo.h"
#include "Game/Interaction.h"
#include "Game/NaviState.h"
#include "Game/SeaMgr.h"
#include "Game/TuffState.h"
#include "TSM/EnemyBase.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "support/q3d_anim_writer.h"
#include "sysVTU/LoadResource.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace FV = Game::FireVodizo;

const std::vector<std::string> kJoints = {"root", "ago", "head", "kamu1", "kamu2", "kamu3",
                                          "kamu4", "kamu5", "asiL", "asiR", "body"};
constexpr const char* kMaterial = "body_mat";
// The fire animations' length in frames.
constexpr int kFireFrames = 90;

constexpr std::uint16_t kBody = 486;
constexpr std::uint16_t kDeadSmoke = 577;
constexpr std::uint16_t kFlick = 578;
constexpr std::uint16_t kSteam = 646;

constexpr const char* kMotionList =
    "9\n"
    "bite bite.bck 10 2 15 3 -1\n"
    "dead dead.bck 10 2 -1\n"
    "flick flick.bck 8 2 -1\n"
    "walk walk.bck 0 0 19 1 -1\n"
    "sleep sleep.bck 72 0 80 3 90 4 96 1 -1\n"
    "carcass carcass.bck -1\n"
    "settle settle.bck -1\n"
    "turn turn.bck 0 0 11 1 -1\n"
    "empty empty.bck 5 2 10 3 -1\n";

std::vector<std::uint8_t> texAnimation() {
  return test_support::sample_material_animation("btp1", kFireFrames, kMaterial);
}
std::vector<std::uint8_t> colourAnimation() {
  return test_support::sample_material_animation("brk1", kFireFrames, kMaterial);
}
// The file whose first block's size in its header runs past its end.
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> file) {
  const std::uint32_t past = static_cast<std::uint32_t>(file.size()) + 64u;
  for (int i = 0; i < 4; ++i) file[36 + i] = static_cast<std::uint8_t>(past >> (24 - 8 * i));
  return file;
}

// An enemy that counts the fire it is sent.
struct Witness : Probe::Obj {
  bool stimulate(Game::Interaction& interaction) override {
    if (dynamic_cast<Game::InteractFire*>(&interaction) != nullptr) ++mFires;
    return false;
  }
  int mFires = 0;
};

class FireVodizoTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    if (LoadResource::gLoadResourceMgr == nullptr) new LoadResource::Mgr();
    // The particles are read at once; the disc then holds the model.
    startEffects({kBody, 487, 488, 489, kDeadSmoke, kFlick, kSteam, 140});
    pond_ = new Game::AABBWaterBox();
    pond_->create(Vector3f(200.0f, 0.0f, -200.0f), Vector3f(600.0f, 100.0f, 200.0f));
    pond_->update();
    map_->mSeaMgr->addWaterBox(pond_);
    panics_.messages().clear();
  }
  void TearDown() override {
    // The enemies go before the pond they may stand in.
    if (Game::generalEnemyMgr != nullptr) Game::generalEnemyMgr->killAllEnemies();
    map_->mSeaMgr->removeWaterBox(pond_);
    delete pond_;
    FamilyTest::TearDown();
  }
  void insertDisc(std::vector<std::uint8_t> tex, std::vector<std::uint8_t> colour) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> extra;
    if (!tex.empty()) extra.emplace_back(FV::kTexAnimationPath, std::move(tex));
    if (!colour.empty()) extra.emplace_back(FV::kColourAnimationPath, std::move(colour));
    insertModels({{"FireVodizo", kJoints}}, {{"FireVodizo", kMaterial}}, std::move(extra));
  }
  FV::Mgr* makeMgr(int count = 8) {
    insertDisc(texAnimation(), colourAnimation());
    auto* mgr = static_cast<FV::Mgr*>(make(FV::kType, count));
    if (mgr != nullptr) animate(mgr, motions_);
    return mgr;
  }
  FV::Obj* fire(const Vector3f& at) { return static_cast<FV::Obj*>(bearAt(FV::kType, at)); }
  static int sounds(FV::Obj* v, std::uint32_t id) {
    TSM::EnemyBase* s = v->getJAIObject();
    return s != nullptr ? s->countOf(id) : -1;
  }
  // Ticks until the enemy's water box is `inWater` (at most 10 ticks).
  void tickUntilWater(FV::Obj* v, bool inWater) {
    for (int i = 0; i < 10 && (v->mWaterBox != nullptr) != inWater; ++i) tick();
  }

  MotionSet motions_{kMotionList, {30, 20, 20, 20, 100, 10, 10, 12, 20}};
  Game::AABBWaterBox* pond_ = nullptr;
};

const Vector3f kDry(0.0f, 0.0f, 0.0f);
const Vector3f kWet(400.0f, 0.0f, 0.0f);

TEST_F(FireVodizoTest, WaterPutsTheFireOutAndLeavingItAliveLightsItAgainAndDeathPutsItOut) {
  ASSERT_NE(makeMgr(), nullptr) << panics_.only();
  enum Step { kIntoWater, kOutOfWater, kKill };
  const struct {
    const char* what;
    std::vector<Step> before;  // not measured
    Step step;
    bool burning;
    int steam, smoke, putOutSound;
  } cases[] = {
      {"walks into the water", {}, kIntoWater, false, 1, 0, 1},
      {"first frame alive out of the water", {kIntoWater}, kOutOfWater, true, 0, 0, 0},
      {"killed burning", {}, kKill, false, 0, 1, 1},
      {"killed in the water, the fire out", {kIntoWater}, kKill, false, 0, 0, 0},
      {"dead, out of the water", {kIntoWater, kKill}, kOutOfWater, false, 0, 0, 0},
  };
  float x = -600.0f;
  for (const auto& c : cases) {
    FV::Obj* v = fire(Vector3f(x, 0.0f, 0.0f));
    ASSERT_NE(v, nullptr) << c.what;
    ASSERT_TRUE(v->mBurning) << c.what << ": lit at birth";
    const Vector3f home(x, 0.0f, 0.0f);
    x += 60.0f;
    auto run = [&](Step s) {
      switch (s) {
        case kIntoWater:
          v->setPosition(kWet, false);
          tickUntilWater(v, true);
          // The fire goes out on the next update.
          tick();
          break;
        case kOutOfWater:
          v->mFireAnimSpeed = 12.0f;
          v->setPosition(home, false);
          if (v->isAlive()) {
            tickUntilWater(v, false);
            // Still out on the frame the water was left: the update ran first.
            EXPECT_FALSE(v->mBurning) << c.what;
            tick();
          } else {
            // No longer updated; its fire would light only were it alive.
            v->mWaterBox = nullptr;
            v->updateFire();
          }
          break;
        case kKill:
          v->kill(nullptr);
          break;
      }
    };
    for (Step s : c.before) run(s);
    const int steam = emitters(kSteam);
    const int smoke = emitters(kDeadSmoke);
    const int putOut = sounds(v, FV::kPutOutSe);
    const int body = emitters(kBody);
    run(c.step);
    EXPECT_EQ(v->mBurning, c.burning) << c.what;
    EXPECT_EQ(emitters(kSteam) - steam, c.steam) << c.what;
    EXPECT_EQ(emitters(kDeadSmoke) - smoke, c.smoke) << c.what;
    EXPECT_EQ(sounds(v, FV::kPutOutSe) - putOut, c.putOutSound) << c.what;
    if (c.burning) {
      EXPECT_EQ(emitters(kBody), body + 1) << c.what << ": the body's fire again";
      EXPECT_EQ(v->mFireAnimSpeed, FV::kFireSpeed) << c.what;
      const int burn = sounds(v, FV::kBurnSe);
      tick();
      EXPECT_EQ(sounds(v, FV::kBurnSe), burn + 1) << c.what << ": it crackles every frame it burns";
    } else {
      EXPECT_EQ(v->mBody.mItems[0].mEmitter, nullptr) << c.what << ": the body's fire faded";
      const int burn = sounds(v, FV::kBurnSe);
      if (v->isAlive()) tick();
      EXPECT_EQ(sounds(v, FV::kBurnSe), burn) << c.what;
    }
  }
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(FireVodizoTest, OnlyTuffsAndCaptainsTouchingItWhileItBurnsCatchFireAndOnlyThenDoesItsShakeOffBurst) {
  FV::Mgr* mgr = makeMgr();
  ASSERT_NE(mgr, nullptr) << panics_.only();
  FV::Obj* v = fire(kDry);
  ASSERT_NE(v, nullptr);
  mgr->mParms->mGeneral.mAttackDamage.mValue = 7.0f;  // fp24, the fire's damage
  Game::gameSystem->setFlag(Game::GameSystem::kPlayActive);
  enum Toucher { kTuff, kCaptain, kEnemy };
  const struct {
    const char* what;
    bool burning;
    Toucher toucher;
    bool caughtFire;
  } cases[] = {
      {"a tuff, burning", true, kTuff, true},     {"a captain, burning", true, kCaptain, true},
      {"an enemy, burning", true, kEnemy, false}, {"a tuff, out", false, kTuff, false},
      {"a captain, out", false, kCaptain, false},
  };
  for (const auto& c : cases) {
    v->mBurning = c.burning;
    Game::CollEvent touch;
    switch (c.toucher) {
      case kTuff: {
        Game::Tuff* t = tuff(Vector3f(10.0f, 0.0f, 0.0f), Game::Tuff::kBlue);
        touch.mCollidingCreature = t;
        v->collisionCallback(touch);
        EXPECT_EQ(t->getStateID() == Game::TUFF_Panic, c.caughtFire) << c.what;
        EXPECT_EQ(t->mKillerEnemyType == FV::kType, c.caughtFire) << c.what;
        t->kill(nullptr);
        break;
      }
      case kCaptain: {
        Game::Navi* n = captain(0, Vector3f(-10.0f, 0.0f, 0.0f));
        n->init(nullptr);
        n->setAlive(true);
        n->transit(Game::NSID_Walk, nullptr);
        n->mInvincibleTicks = 0;
        n->mLife = 100.0f;
        touch.mCollidingCreature = n;
        v->collisionCallback(touch);
        EXPECT_FLOAT_EQ(n->mLife, c.caughtFire ? 93.0f : 100.0f) << c.what;
        break;
      }
      case kEnemy: {
        Witness other;
        other.setAlive(true);
        touch.mCollidingCreature = &other;
        v->collisionCallback(touch);
        EXPECT_EQ(other.mFires, 0) << c.what;
        break;
      }
    }
  }
  for (bool burning : {true, false}) {
    v->mBurning = burning;
    const int bursts = emitters(kFlick);
    v->onFlickStart();
    EXPECT_EQ(emitters(kFlick) - bursts, burning ? 1 : 0) << burning;
  }
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(FireVodizoTest, PutOutTheFireAnimationsPlayOnToThirtyFramesBeforeTheirEndThenSlowToAStop) {
  ASSERT_NE(makeMgr(), nullptr) << panics_.only();
  FV::Obj* v = fire(kDry);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->mMatAnimators[0].mAnimation, nullptr);
  ASSERT_NE(v->mMatAnimators[1].mAnimation, nullptr);
  ASSERT_EQ(v->mMatAnimators[0].mFrame, 0.0f);
  v->putOutFire(false);
  // A frame a tick at full speed until frame 59, inside [end - 31, end - 30].
  for (int i = 0; i < 59; ++i) v->changeMaterial();
  EXPECT_FLOAT_EQ(v->mMatAnimators[0].mFrame, 59.0f);
  EXPECT_EQ(v->mFireAnimSpeed, FV::kFireSpeed);
  // 29.5, 29, ... 0.5 frames a second: 59 slower frames, then it stands.
  int slowing = 0;
  float last = v->mMatAnimators[0].mFrame;
  for (int i = 0; i < 80; ++i) {
    v->changeMaterial();
    const float now = v->mMatAnimators[0].mFrame;
    if (now != last) ++slowing;
    last = now;
  }
  EXPECT_EQ(slowing, 59);
  EXPECT_NEAR(last, 59.0f + 29.5f, 1.0e-3f);
  EXPECT_EQ(v->mFireAnimSpeed, 0.0f);
  EXPECT_FLOAT_EQ(v->mMatAnimators[1].mFrame, last) << "the colours step with the pattern";
  // Lit again, both run at full speed.
  v->startBurning();
  v->changeMaterial();
  EXPECT_NEAR(v->mMatAnimators[0].mFrame, last + 1.0f, 1.0e-3f);
  // Put out at a frame: it slows only from inside [end - 31, end - 30].
  const struct {
    float frame;
    bool slows;
  } window[] = {{58.9f, false}, {59.0f, true}, {60.0f, true}, {60.1f, false}};
  for (const auto& w : window) {
    v->startBurning();
    v->mMatAnimators[0].mFrame = w.frame;
    v->putOutFire(false);
    v->changeMaterial();
    EXPECT_EQ(v->mFireAnimSpeed, w.slows ? 29.5f : FV::kFireSpeed) << w.frame;
  }
  EXPECT_EQ(panics_.onlyWhere(), "");
}

TEST_F(FireVodizoTest, AFireAnimationMissingOrRunningPastItsFileStopsTheGame) {
  const struct {
    const char* what;
    std::vector<std::uint8_t> tex;
    std::vector<std::uint8_t> colour;
    const char* where;
  } cases[] = {
      {"no texture pattern", {}, colourAnimation(), "plugProjectEskelinU/FireVodizoMgr:66 T2Assert"},
      {"no colours", texAnimation(), {}, "plugProjectEskelinU/FireVodizoMgr:74 T2Assert"},
      {"a texture pattern past its file", cut(texAnimation()), colourAnimation(), "src\\sysVTU\\sysMaterialAnim:42 T2Assert"},
      {"colours past their file", texAnimation(), cut(colourAnimation()), "src\\sysVTU\\sysMaterialAnim:73 T2Assert"},
  };
  for (const auto& c : cases) {
    insertDisc(c.tex, c.colour);
    panics_.messages().clear();
    auto* mgr = static_cast<FV::Mgr*>(make(FV::kType, 1));
    EXPECT_EQ(panics_.onlyWhere(), c.where) << c.what;
    ASSERT_NE(mgr, nullptr) << c.what;
    animate(mgr, motions_);
    // Stopped there; the frames of what was set up read nothing of the file.
    panics_.messages().clear();
    FV::Obj* v = fire(kDry);
    ASSERT_NE(v, nullptr) << c.what;
    for (int i = 0; i < 3; ++i) tick();
    // Out, the pattern's length decides how it runs down.
    v->putOutFire(false);
    for (int i = 0; i < 3; ++i) v->changeMaterial();
    EXPECT_EQ(panics_.onlyWhere(), "") << c.what;
    dropEnemies();
  }
}

}  // namespace
