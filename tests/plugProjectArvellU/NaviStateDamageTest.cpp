// The captain's harm states as the game runs them: a flick slides him
// into KokeDamage, the flick and the squash cue the music's damage director, Damaged leaves its invincibility, Dead tells the
// section, Pressed squashes and springs back, FallMeck drops at its speed,
// Sarai counts the stick presses of 28 ticks and breaks free by its two
// draws, and Stuck throws off its stickers after ten quick shakes, each
// by its own draws in their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "Game/BaseGameSection.h"
#include "Game/CreatureStick.h"
#include "Game/Interaction.h"
#include "Game/NaviState.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Game/TuffMgr.h"
#include "Game/UpdateMgr.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Navi.h"
#include "plugProjectArvellU/TestCreature.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/TuffWorldFixture.h"
#include "qstl/os/rng.h"
#include "sysCommonU/PanicCapture.h"
#include "sysCommonU/Triangle.h"

namespace {

using namespace Game;

constexpr std::uint32_t kStickLeft = 0x01000000;

float drawAt(std::uint32_t& state) {
  state = state * 1103515245u + 12345u;
  return static_cast<float>((state >> 16) & 0x7FFF) / 32768.0f;
}

// Keeps the flicks it gets.
struct Sticker : public world_test::TestCreature {
  bool stimulate(Interaction& interaction) override {
    if (auto* flick = dynamic_cast<InteractFlick*>(&interaction)) {
      flicks.push_back({flick->mStrength, flick->mAngle});
      endStick();
    }
    return true;
  }
  struct Flick {
    float strength, angle;
  };
  std::vector<Flick> flicks;
};

class NaviStateDamageTest : public tuff_test::TuffWorldTest {
 protected:
  void SetUp() override {
    TuffWorldTest::SetUp();
    playData_ = new PlayData();
    playData = playData_;
    playData->setDemoFlag(39);
    gameSystem->setFlag(GameSystem::kPlayActive);
    Stickers::createStorage();
  }
  void TearDown() override {
    Stickers::destroyStorage();
    delete playData_;
    TuffWorldTest::TearDown();
  }
  bool withModels() override { return false; }
  Navi* walking() {
    Navi* navi = captain(0, Vector3f(0.0f, 0.0f, 0.0f));
    navi->init(nullptr);
    navi->mController = pad_;
    navi->setAlive(true);
    navi->transit(NSID_Walk, nullptr);
    return navi;
  }
  void stick(int pressed, float x, float y) {
    pad_->mButton.mTrigger = static_cast<std::uint32_t>(pressed);
    pad_->mMainStick.mX = x;
    pad_->mMainStick.mY = y;
  }

  PlayData* playData_ = nullptr;
};

TEST_F(NaviStateDamageTest, AFlickSlidesAlongTheGroundIntoKokeDamageThatCostsItsDamage) {
  Navi* navi = walking();
  navi->mVelocity = Vector3f(0.0f, 80.0f, 0.0f);
  navi->mLife = 100.0f;
  NaviFlickInitArg arg(nullptr, Vector3f(30.0f, 150.0f, 0.0f), 12.0f);
  navi->transit(NSID_Flick, &arg);
  EXPECT_FLOAT_EQ(navi->mVelocity.y, 0.0f) << "no lift";
  EXPECT_EQ(navi->mSoundObj->countOf(2063), 1);
  navi->mFsm->exec(navi);
  EXPECT_FLOAT_EQ(navi->mVelocity.x, 30.0f);
  // The flight motion's end lands him; on the ground he falls over.
  SysShape::KeyEvent end;
  end.mType = SysShape::KeyEvent::kAnimationEnd;
  navi->onKeyEvent(end);
  Sys::Triangle floor;
  navi->mBounceTriangle = &floor;
  navi->mFsm->exec(navi);
  ASSERT_EQ(navi->getStateID(), NSID_KokeDamage);
  navi->onKeyEvent(end);
  EXPECT_FLOAT_EQ(navi->mLife, 88.0f) << "the fall-over's end costs the damage";
  auto* koke = static_cast<NaviKokeDamageState*>(navi->mCurrentState);
  EXPECT_EQ(koke->mSubState, 1);
  navi->mBounceTriangle = nullptr;

  // Without the argument the flick is a programming error.
  common_test::PanicCapture panics;
  navi->transit(NSID_Flick, nullptr);
  EXPECT_EQ(panics.only(), "flick needs NaviFlickInitArg !\n");
}

TEST_F(NaviStateDamageTest, DamagedLeavesSixtyTicksAndDeadEndsTheLife) {
  Navi* navi = walking();
  NaviDamageArg hurt(5.0f);
  navi->transit(NSID_Damaged, &hurt);
  EXPECT_TRUE(navi->isInvincible());
  navi->transit(NSID_Walk, nullptr);
  EXPECT_EQ(navi->mInvincibleTicks, 60);
  EXPECT_TRUE(navi->isInvincible());
  // The ticks count down one a tick: the 59th leaves him invincible, the 60th not.
  for (int tick = 1; tick <= 60; ++tick) {
    navi->update();
    EXPECT_EQ(navi->isInvincible(), tick < 60) << tick;
  }
  EXPECT_EQ(navi->mInvincibleTicks, 0);

  navi->transit(NSID_Dead, nullptr);
  EXPECT_FALSE(navi->isAlive());
  EXPECT_TRUE(navi->isInvincible());

  common_test::PanicCapture panics;
  navi->transit(NSID_Damaged, nullptr);
  EXPECT_EQ(panics.only(), "T2Assert");
}

// A section that keeps which captains went down.
struct DownSection : public BaseGameSection {
  explicit DownSection(QKRHeap* heap) : BaseGameSection(heap, false) {}
  bool doUpdate() override { return false; }
  void doDraw(Graphics&) override {}
  void onNaviDown(int naviIndex) override { mDowns.push_back(naviIndex); }
  std::vector<int> mDowns;
};

TEST_F(NaviStateDamageTest, DeadTellsTheSectionWhichCaptainWentDown) {
  QKRHeap* previous = QKRHeap::getCurrentHeap();
  QKRExpHeap* heap = QKRExpHeap::create(1u << 20, previous, false);
  auto* section = new DownSection(heap);
  QKRHeap::makeCurrent(previous);
  gameSystem->mSection = section;
  Navi* second = captain(1, Vector3f(50.0f, 0.0f, 0.0f));
  second->init(nullptr);
  second->setAlive(true);
  second->transit(NSID_Walk, nullptr);
  second->transit(NSID_Dead, nullptr);
  EXPECT_EQ(section->mDowns, (std::vector<int>{1}));
  EXPECT_FALSE(second->isAlive());

  gameSystem->mSection = nullptr;
  // The section takes the managers along when it goes: these are the
  // fixture's.
  TuffMgr* tuffs = tuffMgr;
  NaviMgr* navis = naviMgr;
  UpdateMgr* updates = updateMgr;
  tuffMgr = nullptr;
  naviMgr = nullptr;
  updateMgr = nullptr;
  delete section;
  tuffMgr = tuffs;
  naviMgr = navis;
  updateMgr = updates;
  heap->destroy();
}

TEST_F(NaviStateDamageTest, PressedSquashesForTwoSecondsAndSpringsBackWithAWobble) {
  Navi* navi = walking();
  navi->mScale = Vector3f(1.0f, 1.0f, 1.0f);
  navi->transit(NSID_Pressed, nullptr);
  EXPECT_FLOAT_EQ(navi->mScale.x, 1.5f);
  EXPECT_FLOAT_EQ(navi->mScale.y, 0.01f);
  EXPECT_FLOAT_EQ(navi->mScale.z, 1.5f);
  EXPECT_FALSE(navi->isCollisionActive());
  auto* pressed = static_cast<NaviPressedState*>(navi->mCurrentState);
  int ticks = 0;
  while (pressed->mPhase == 0 && ticks < 500) {
    navi->mFsm->exec(navi);
    ++ticks;
  }
  EXPECT_NEAR(ticks, 120, 1);
  EXPECT_FLOAT_EQ(navi->mScale.y, 0.01f) << "flat for the whole two seconds";
  // Springing back: p = 1 - t / 0.7 wobbled by half the rest, at least 0.
  int samples = 0;
  while (ticks < 500) {
    navi->mFsm->exec(navi);
    ++ticks;
    if (navi->getStateID() != NSID_Pressed) break;
    const float t = pressed->mTimer;
    float p = 1.0f - t / 0.7f;
    p = std::max(0.0f, p + (1.0f - p) * 0.5f * std::sin(t * 2.0f * 3.1415927f * 4.0f));
    EXPECT_NEAR(navi->mScale.y, p + (1.0f - p) * 0.01f, 1e-3f) << t;
    EXPECT_NEAR(navi->mScale.x, p + (1.0f - p) * 1.5f, 1e-3f) << t;
    EXPECT_FLOAT_EQ(navi->mScale.z, navi->mScale.x);
    ++samples;
  }
  EXPECT_NEAR(ticks, 120 + 42, 1) << "then 0.7 seconds";
  EXPECT_GT(samples, 30);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
  EXPECT_FLOAT_EQ(navi->mScale.y, 1.0f) << "the saved scale is back";
  EXPECT_TRUE(navi->isCollisionActive());
}

TEST_F(NaviStateDamageTest, FallMeckDropsAtItsSpeedAndLandsIntoKokeDamageOrWalk) {
  for (float damage : {0.0f, 20.0f}) {
    Navi* navi = walking();
    navi->mLife = 100.0f;
    NaviFallMeckArg arg(damage);
    navi->transit(NSID_FallMeck, &arg);
    EXPECT_FLOAT_EQ(navi->mVelocity.y, damage > 0.0f ? -400.0f : -100.0f);
    EXPECT_FLOAT_EQ(navi->mTargetVelocity.y, navi->mVelocity.y);
    navi->mCurrentState->onBounce(navi, nullptr);
    EXPECT_EQ(navi->getStateID(), damage > 0.0f ? NSID_KokeDamage : NSID_Walk) << damage;
    if (damage > 0.0f) {
      EXPECT_FLOAT_EQ(static_cast<NaviKokeDamageState*>(navi->mCurrentState)->mDamage, 20.0f);
    }
  }
}

TEST_F(NaviStateDamageTest, SaraiCountsPressesOfTwentyEightTicksAndBreaksFreeByItsTwoDraws) {
  world_test::TestCreature holder;
  holder.setAlive(true);
  Navi* navi = walking();
  navi->startStick(&holder, nullptr);
  navi->transit(NSID_Sarai, nullptr);
  auto* sarai = static_cast<NaviSaraiState*>(navi->mCurrentState);
  // A press every sixth tick: never more than five in 28 ticks, so no
  // draw is ever taken and the hold never breaks.
  const std::uint32_t seed = 31;
  qstl::rng::set_sim_state(seed);
  int most = 0;
  for (int i = 0; i < 280; ++i) {
    stick(i % 6 == 0 ? kStickLeft : 0, -1.0f, 0.0f);
    navi->mFsm->exec(navi);
    most = std::max<int>(most, sarai->mCount);
  }
  EXPECT_EQ(most, 5);
  EXPECT_EQ(qstl::rng::get_sim_state(), seed) << "no draw below six presses";
  EXPECT_EQ(navi->getStateID(), NSID_Sarai);
  // A press every tick: at six the draws start, e = count / 22 and the
  // motion runs at 60 + 60 e; the first draw under e squared and a
  // second under 0.1 free him.
  sarai->mHistory = 0;
  sarai->mCount = 0;
  std::uint32_t state = qstl::rng::get_sim_state();
  int ticks = 0;
  bool freed = false;
  while (!freed && ticks < 2000) {
    stick(kStickLeft, -1.0f, 0.0f);
    const int count = sarai->mCount < 28 ? sarai->mCount + 1 : 28;
    bool expectFree = false;
    if (count >= 6) {
      const float e = static_cast<float>(count) / 22.0f;
      if (e * e > drawAt(state)) expectFree = drawAt(state) < 0.1f;
    }
    navi->mFsm->exec(navi);
    EXPECT_EQ(qstl::rng::get_sim_state(), state) << "draws of tick " << ticks;
    freed = navi->getStateID() == NSID_SaraiExit;
    EXPECT_EQ(freed, expectFree) << ticks;
    if (!freed) {
      EXPECT_FLOAT_EQ(navi->mMotionSpeed, count >= 6 ? 60.0f + 60.0f * count / 22.0f : 30.0f);
    }
    ++ticks;
  }
  EXPECT_TRUE(freed);
  EXPECT_FLOAT_EQ(navi->mMotionSpeed, 30.0f) << "cleanup";
  EXPECT_FALSE(navi->isStickTo());
}

TEST_F(NaviStateDamageTest, TenQuickShakesThrowOffTheStuckByTheirDrawsAndAPauseStartsOver) {
  Navi* navi = walking();
  Sticker a, b, c;
  for (Sticker* s : {&a, &b, &c}) {
    s->setAlive(true);
    s->startStick(navi, nullptr);
  }
  navi->mStuckCount = 3;
  stick(0, 1.0f, 0.0f);
  navi->transit(NSID_Stuck, nullptr);
  // Nine shakes, a pause past the timer, then the count starts over.
  auto shake = [&](int i) {
    stick(0, i % 2 == 0 ? -1.0f : 1.0f, 0.0f);
    navi->mFsm->exec(navi);
  };
  for (int i = 0; i < 9; ++i) shake(i);
  auto* stuck = static_cast<NaviStuckState*>(navi->mCurrentState);
  EXPECT_EQ(stuck->mShakeCount, 9);
  for (int i = 0; i < 40; ++i) navi->mFsm->exec(navi);
  EXPECT_EQ(stuck->mShakeCount, 0) << "a pause clears the count";
  // The stick still points left: the next nine begin with a turn right.
  for (int i = 1; i <= 9; ++i) shake(i);
  EXPECT_EQ(stuck->mShakeCount, 9);
  EXPECT_TRUE(a.flicks.empty());
  // The tenth: each sticker, newest first, draws its 95 % test, then its
  // power, the 90 % test and its turn.
  const std::uint32_t seed = 2024;
  qstl::rng::set_sim_state(seed);
  std::uint32_t state = seed;
  struct Want {
    bool thrown;
    float power, angle;
  };
  std::vector<Want> wants;
  const float along = std::atan2(-1.0f, 0.0f);
  for (int i = 0; i < 3; ++i) {
    Want w{drawAt(state) < 0.95f, 0.0f, -1000.0f};
    if (w.thrown) {
      w.power = 120.0f + drawAt(state) * 100.0f;
      if (drawAt(state) < 0.9f) w.angle = along + (drawAt(state) * 2.0f - 1.0f) * 0.47123894f;
    }
    wants.push_back(w);
  }
  shake(10);
  EXPECT_EQ(qstl::rng::get_sim_state(), state) << "every draw in its order";
  EXPECT_EQ(stuck->mShakeCount, 0);
  Sticker* order[3] = {&c, &b, &a};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(order[i]->flicks.size(), wants[i].thrown ? 1u : 0u) << i;
    if (!wants[i].thrown) continue;
    EXPECT_FLOAT_EQ(order[i]->flicks[0].strength, wants[i].power);
    EXPECT_NEAR(order[i]->flicks[0].angle, wants[i].angle, 1e-5f);
  }
  for (Sticker* s : {&a, &b, &c}) s->endStick();
  navi->mStuckCount = 0;
  navi->mFsm->exec(navi);
  EXPECT_EQ(navi->getStateID(), NSID_Walk);
}

TEST_F(NaviStateDamageTest, AFlickAndASquashCueTheMusicsDamageDirector) {
  sound_scene_test::SoundScene sound(2, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  sound.bindTracks();
  TSSystem::DirectorBase* damage = TSM::getDamageDirector();
  ASSERT_NE(damage, nullptr);
  ASSERT_FALSE(damage->isOn());
  Navi* navi = walking();
  NaviFlickInitArg flick(nullptr, Vector3f(30.0f, 150.0f, 0.0f), 12.0f);
  navi->transit(NSID_Flick, &flick);
  EXPECT_TRUE(damage->isOn()) << "flicked";
  EXPECT_EQ(navi->mDamageCues, 1);
  damage->directOff();
  navi->transit(NSID_Walk, nullptr);
  navi->transit(NSID_Pressed, nullptr);
  ASSERT_EQ(navi->getStateID(), NSID_Pressed);
  EXPECT_TRUE(damage->isOn()) << "squashed";
  EXPECT_EQ(navi->mDamageCues, 2);
  EXPECT_EQ(panics_.only(), "");
}

// A hurt captain flinches with his upper body while his legs run their
// own motion.
TEST_F(NaviStateDamageTest, AHurtCaptainFlinchesWithHisUpperBodyOnly) {
  Navi* navi = walking();
  navi->mPrimaryAnimator.mMgr = navi->mSecondaryAnimator.mMgr = FakeTuff::sAnimMgr;
  navi->mLife = 100.0f;
  navi->takeDamage(10.0f);
  ASSERT_EQ(navi->getStateID(), NSID_Damaged);
  EXPECT_TRUE(navi->isMotion(4));
  ASSERT_NE(navi->mSecondaryAnimator.mCurrentAnim, nullptr);
  EXPECT_EQ(navi->mSecondaryAnimator.mCurrentAnim->mId, FakeTuff::kMotionDash);
  EXPECT_EQ(panics_.only(), "");
}

// Every hit the captain shows cues the music's damage director: a damage
// and a shown life loss; a silent life loss does not.
TEST_F(NaviStateDamageTest, EveryShownHitCuesTheMusicsDamageDirector) {
  sound_scene_test::SoundScene sound(2, [this](const auto& files) { kit().insertDisc(files); });
  ASSERT_TRUE(sound.ready());
  sound.bindTracks();
  TSSystem::DirectorBase* damage = TSM::getDamageDirector();
  ASSERT_NE(damage, nullptr);
  const struct {
    const char* hit;
    bool cued;
  } rows[] = {{"damage", true}, {"shown loss", true}, {"silent loss", false}};
  for (const auto& row : rows) {
    Navi* navi = walking();
    navi->mLife = 100.0f;
    damage->directOff();
    const int cues = navi->mDamageCues;
    if (row.hit[0] == 'd') {
      navi->takeDamage(10.0f);
    } else {
      navi->loseLife(10.0f, row.cued);
    }
    EXPECT_FLOAT_EQ(navi->mLife, 90.0f) << row.hit;
    EXPECT_EQ(damage->isOn(), row.cued) << row.hit;
    EXPECT_EQ(navi->mDamageCues - cues, row.cued ? 1 : 0) << row.hit;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
