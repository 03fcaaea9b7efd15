// The pellet plant as the game runs it: born from the factory on a flat
// floor with its generator's setting, growing on its timers or by its
// farm, carrying and colouring its number pellet, and dying into a falling
// pellet.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/Farm.h"
#include "Game/GenObjects.h"
#include "Game/Pelplant.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectGorvathU/FamilyFixture.h"
#include "sysCommonU/Stream.h"

namespace {

using enemy_test::FamilyTest;
using enemy_test::MotionSet;
namespace PP = Game::Pelplant;
namespace ID = Game::Pelplant::StateID;

const std::vector<std::string> kJoints = {"root", "bodyjnt1", "bodyjnt2", "headjnt"};

// The idles loop over ten frames; the others play ten frames once.
constexpr const char* kMotionList =
    "10\n"
    "damage damage.bck -1\n"
    "dead dead.bck -1\n"
    "grow1 grow1.bck -1\n"
    "grow2 grow2.bck -1\n"
    "small small.bck 0 0 9 1 -1\n"
    "middle middle.bck 0 0 9 1 -1\n"
    "big big.bck 0 0 9 1 -1\n"
    "grow2l grow2l.bck -1\n"
    "unused unused.bck -1\n"
    "deadl deadl.bck -1\n";

class PelplantTest : public FamilyTest {
 protected:
  void SetUp() override {
    FamilyTest::SetUp();
    insertModels({{"Pelplant", kJoints}});
    Game::PelletList::add(0, "number10");
    Game::PelletList::add(0, "number20");
    general()->addEnemyNum(0, 8, nullptr);
    general()->allocateEnemys(0, -1);
    mgr_ = general()->getEnemyMgr(0);
    animate(mgr_, motions_);
  }
  // A plant born with the generator's setting (colour, pellet size,
  // stage).
  PP::Obj* plant(int colour, int size, int stage, float x = 0.0f) {
    setting_[0] = static_cast<std::uint8_t>(colour);
    setting_[1] = static_cast<std::uint8_t>(size);
    setting_[2] = static_cast<std::uint8_t>(stage);
    Game::EnemyBirthArg arg;
    arg.mPosition = Vector3f(x, 50.0f, 0.0f);
    arg.mGeneratorSettings = &generator_;
    Game::EnemyBase* e = general()->birth(0, arg);
    if (e == nullptr) return nullptr;
    e->init(nullptr);
    e->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    return static_cast<PP::Obj*>(e);
  }
  struct Setting : Game::EnemyGeneratorBase {
    explicit Setting(std::uint8_t* bytes) : EnemyGeneratorBase("setting"), mBytes(bytes) {}
    void* getInitialSetting() override { return mBytes; }
    std::uint8_t* mBytes;
  };
  // The scale of a joint's world matrix along a row.
  float rowScale(PP::Obj* p, const char* joint, int row) {
    const float* r = p->mModel->getJoint(joint)->getWorldMatrix()->mMatrix[row];
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
  }

  MotionSet motions_{kMotionList, {10, 10, 10, 10, 10, 10, 10, 10, 5, 10}};
  Game::EnemyMgrBase* mgr_ = nullptr;
  std::uint8_t setting_[3] = {0, 1, 0};
  Setting generator_{setting_};
};

TEST_F(PelplantTest, ASmallPlantGrowsAtTheFirstLoopEndAfterEachTimerOrByItsFarmAndOnlyTheBigOneIsATarget) {
  EXPECT_STREQ(mgr_->getName(), "ペレット草マネージャ");
  PP::Obj* p = plant(1, 5, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->getPosition().y, enemy_test::FlatMap::kFloor) << "put on the ground";
  // Times of their own (both are 120 by default).
  p->plantParms()->mProperParms.mGrowToMiddle.mValue = 20.0f;
  p->plantParms()->mProperParms.mGrowToBig.mValue = 50.0f;
  const float fp01 = p->plantParms()->mProperParms.mGrowToMiddle();
  const float fp02 = p->plantParms()->mProperParms.mGrowToBig();
  struct Step {
    int state;
    bool target, invincible;
  };
  EXPECT_EQ(p->getCurrStateID(), ID::kWaitSmall);
  EXPECT_FALSE(p->isTuffletTarget());
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kInvincible));
  const int middle = tickUntil(p, ID::kGrowMiddle, 5000);
  EXPECT_GT(middle * sys->mDeltaTime, fp01);
  EXPECT_LT(middle * sys->mDeltaTime, fp01 + 0.4f) << "the first loop end after the timer";
  EXPECT_GT(tickUntil(p, ID::kWaitMiddle, 30), 0);
  EXPECT_FALSE(p->isTuffletTarget());
  EXPECT_TRUE(p->isEvent(Game::EnemyFlagA::kInvincible));
  p->addDamage(10.0f, 1.0f);
  EXPECT_FLOAT_EQ(p->mDamageThisFrame, 0.0f) << "a middle plant takes no damage";
  const int big = tickUntil(p, ID::kGrowBig, 5000);
  EXPECT_GT(big * sys->mDeltaTime, fp02);
  EXPECT_LT(big * sys->mDeltaTime, fp02 + 0.4f);
  EXPECT_NE(p->mHeldPellet, nullptr) << "growing to big makes the pellet";
  EXPECT_GT(tickUntil(p, ID::kWaitBig, 30), 0);
  EXPECT_TRUE(p->isTuffletTarget());
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kInvincible));
  EXPECT_FLOAT_EQ(p->mLodSphere.mRadius, 60.0f);

  // On a farm the plant no longer waits for its timers: at the first loop
  // end a positive power grows it and a negative one withers it; a power of
  // 0 leaves it to its timer. The rocks come after the plants' births (a
  // plant born on a withering farm starts small).
  {
    Game::Farm::FarmMgr farms(2);
    farms.createFarm(static_cast<Game::FieldVtxModel*>(nullptr));
    Game::Farm::farmMgr = &farms;
    const struct {
      const char* what;
      int stage;
      float rockRatio;  // 1 intact (-1), 0 broken (+1), < 0 no rock (0)
      int next;
    } cases[] = {
        {"a small plant with power 1", 0, 0.0f, ID::kGrowMiddle},
        {"a middle plant with power 1", 1, 0.0f, ID::kGrowBig},
        {"a middle plant with power -1", 1, 1.0f, ID::kWitherMiddle},
        {"a big plant with power -1", 2, 1.0f, ID::kWitherBig},
        {"a big plant with power 0", 2, -1.0f, ID::kWaitBig},
    };
    std::vector<world_test::TestCreature> rocks(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      PP::Obj* onFarm = plant(1, 1, c.stage, -1550.0f + 700.0f * static_cast<float>(i));
      ASSERT_NE(onFarm, nullptr) << c.what;
      if (c.rockRatio >= 0.0f) {
        rocks[i].mPos = onFarm->getPosition();
        ASSERT_NE(farms.addObstacle(&rocks[i], 100.0f, c.rockRatio), nullptr) << c.what;
      }
      // What it leaves its wait for within two loops of its idle.
      int next = onFarm->getCurrStateID();
      ASSERT_EQ(next, c.stage) << c.what;
      for (int t = 0; t < 20 && next == c.stage; ++t) {
        tick();
        next = onFarm->getCurrStateID();
      }
      EXPECT_EQ(next, c.next) << c.what;
    }
  }
  EXPECT_EQ(Game::Farm::farmMgr, nullptr);

  // In the picture book a plant grows at a loop end after 0-5 seconds.
  Game::gameSystem->mMode = Game::kModePictureBook;
  PP::Obj* book = plant(1, 1, 0, 300.0f);
  const int grown = tickUntil(book, ID::kGrowMiddle, 600);
  EXPECT_GT(grown, 0);
  EXPECT_LT(grown * sys->mDeltaTime, 5.4f);
}

TEST_F(PelplantTest, EachPelletSizeScalesHeadAndBodyAndChoosesItsMotionsEffectAndRadius) {
  const struct {
    int size;
    float head, wide, high;
    int growMotion, deathMotion;
    std::uint16_t effect;
    float lod;
  } cases[] = {{1, 1.0f, 1.0f, 1.0f, 3, 1, 395, 45.0f},
               {5, 2.0f, 1.0f, 1.0f, 3, 1, 605, 60.0f},
               {10, 3.5f, 1.5f, 0.85f, 7, 9, 603, 103.0f},
               {20, 4.8f, 2.0f, 0.75f, 7, 9, 604, 133.0f}};
  float x = -600.0f;
  for (const auto& c : cases) {
    PP::Obj* p = plant(0, c.size, 1, x);
    x += 400.0f;
    p->mGrowTimer = 1000.0f;
    ASSERT_GT(tickUntil(p, ID::kGrowBig, 30), 0) << c.size;
    EXPECT_EQ(p->getCurrAnimIndex(), c.growMotion) << c.size;
    EXPECT_EQ(p->mLastGrowEffect, c.effect) << c.size;
    EXPECT_FLOAT_EQ(p->pelletScale(), c.head) << c.size;
    ASSERT_GT(tickUntil(p, ID::kWaitBig, 30), 0) << c.size;
    // The big plant is culled while unseen; nothing is seen here.
    p->mFlagsA &= ~Game::EnemyFlagA::kCulling;
    tick();
    EXPECT_NEAR(rowScale(p, "headjnt", 0), c.head, 1e-4f) << c.size;
    EXPECT_NEAR(rowScale(p, "bodyjnt1", 0), c.wide, 1e-4f) << c.size;
    EXPECT_NEAR(rowScale(p, "bodyjnt1", 1), c.high, 1e-4f) << c.size;
    EXPECT_NEAR(rowScale(p, "bodyjnt1", 2), c.wide, 1e-4f) << c.size;
    EXPECT_FLOAT_EQ(p->mLodSphere.mRadius, c.lod) << c.size;
    // The pellet sits on the head, unscaled by the head's scaling.
    const Matrix34& held = p->mHeldPellet->mBaseTrMatrix;
    const float len = std::sqrt(held.mMatrix[0][0] * held.mMatrix[0][0] + held.mMatrix[1][0] * held.mMatrix[1][0] +
                                held.mMatrix[2][0] * held.mMatrix[2][0]);
    EXPECT_NEAR(len, 1.0f, 1e-4f) << c.size;
    tick();  // between the idle's loop keys
    p->addDamage(p->mMaxLife, 1.0f);
    ASSERT_GT(tickUntil(p, ID::kDead, 5), 0) << c.size;
    EXPECT_EQ(p->getCurrAnimIndex(), c.deathMotion) << c.size;
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelplantTest, TheLifeGaugeSitsSixtyAboveTheHeadJoint) {
  PP::Obj* p = plant(0, 1, 2, 100.0f);
  tick();
  p->mFlagsA |= Game::EnemyFlagA::kLifeGauge;
  p->mLod |= 0x04;
  p->mLife = p->mMaxLife * 0.25f;
  Game::LifeGaugeParam param;
  p->getLifeGaugeParam(param);
  ASSERT_TRUE(param.mIsVisible);
  // The head joint "bodyjnt2" stands 2 along x from the root; the plain
  // gauge would sit fp27 (50) over the plant's own position.
  const Vector3f head = p->mHeadMatrix->getColumn(3);
  ASSERT_NE(head.x, p->getPosition().x);
  EXPECT_FLOAT_EQ(param.mPosition.x, head.x);
  EXPECT_FLOAT_EQ(param.mPosition.y, head.y + 60.0f);
  EXPECT_FLOAT_EQ(param.mPosition.z, head.z);
  EXPECT_FLOAT_EQ(param.mLifeRatio, 0.25f);
  EXPECT_FLOAT_EQ(param.mSize, 10.0f);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(PelplantTest, AHitOnAPartWhoseSecondCodeEndsInZeroKillsABigPlant) {
  const struct {
    const char* code;
    int next;
  } cases[] = {{"ab10", ID::kDead}, {"ab11", ID::kDamage}, {"ab20", ID::kDead}, {"ab01", ID::kDamage}};
  float x = -900.0f;
  for (const auto& c : cases) {
    PP::Obj* p = plant(0, 1, 2, x);
    x += 600.0f;
    Game::CollPart part;
    part.mAttribute.setText(c.code);
    EXPECT_TRUE(p->damageCallback(nullptr, 1.0f, &part));
    EXPECT_GT(tickUntil(p, c.next, 5), 0) << c.code;
  }
  // A small plant is no target: nothing counts.
  PP::Obj* small = plant(0, 1, 0, 900.0f);
  Game::CollPart part;
  part.mAttribute.setText("ab10");
  small->damageCallback(nullptr, 1.0f, &part);
  EXPECT_FLOAT_EQ(small->mDamageThisFrame, 0.0f);
}

TEST_F(PelplantTest, ACyclingPelletStepsThroughTheMetColoursAndWithNoneMetKeepsColourOne) {
  const struct {
    const char* name;
    std::vector<int> met;
    std::vector<int> colours;  // the pellet's colour after each change
  } cases[] = {
      {"blue and yellow met", {0, 2}, {2, 0, 2}},
      {"only red met", {1}, {1, 1, 1}},
      {"all met", {0, 1, 2}, {1, 2, 0}},
      {"none met", {}, {1, 1, 1}},
  };
  float x = -600.0f;
  for (const auto& c : cases) {
    Game::playData->mMeetTuffFlags = 0;
    for (int colour : c.met) Game::playData->setMeetTuff(colour);
    PP::Obj* p = plant(3, 1, 2, x);
    x += 400.0f;
    p->mHeldPellet->mColour = 0;
    std::vector<int> seen;
    for (int change = 0; change < 3; ++change) {
      p->mColourTimer = p->plantParms()->mProperParms.mColourTime() + 0.1f;
      p->updateColour();
      seen.push_back(p->mHeldPellet->mColour);
      EXPECT_FLOAT_EQ(p->mColourTimer, 0.0f) << c.name;
    }
    EXPECT_EQ(seen, c.colours) << c.name;
  }
}

TEST_F(PelplantTest, DyingReleasesThePelletAtTheEndOfTheDeathMotionAndLeavesNoCarcass) {
  PP::Obj* p = plant(2, 1, 2);
  Game::Pellet* pellet = p->mHeldPellet;
  ASSERT_NE(pellet, nullptr);
  EXPECT_EQ(pellet->mColour, 2);
  p->addDamage(p->mMaxLife, 1.0f);
  ASSERT_GT(tickUntil(p, ID::kDead, 5), 0);
  EXPECT_EQ(p->mHeldPellet, pellet) << "held through the death motion";
  for (int i = 0; i < 20 && p->isEvent(Game::EnemyFlagA::kInUse); ++i) tick();
  EXPECT_FALSE(p->isEvent(Game::EnemyFlagA::kInUse));
  EXPECT_EQ(p->mHeldPellet, nullptr);
  EXPECT_EQ(pellet->mCaptureMatrix, nullptr) << "the pellet falls";
  EXPECT_TRUE(pellets(1).empty()) << "no carcass";
}

TEST_F(PelplantTest, AnUnknownPelletSizeStopsTheGameWhenThePelletIsPlaced) {
  PP::Obj* p = plant(0, 1, 2);
  p->mPelletSize = 3;
  tick();
  EXPECT_EQ(panics_.only(), "Unknown Pellet size. 3 \n");
}

TEST_F(PelplantTest, TheGeneratorSettingReadsItsThreeAndItsTwoByteForms) {
  const struct {
    const char* version;
    std::vector<std::uint8_t> bytes;
    int type, size, stage;
  } cases[] = {{"0001", {2, 10, 1}, 2, 10, 1}, {"0000", {1, 20}, 1, 20, 0}};
  for (const auto& c : cases) {
    PP::Generator g;
    g.mVersion.setText(c.version);
    std::vector<std::uint8_t> bytes = c.bytes;
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    g.read(stream);
    EXPECT_EQ(g.mPelletType, c.type) << c.version;
    EXPECT_EQ(g.mPelletSize, c.size) << c.version;
    EXPECT_EQ(g.mSize, c.stage) << c.version;
    EXPECT_EQ(stream.getRemaining(), 0) << c.version;
  }
}

}  // namespace
