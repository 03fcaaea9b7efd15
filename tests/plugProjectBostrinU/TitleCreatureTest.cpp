// The title scene's Vodizo and Ruzoze in the scene loaded from the test
// disc: turning, biting, entering and leaving, player control, and the
// scene's creature state around them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bos/TTitleMgr.h"
#include "qstl/os/rng.h"
#include "support/game_boot_files.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"
#include "sysVTU/SystemFixture.h"

namespace {

using bos::title::TTitleMgr;
namespace Vodizo = bos::title::Vodizo;
namespace Ruzoze = bos::title::Ruzoze;

class TitleCreatures : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
    qstl::rng::set_sim_state(777);
    kit().insertDisc(test_support::game_boot_files());
    scene_ = TTitleMgr::createInstance();
    scene_->setup();
    scene_->loadResource();
    scene_->initUnits();
    pad_ = new Controller(0);
    scene_->setController(pad_);
    scene_->start();
    scene_->skipOpening();  // the flock settled: the scene is calm
    ASSERT_EQ(panics_.only(), "");
  }
  void TearDown() override {
    TTitleMgr::deleteInstance();
    delete pad_;
    SystemTest::TearDown();
  }
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) scene_->update();
  }

  TTitleMgr* scene_ = nullptr;
  Controller* pad_ = nullptr;
};

TEST_F(TitleCreatures, XAndYTogetherCallOnlyTheVodizoWhichEntersIgnoringTheStick) {
  ASSERT_TRUE(scene_->isCalm());
  pad_->mButton.mTrigger = 0xC00;
  tick();
  pad_->mButton.mTrigger = 0;
  Vodizo::TUnit& v = scene_->mVodizo.mUnit;
  EXPECT_EQ(v.mState, Vodizo::TUnit::kEnter);
  EXPECT_EQ(scene_->mRuzoze.mUnit.mState, Ruzoze::TUnit::kHidden);
  EXPECT_EQ(scene_->mSceneState, TTitleMgr::kCreature);
  EXPECT_NEAR(std::hypot(v.mPosition[0], v.mPosition[1]), 600.0f - 8.0f, 1.0f) << "on the circle, one step in";
  // While it enters the stick does nothing; once wholly inside it walks.
  pad_->mSubStick.mX = 1.0f;
  int ticks = 0;
  while (v.mState == Vodizo::TUnit::kEnter && ticks < 200) tick(), ++ticks;
  EXPECT_EQ(v.mState, Vodizo::TUnit::kWalk) << "wholly inside";
  tick();
  EXPECT_EQ(v.mState, Vodizo::TUnit::kControl) << "the stick takes it once it is in";
  EXPECT_TRUE(scene_->isWhollyInside(v.mPosition[0], v.mPosition[1], v.mVisibilityRadius));
  EXPECT_FALSE(scene_->isCalm());
}

TEST_F(TitleCreatures, UnderControlTheCreatureStateNeverEndsAndTenSecondsAfterReleaseTheyLeave) {
  Ruzoze::TUnit& r = scene_->mRuzoze.mUnit;
  pad_->mButton.mTrigger = 0x800;
  tick();
  pad_->mButton.mTrigger = 0;
  ASSERT_EQ(r.mState, Ruzoze::TUnit::kEnter);
  while (r.mState == Ruzoze::TUnit::kEnter) tick();
  // Held stick for longer than the creature state (10 s) lasts.
  pad_->mSubStick.mX = 0.8f;
  tick(900);
  EXPECT_EQ(r.mState, Ruzoze::TUnit::kControl);
  EXPECT_EQ(scene_->mSceneState, TTitleMgr::kCreature);
  // A random event of the third flocking state is refused meanwhile.
  scene_->mWindDone = true;
  scene_->mEventTimer = 1;
  std::uint32_t probe = 0;
  for (std::uint32_t seed = 1; seed < 5000; ++seed) {
    qstl::rng::set_sim_state(seed);
    const float v = static_cast<float>(qstl::rng::rand()) / 32767.0f;
    if (v >= 0.4f && v < 0.6f) {
      probe = seed;
      break;
    }
  }
  qstl::rng::set_sim_state(probe);
  tick();
  EXPECT_EQ(scene_->mSceneState, TTitleMgr::kCreature);
  EXPECT_EQ(scene_->mEventTimerStart, 179u) << "the next check 3 s later";
  // Released: the control lasts kg14 (5 s), the creature leaves, then the
  // scene's state ends when it has gone.
  pad_->mSubStick.mX = 0.0f;
  int ticks = 0;
  while (r.mState == Ruzoze::TUnit::kControl && ticks < 1000) tick(), ++ticks;
  // 5 s = 299 ticks, armed in the last held tick, which counts one of them.
  EXPECT_EQ(ticks, 298);
  EXPECT_EQ(r.mState, Ruzoze::TUnit::kLeave);
  while (r.isActive() && ticks < 2000) tick(), ++ticks;
  EXPECT_FALSE(r.isActive());
  tick();  // the scene sees it gone in its next tick
  EXPECT_EQ(scene_->mSceneState, TTitleMgr::kNormal);
}

TEST_F(TitleCreatures, TheVodizosTurnEndsWithinAThirtySecondOfPiAndTheRuzozesWithinATenth) {
  Vodizo::TUnit& v = scene_->mVodizo.mUnit;
  v.appear(0.0f, 0.0f);
  v.setState(Vodizo::TUnit::kWait);
  v.mDirection[0] = 1.0f, v.mDirection[1] = 0.0f;
  const float goal = kPi / 33.0f;  // inside π/32: the turn ends at once
  v.mGoalDirection[0] = cosByTable(goal), v.mGoalDirection[1] = sinByTable(goal);
  v.mState = Vodizo::TUnit::kTurn;
  v.update();
  EXPECT_EQ(v.mState, Vodizo::TUnit::kWalk);
  v.mState = Vodizo::TUnit::kTurn;
  v.mGoalDirection[0] = 0.0f, v.mGoalDirection[1] = 1.0f;  // a quarter turn
  v.update();
  EXPECT_EQ(v.mState, Vodizo::TUnit::kTurn);

  Ruzoze::TUnit& r = scene_->mRuzoze.mUnit;
  r.appear(0.0f, 0.0f);
  r.mState = Ruzoze::TUnit::kTurn;
  r.mDirection[0] = 1.0f, r.mDirection[1] = 0.0f;
  r.mGoalDirection[0] = 0.0f, r.mGoalDirection[1] = 1.0f;
  r.update();
  // The step is 0.05 a tick at 60 Hz before the direction is normalised.
  EXPECT_NEAR(r.mDirection[1], 0.05f / std::sqrt(1.0f + 0.0025f), 1e-5f);
  int ticks = 1;
  while (r.mState == Ruzoze::TUnit::kTurn && ticks < 500) r.update(), ++ticks;
  EXPECT_EQ(r.mState, Ruzoze::TUnit::kWalk);
  // It ended as soon as it came within 0.1 of the heading.
  EXPECT_GT(ticks, 20);
}

TEST_F(TitleCreatures, ABiteEatsOnlyStrictlyBetweenFramesEightAndTenAndAMissPlaysItsAnimation) {
  Vodizo::TUnit& v = scene_->mVodizo.mUnit;
  auto& flock = scene_->mFlock;
  const struct {
    bool prey;
    int eaten;
    int anim;
  } cases[] = {{true, 1, Vodizo::TUnit::kBiting}, {false, 0, Vodizo::TUnit::kMiss}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prey);
    flock.reviveAndWalkIn();
    for (auto& u : flock.mUnits) u.mState = 0, u.mPosition[0] = u.mPosition[1] = -2000.0f;
    v.appear(0.0f, 0.0f);
    // As after a walk that found prey: resting, then the bite.
    v.mState = Vodizo::TUnit::kBite;
    v.mAnimState = Vodizo::TUnit::kRest;
    v.mPlayer.startAnim(1, 0.1f);
    v.mPlayer.play();
    v.mDirection[0] = 1.0f, v.mDirection[1] = 0.0f;
    auto& prey = flock.mUnits[42];
    prey.mState = c.prey ? 1 : 0;
    prey.mPosition[0] = c.prey ? 80.0f : -2000.0f, prey.mPosition[1] = 0.0f;
    std::vector<float> eatFrames;
    int biting = 0;
    bool missed = false;
    for (int i = 0; i < 60 && v.mState == Vodizo::TUnit::kBite; ++i) {
      const bool wasEaten = prey.mEaten;
      v.update();
      if (v.mAnimState == Vodizo::TUnit::kBiting) ++biting;
      if (v.mAnimState == Vodizo::TUnit::kMiss) missed = true;
      if (!wasEaten && prey.mEaten) eatFrames.push_back(v.mPlayer.mFrame);
    }
    EXPECT_EQ(v.mBiteCount, c.eaten);
    EXPECT_EQ(missed, !c.prey);
    EXPECT_GT(biting, 0);
    if (c.prey) {
      ASSERT_EQ(eatFrames.size(), 1u) << "never the same unit twice";
      EXPECT_GT(eatFrames[0], 8.0f);
      EXPECT_LT(eatFrames[0], 10.0f);
      EXPECT_FALSE(prey.isActive());
      EXPECT_FLOAT_EQ(prey.mPosition[0], scene_->parkX());
    }
  }
}

}  // namespace
