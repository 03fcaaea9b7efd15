// The captain's stick, cursor and whistle as the game runs them: the
// stick filter, the walk or stand by the stick, the cursor's circle, the
// ground under it, the whistle's growth and fade and its sweep.
#include <gtest/gtest.h>

#include <vector>

#include "Game/CellPyramid.h"
#include "plugProjectArvellU/NaviFixture.h"
#include "plugProjectArvellU/TestCreature.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace {

using navi_test::NaviWorldTest;

constexpr float kPi = 3.1415927f;

class NaviControlTest : public NaviWorldTest {
 protected:
  void SetUp() override {
    NaviWorldTest::SetUp();
    savedDelta_ = sys->mDeltaTime;
    sys->mDeltaTime = 1.0f / 30.0f;
    both();
  }
  void TearDown() override {
    sys->mDeltaTime = savedDelta_;
    NaviWorldTest::TearDown();
  }
  Vector3f filtered(float degrees, float magnitude) {
    const float a = degrees * kPi / 180.0f;
    Vector3f out;
    navi(0)->filterStick(Vector3f(musl_sinf(a) * magnitude, 0.0f, musl_cosf(a) * magnitude), out);
    return out;
  }
  float savedDelta_ = 0.0f;
};

TEST_F(NaviControlTest, TheFilterSnapsTheAngleCorrectsTheGateAndClampsTheLength) {
  const struct {
    float degrees;
    float magnitude;
    float outDegrees;
    float outLength;
  } table[] = {
      {0.0f, 0.09f, 0.0f, 0.0f},     // neutral
      {0.0f, 0.5f, 0.0f, 0.5f},      // on a gate axis: unchanged
      {0.0f, 0.9f, 0.0f, 1.0f},      // past the clamp 0.85
      {44.0f, 0.3f, 40.0f, 0.3f * 1.0324f},  // (sin 40 + sin 5) / sin 45
      {46.0f, 0.3f, 50.0f, 0.3f * 1.0324f},
      {180.0f, 0.5f, 180.0f, 0.5f},
      {-44.0f, 0.3f, 320.0f, 0.3f * 1.0324f},  // left of the stick: the mirror of 44
      {44.0f, 0.83f, 40.0f, 1.0f},    // the gate's lift takes it past the clamp
      {44.0f, 0.098f, 40.0f, 0.098f * 1.0324f},  // and out of the neutral zone
  };
  for (const auto& row : table) {
    const Vector3f out = filtered(row.degrees, row.magnitude);
    const float l = length(out);
    EXPECT_NEAR(l, row.outLength, 2e-3f) << row.degrees << " " << row.magnitude;
    if (row.outLength > 0.0f) {
      float a = atan2Radian(out.x, out.z) * 180.0f / kPi;
      if (a < -1.0f) a += 360.0f;
      EXPECT_NEAR(a, row.outDegrees, 0.2f) << row.degrees;
    }
  }
  // The octagonal gate at pi/8 (on the grid of a 22.5 degree snap).
  navi(0)->getParms()->mNaviParms.mSnapAngle.mValue = 22.5f;
  EXPECT_NEAR(length(filtered(22.5f, 0.5f)) / 0.5f, 1.0824f, 2e-3f);
}

TEST_F(NaviControlTest, TheStickWalksStandsOrLeavesTheCaptainAlone) {
  Game::Navi* captain = navi(0);
  const float dt = sys->mDeltaTime;
  const struct {
    float stick;
    bool dash;
    float speed;
    float cursorStep;
  } table[] = {{0.09f, false, 0.0f, 0.0f},     {0.5f, false, 0.0f, 300.0f},
               {0.64f, false, 0.0f, 300.0f},    {0.66f, false, 0.66f * 160.0f, 300.0f},
               {0.9f, false, 160.0f, 300.0f},   {0.9f, true, 240.0f, 300.0f}};
  for (const auto& row : table) {
    captain->mFaceDir = kPi / 2.0f;  // facing +x, the cursor ahead on +z
    captain->mWhistle->mOffset = Vector3f(0.0f, 0.0f, 20.0f);
    captain->mIdleTime = 0.0f;
    navi_test::equip(row.dash ? 7 : -1);
    press(0, 0, 0, 0, 0.0f, row.stick);
    captain->moveByStick();
    EXPECT_NEAR(length(captain->mTargetVelocity), row.speed, 1e-3f) << row.stick;
    EXPECT_NEAR(captain->mWhistle->mOffset.z - 20.0f, row.cursorStep * dt, 1e-3f) << row.stick;
    if (row.stick < 0.1f) {
      EXPECT_FLOAT_EQ(captain->mIdleTime, dt) << "a neutral stick lets the idle time grow";
      EXPECT_FLOAT_EQ(captain->mFaceDir, kPi / 2.0f);
    } else if (row.stick < 0.65f) {
      // A fifth of the way toward the cursor.
      EXPECT_NEAR(captain->mFaceDir, kPi / 2.0f - 0.2f * (kPi / 2.0f), 1e-3f);
      EXPECT_FALSE(captain->isAutoFacing());
    } else {
      EXPECT_TRUE(captain->isAutoFacing());
    }
  }
}

TEST_F(NaviControlTest, TheCursorNeverLeavesItsCircleAndSlidesAlongIt) {
  Game::Navi* captain = navi(0);
  captain->mWhistle->mOffset = Vector3f(0.0f, 0.0f, 50.0f);
  for (int i = 0; i < 60; ++i) captain->mWhistle->update(Vector3f(0.0f, 0.0f, 1.0f), false);
  const Vector3f out = captain->mWhistle->mOffset;
  EXPECT_LT(length(out), 100.0f);
  EXPECT_GE(length(out), 89.99f) << "a step that would reach the rim is taken back";
  // Pushed sideways at the rim it goes round.
  for (int i = 0; i < 30; ++i) captain->mWhistle->update(Vector3f(1.0f, 0.0f, 0.0f), false);
  const Vector3f slid = captain->mWhistle->mOffset;
  EXPECT_GT(slid.x, 50.0f);
  EXPECT_LT(length(slid), 100.5f);
  // Locked, it sits on the captain.
  captain->mWhistle->update(Vector3f(1.0f, 0.0f, 0.0f), true);
  EXPECT_FLOAT_EQ(length(captain->mWhistle->mOffset), 0.0f);
}

TEST_F(NaviControlTest, WithoutMapOrPlatformsTheGroundIsZeroAndTheNormalStays) {
  Game::NaviWhistle& whistle = *navi(0)->mWhistle;
  whistle.mOffset = Vector3f(10.0f, 0.0f, 20.0f);
  whistle.mFloorOffset = Vector3f(0.0f, 0.8f, 0.6f);
  whistle.updatePosition();
  EXPECT_FLOAT_EQ(whistle.mPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(whistle.mPosition.y, 0.8f);
  EXPECT_FLOAT_EQ(whistle.mPosition.z, 20.6f);
  EXPECT_FLOAT_EQ(whistle.mFloorOffset.y, 0.8f);
}

TEST_F(NaviControlTest, TheWhistleGrowsFadesAndRestartsFromItsSmallestRadius) {
  Game::NaviWhistle& whistle = *navi(0)->mWhistle;
  // With a standing clock the timer is read as set.
  sys->mDeltaTime = 0.0f;
  const struct {
    float timer;
    bool wide;
    float radius;
  } table[] = {{0.0f, false, 5.0f}, {0.225f, false, 47.5f}, {0.45f, false, 90.0f}, {0.45f, true, 200.0f}};
  for (const auto& row : table) {
    whistle.mState = Game::NaviWhistle::kIdle;
    whistle.start();
    EXPECT_FLOAT_EQ(whistle.mRadius, 5.0f);
    navi_test::equip(row.wide ? 2 : -1);
    whistle.mTime = row.timer;
    whistle.updateWhistle();
    EXPECT_NEAR(whistle.mRadius, row.radius, 1e-3f) << row.timer << " " << row.wide;
  }
  EXPECT_EQ(whistle.mColour[0], 80);
  EXPECT_EQ(whistle.mColour[1], 10);
  EXPECT_EQ(whistle.mColour[2], 255);
  navi_test::equip(-1);

  // Blowing at 1/30 s: past 0.45 s it fades for 1 s, then idles at 10.
  sys->mDeltaTime = 1.0f / 30.0f;
  whistle.mState = Game::NaviWhistle::kIdle;
  whistle.start();
  int ticks = 0;
  while (whistle.mState == Game::NaviWhistle::kBlowing && ticks < 100) {
    whistle.updateWhistle();
    ++ticks;
  }
  EXPECT_EQ(ticks, 14);
  EXPECT_GT(whistle.mRadius, 85.0f);
  for (int i = 0; i < 10; ++i) whistle.updateWhistle();
  EXPECT_EQ(whistle.mState, Game::NaviWhistle::kFading);
  EXPECT_LT(whistle.mColour[3], 120);
  // Blowing again while it fades restarts from 5.
  whistle.start();
  EXPECT_EQ(whistle.mState, Game::NaviWhistle::kBlowing);
  EXPECT_FLOAT_EQ(whistle.mRadius, 5.0f);
  whistle.stop();
  EXPECT_EQ(whistle.mReleased, 1);
  ticks = 0;
  while (!whistle.isIdle() && ticks < 100) {
    whistle.updateWhistle();
    ++ticks;
  }
  EXPECT_TRUE(ticks == 30 || ticks == 31) << ticks;
  EXPECT_FLOAT_EQ(whistle.mRadius, 10.0f);
  whistle.updateWhistle();
  EXPECT_EQ(whistle.mColour[1], 120) << "the idle colour";
}

// Initialised facing 90 degrees: the cursor half its circle (p046 / 2)
// ahead, the init colour; a fading circle's alpha follows the time left.
TEST_F(NaviControlTest, InitPutsTheCursorAheadAndAFadingCircleLosesItsAlphaByTheTimeLeft) {
  Game::Navi* captain = navi(0);
  captain->mFaceDir = kPi / 2.0f;
  Game::NaviWhistle& whistle = *captain->mWhistle;
  whistle.mState = Game::NaviWhistle::kFading;
  whistle.init();
  EXPECT_EQ(whistle.mState, Game::NaviWhistle::kIdle);
  EXPECT_FLOAT_EQ(whistle.mRadius, 10.0f);
  const std::uint8_t colour[4] = {255, 150, 0, 120};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(whistle.mColour[i], colour[i]) << i;
  const float half = captain->getParms()->mNaviParms.mCursorMaxRadius() * 0.5f;
  EXPECT_FLOAT_EQ(half, 50.0f);
  EXPECT_NEAR(whistle.mOffset.x, half, 1e-3f);
  EXPECT_NEAR(whistle.mOffset.z, 0.0f, 1e-3f);

  // Fading over p003 = 1 s at 1/30 s: each frame shows
  // int((1 - t / p003) * 120) for the time t before it advances.
  whistle.start();
  whistle.stop();
  for (int frame = 0; frame < 30; ++frame) {
    const float t = whistle.mTime;
    whistle.updateWhistle();
    EXPECT_EQ(whistle.mColour[3], static_cast<int>((1.0f - t / 1.0f) * 120.0f)) << frame;
  }
}

struct CalledCreature : public world_test::TestCreature {
  bool stimulate(Game::Interaction& interaction) override {
    ++calls;
    return interaction.actCommon(this);
  }
  int calls = 0;
};

TEST_F(NaviControlTest, TheSweepCallsEverythingInTheCircleButTheCaptain) {
  const float rect[4] = {-1000.0f, -1000.0f, 1000.0f, 1000.0f};
  auto* pyramid = new Game::CellPyramid();
  pyramid->create(rect, 100.0f);
  Game::cellMgr = pyramid;
  Game::Navi* captain = navi(0);
  captain->mWhistle->mOffset = Vector3f(0.0f, 0.0f, 0.0f);
  captain->mWhistle->updatePosition();
  captain->mWhistle->mRadius = 50.0f;
  captain->updateCell();
  std::vector<CalledCreature> things(3);
  const float at[3] = {20.0f, 45.0f, 80.0f};
  for (int i = 0; i < 3; ++i) {
    things[i].mPos = Vector3f(at[i], 0.0f, 0.0f);
    things[i].mRadius = 2.0f;
    things[i].updateCell();
  }
  captain->sweepWhistle();
  EXPECT_EQ(things[0].calls, 1);
  EXPECT_EQ(things[1].calls, 1);
  EXPECT_EQ(things[2].calls, 0);
  for (auto& thing : things) thing.exitCell();
  captain->exitCell();
  Game::cellMgr = nullptr;
  delete pyramid;
}

}  // namespace
