// The buried-treasure mound: the dig life of each quarter, digging out at
// depth 0 with its jump and draws, the colour-4 rule beyond 85 %, the
// fully buried pellet hidden until the first dig with its cut scene, the
// versus yellow marble's depth, and a mound without pellet.
#include "Game/ItemTreasure.h"

#include <gtest/gtest.h>

#include "Game/TexCaster.h"

#include <string>
#include <vector>

#include "Game/CollPart.h"
#include "Game/CutSceneRequest.h"
#include "Game/PelletMgr.h"
#include "TSM/WorkItem.h"
#include "plugProjectArvellU/ItemFixtures.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Stream.h"

namespace {

using namespace Game;
namespace IT = Game::ItemTreasure;

void readList(int kind, const std::string& text) {
  std::vector<char> bytes(text.begin(), text.end());
  bytes.push_back('\n');
  RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
  stream.setTextMode();
  PelletList::Mgr::sInstance->mLists[kind].read(stream);
}

class ItemTreasureTest : public item_test::ItemWorldTest {
 protected:
  void SetUp() override {
    ItemWorldTest::SetUp();
    panics_.messages().clear();
    new TSM::ObjMgr();
    PelletList::clear();
    PelletList::Mgr::createEmpty();
    // "deep" lies at its full depth; "half" at half of it; "loose" is not
    // buried. The mound radius runs 4, 8, 12, 16 over the dig.
    readList(3,
             "4 name deep depth 20 depth_max 20 depth_a 4 depth_b 8 depth_c 12 depth_d 16 end "
             "name half depth 10 depth_max 20 depth_a 4 depth_b 8 depth_c 12 depth_d 16 end "
             "name loose end name be_dama_yellow_l depth 5 depth_max 40 end");
    pellets_ = new PelletMgr();
    pelletMgr = pellets_;
    pellets_->setupResources();
    mounds_ = new IT::Mgr();
    IT::mgr = mounds_;
  }
  void TearDown() override {
    IT::mgr = nullptr;
    delete mounds_;
    delete pellets_;
    pelletMgr = nullptr;
    PelletList::clear();
    delete TSM::ObjMgr::sInstance;
    ItemWorldTest::TearDown();
  }
  // A treasure placed at the point: buried ones get their mound there.
  Pellet* placed(const char* name, const Vector3f& at = Vector3f(30.0f, 0.0f, -20.0f)) {
    PelletInitArg arg;
    arg.mListKind = 3;
    arg.mConfigName = name;
    Pellet* pellet = pellets_->birth(arg);
    if (pellet != nullptr) pellet->setPosition(at, false);
    return pellet;
  }
  IT::Item* moundOf(Pellet* pellet) {
    IT::Item* found = nullptr;
    mounds_->forEach([&](IT::Item& mound) {
      if (mound.mPellet == pellet) found = &mound;
    });
    return found;
  }

  common_test::PanicCapture panics_;
  PelletMgr* pellets_ = nullptr;
  IT::Mgr* mounds_ = nullptr;
};

TEST_F(ItemTreasureTest, EachQuarterTakesItsLifeAndDepthZeroDigsTheTreasureOut) {
  Pellet* pellet = placed("deep");
  IT::Item* mound = moundOf(pellet);
  ASSERT_NE(mound, nullptr);
  EXPECT_EQ(pellet->mCaptureMatrix, &mound->mHoldMatrix);
  EXPECT_FLOAT_EQ(mound->mDepth, 20.0f);
  EXPECT_FLOAT_EQ(mound->mDigLife, 250.0f);
  EXPECT_FLOAT_EQ(mound->getMoundRadius(), 4.0f);
  const struct {
    float depth;
    float life;
  } lives[] = {{20.0f, 250.0f}, {15.0f, 250.0f}, {14.9f, 750.0f}, {10.0f, 750.0f}, {9.9f, 1200.0f},
               {5.0f, 1200.0f}, {4.9f, 1500.0f}, {0.0f, 1500.0f}};
  for (const auto& l : lives) EXPECT_FLOAT_EQ(mound->lifeFor(l.depth), l.life) << l.depth;

  // One damage a hit: 250 + 750 + 1200 + 1500, and a hit at each of the
  // three quarter marks that still counts at the deeper rate.
  int hits = 0;
  float quarterMarks[3] = {};
  while (mound->mPellet != nullptr && hits < 5000) {
    hit(*mound, 1.0f);
    ++hits;
    for (int q = 0; q < 3; ++q) {
      if (quarterMarks[q] == 0.0f && mound->mDepth < 15.0f - 5.0f * static_cast<float>(q)) {
        quarterMarks[q] = static_cast<float>(hits);
      }
    }
  }
  EXPECT_NEAR(static_cast<float>(hits), 3700.0f, 4.0f);
  EXPECT_NEAR(quarterMarks[0], 250.0f, 2.0f);
  EXPECT_NEAR(quarterMarks[1], 1000.0f, 3.0f);
  EXPECT_NEAR(quarterMarks[2], 2200.0f, 4.0f);
  EXPECT_FALSE(mound->isAlive());
  EXPECT_EQ(pellet->mCaptureMatrix, nullptr);
  EXPECT_EQ(pellet->mDugOut, 1);
  EXPECT_FLOAT_EQ(pellet->getVelocity().y, 150.0f);
  EXPECT_EQ(itemEffectLog().back(), "TOtakaraAp");
  EXPECT_EQ(mound->mLastSoundId, IT::Item::kDugOutSound);

  // Damage that brings the depth exactly to 0: 1500 of the last quarter.
  Pellet* second = placed("half", Vector3f(-40.0f, 0.0f, 10.0f));
  IT::Item* last = moundOf(second);
  ASSERT_NE(last, nullptr);
  last->mDepth = 5.0f;
  // Its shadow on the ground, hidden while it lies buried, fades in.
  TexCaster::Caster shadow;
  second->mTextureCaster = &shadow;
  hit(*last, 1500.0f);
  EXPECT_EQ(last->mPellet, nullptr) << "exactly 0 digs out";
  EXPECT_FLOAT_EQ(last->mDepth, 0.0f);
  EXPECT_EQ(shadow.mState, TexCaster::Caster::kFadingIn);
  EXPECT_NEAR(shadow.mFadeRate, 2.0f, 1e-4f) << "over half a second";
  second->mTextureCaster = nullptr;
  // A dug-out pellet placed again gets no new mound.
  const int mounds = mounds_->getChildCount();
  second->setPosition(Vector3f(-41.0f, 0.0f, 10.0f), false);
  EXPECT_EQ(mounds_->getChildCount(), mounds);
  EXPECT_EQ(placed("loose")->mCaptureMatrix, nullptr) << "not buried: no mound";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ItemTreasureTest, AFullyBuriedTreasureIsHiddenAndOnlyWhiteTouchesItUntilItIsShallow) {
  Pellet* pellet = placed("deep");
  IT::Item* mound = moundOf(pellet);
  ASSERT_NE(mound, nullptr);
  pellet->mLod = 0x34;
  mound->doAI();
  EXPECT_EQ(pellet->mLod & 0x34, 0) << "hidden at its full depth";
  EXPECT_FLOAT_EQ(pellet->mPosition.y, -10.0f) << "half the depth max under the mound";
  EXPECT_FALSE(mound->isShallow());
  EXPECT_FALSE(mound->isDugOut()) << "the work search skips it";
  EXPECT_TRUE(mound->ignoresCollisionWith(pellet));

  hit(*mound, 10.0f);
  EXPECT_EQ(cutSceneRequests(), std::vector<std::string>{"x14_white_dig"}) << "the first dig of a full depth";
  EXPECT_TRUE(playData->isDemoFlag(45));
  pellet->mLod = 0x34;
  mound->doAI();
  EXPECT_EQ(pellet->mLod & 0x34, 0x34) << "shown once the first dig lowered it";
  hit(*mound, 10.0f);
  EXPECT_EQ(cutSceneRequests().size(), 1u) << "once a save";

  // 85 % of the depth max: shallow.
  mound->mDepth = 17.0f;
  EXPECT_TRUE(mound->isShallow());
  EXPECT_TRUE(mound->isDugOut());
  EXPECT_FALSE(mound->ignoresCollisionWith(pellet));
  mound->mDepth = 17.01f;
  EXPECT_FALSE(mound->isShallow());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ItemTreasureTest, TheVersusYellowMarbleLiesTwentyDeepAndItsDigOutDrawsThree) {
  const struct {
    std::uint32_t mode;
    const char* name;
    float depth;
    int draws;
  } cases[] = {{kModeVersus, "be_dama_yellow_l", 20.0f, 3}, {kModeStory, "be_dama_yellow_l", 5.0f, 2},
               {kModeStory, "half", 10.0f, 2}};
  for (const auto& c : cases) {
    gameSystem->mMode = c.mode;
    Pellet* pellet = placed(c.name);
    IT::Item* mound = moundOf(pellet);
    ASSERT_NE(mound, nullptr) << c.name;
    EXPECT_FLOAT_EQ(mound->mDepth, c.depth) << c.mode;
    EXPECT_FLOAT_EQ(pellet->mBuryDepthNow, c.depth);
    mound->mDepth = 0.001f;
    qstl::rng::srand(77);
    hit(*mound, 1500.0f);
    ASSERT_EQ(mound->mPellet, nullptr);
    const std::uint32_t after = qstl::rng::get_sim_state();
    qstl::rng::srand(77);
    for (int i = 0; i < c.draws; ++i) (void)qstl::rng::rand();
    EXPECT_EQ(qstl::rng::get_sim_state(), after) << c.name << " in mode " << c.mode;
  }
  // Without a depth max no dig could bring it out: it is not buried.
  gameSystem->mMode = kModeVersus;
  int list = -1;
  const int index = PelletList::findName("be_dama_yellow_l", list);
  ASSERT_GE(index, 0);
  PelletList::Mgr::sInstance->mLists[list].getConfig(index)->mParms.mDepthMax() = 0.0f;
  EXPECT_EQ(placed("be_dama_yellow_l")->mCaptureMatrix, nullptr);
  gameSystem->mMode = kModeStory;
  EXPECT_EQ(panics_.only(), "");
}

// The plant creatures dig when they touch the mound: its one collision
// sphere sits on it and follows the mound radius as the depth shrinks.
TEST_F(ItemTreasureTest, TheMoundsOneCollisionSphereSitsOnItAndWidensAsItIsDug) {
  Pellet* pellet = placed("half", Vector3f(-40.0f, 0.0f, 10.0f));
  IT::Item* mound = moundOf(pellet);
  ASSERT_NE(mound, nullptr);
  ASSERT_NE(mound->mCollTree, nullptr);
  CollPart* part = mound->mCollTree->mPart;
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->getNext(), nullptr);
  EXPECT_EQ(part->getChild(), nullptr);
  mound->updateItem();
  EXPECT_FLOAT_EQ(part->mCentre.x, -40.0f);
  EXPECT_FLOAT_EQ(part->mCentre.z, 10.0f);
  EXPECT_FLOAT_EQ(part->mRadius, 12.0f) << "half buried: depth_c";
  // 300 damage at the life 750 of depth 10 lowers it by 2: 1 - 8 / 20 is
  // 0.6 of the way, between depth_c 12 and depth_d 16.
  hit(*mound, 300.0f);
  mound->updateItem();
  EXPECT_NEAR(mound->mDepth, 8.0f, 1e-4f);
  EXPECT_NEAR(part->mRadius, 13.6f, 1e-4f);
  EXPECT_EQ(mound->mBoundingRadius, part->mRadius);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ItemTreasureTest, AGeneratorsMoundHoldsNothingAndIgnoresDamage) {
  BaseItem* made = mounds_->generatorBirth(Vector3f(1.0f, 0.0f, 2.0f), Vector3f(), nullptr);
  ASSERT_NE(made, nullptr);
  auto* mound = static_cast<IT::Item*>(made);
  EXPECT_EQ(mound->mPellet, nullptr);
  EXPECT_FLOAT_EQ(mound->getMoundRadius(), 10.0f);
  EXPECT_FALSE(mound->isShallow());
  EXPECT_TRUE(hit(*mound, 500.0f));
  EXPECT_TRUE(mound->isAlive()) << "nothing to dig";
  EXPECT_FLOAT_EQ(mound->mDepth, 0.0f);
  EXPECT_TRUE(cutSceneRequests().empty());
  EXPECT_STREQ(mound->getCreatureName(), "Treasure");
  EXPECT_EQ(mound->mObjectTypeID, 1038);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
