// The title scene's objects: the base matrix and its widescreen stretch,
// the floor's wind weights, the camera rig's jump to its end and the
// creatures' animation player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bos/TTitleMgr.h"
#include "bos/bosT2TitleUnit.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/SystemFixture.h"

namespace {

using namespace bos::title;

class TitleSceneObjects : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
  }
};

TEST_F(TitleSceneObjects, TheBaseMatrixFollowsTheDirectionAndOnlyWideScreensStretchIt) {
  TObjBase obj;
  obj.mPosition[0] = 12.0f, obj.mPosition[1] = -34.0f;
  // A unit vector, so each axis of the matrix gets a length equal to the scale: 0.8 * 2 = 1.6 and
  // 0.6 * 2 = 1.2. The second position coordinate is negated into world z, so -34 becomes 34.
  obj.mDirection[0] = 0.6f, obj.mDirection[1] = 0.8f;
  obj.mScale = 2.0f;
  float m[3][4];
  obj.buildBaseMatrix(m);
  const float expected[3][4] = {{-1.6f, 0, 1.2f, 12}, {0, 2, 0, 0}, {-1.2f, 0, -1.6f, 34}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FLOAT_EQ(m[r][c], expected[r][c]) << r << "," << c;
  }
  // Up to 1.45 the factor stays 1; above that it is the scale divided by 1.45, so 1.6 gives about
  // 1.103 and there is no jump at the limit.
  const struct {
    float scale, k;
  } cases[] = {{1.0f, 1.0f}, {1.3f, 1.0f}, {1.45f, 1.0f}, {1.6f, 1.6f / 1.45f}, {3.6f, 3.6f / 1.45f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    EXPECT_FLOAT_EQ(widescreenStretch(c.scale), c.k);
    float s[3][4];
    // Built anew for each case, since the stretch changes the matrix in place and would otherwise
    // pile up.
    obj.buildBaseMatrix(s);
    stretchBaseMatrix(s, widescreenStretch(c.scale));
    for (int r = 0; r < 3; ++r) {
      // Only the first and third columns are multiplied. Height and translation stay, so an object
      // gets wider without moving.
      EXPECT_FLOAT_EQ(s[r][0], expected[r][0] * c.k);
      EXPECT_FLOAT_EQ(s[r][1], expected[r][1]);
      EXPECT_FLOAT_EQ(s[r][2], expected[r][2] * c.k);
      EXPECT_FLOAT_EQ(s[r][3], expected[r][3]);
    }
  }
}

TEST_F(TitleSceneObjects, AWindFadesInOverAFifthHoldsAndFadesOutOverTheLastFifth) {
  TMapBase map;
  map.init(30, 40);
  map.startWind(1.0f);  // 59 ticks
  ASSERT_EQ(map.mWindTimerStart, 59u);
  std::vector<float> weights;
  for (int i = 0; i < 59; ++i) {
    map.update();
    weights.push_back(map.mWeights[1]);
    // The two weights share a total of 1: whatever the wind gains, the other one gives up.
    EXPECT_FLOAT_EQ(map.mWeights[0] + map.mWeights[1], 1.0f);
  }
  // Tick n leaves 59 − n: w = n / 59.
  EXPECT_NEAR(weights[0], (1.0f / 59.0f) / 0.2f, 1e-5f);
  // Index 5 is tick 6, so w = 6/59, about 0.102, and the weight is about 0.51, halfway through the
  // fade in. Tick 53 below mirrors it in the fade out.
  EXPECT_NEAR(weights[5], (6.0f / 59.0f) / 0.2f, 1e-5f);
  EXPECT_FLOAT_EQ(weights[12], 1.0f);  // w = 13/59 > 0.2
  EXPECT_FLOAT_EQ(weights[46], 1.0f);  // w = 47/59 < 0.8
  EXPECT_NEAR(weights[52], 5.0f * (1.0f - 53.0f / 59.0f), 1e-5f);
  EXPECT_FLOAT_EQ(weights[58], 0.0f);
  // The tick that brings the weight to 0 still leaves the wind on; the update after it switches
  // the wind off.
  EXPECT_EQ(map.mWindOn, 1);
  map.update();
  EXPECT_EQ(map.mWindOn, 0);
  EXPECT_FLOAT_EQ(map.mWeights[1], 0.0f);
  EXPECT_FLOAT_EQ(TMapBase::windWeight(0.1f), 0.5f);
  EXPECT_FLOAT_EQ(TMapBase::windWeight(0.9f), 0.5f);
}

TEST_F(TitleSceneObjects, TheCameraRigJumpsToTheEndOfItsPath) {
  TBlackPlane rig;
  rig.resetAnimations(120, 90);
  // Each control ends two frames below the length it was given: 120 gives 118 and 90 gives 88.
  EXPECT_EQ(rig.mJointCtrl.mEnd, 118);
  EXPECT_EQ(rig.mColourCtrl.mEnd, 88);
  EXPECT_FLOAT_EQ(rig.mJointCtrl.mRate, 0.5f);
  rig.update();
  EXPECT_FLOAT_EQ(rig.mJointCtrl.mFrame, 0.5f);
  // At half a frame per update the longer path would take 236 updates. The jump puts each control
  // on its own end.
  rig.jumpToEnd();
  EXPECT_FLOAT_EQ(rig.mJointCtrl.mFrame, 118.0f);
  EXPECT_FLOAT_EQ(rig.mColourCtrl.mFrame, 88.0f);
}

TEST_F(TitleSceneObjects, FinishOnALoopPlaysOnToTheAnimationsEnd) {
  TAnimEntry entries[2];
  entries[0].init(40);  // end 38
  // The loop range is set after init and lies inside the animation, so the loop's end at 20
  // differs from the animation's end at 38.
  entries[0].mLoopStart = 10.0f;
  entries[0].mLoopEnd = 20.0f;
  entries[0].mLoop = 1;
  entries[1].init(12);
  TAnimFolder folder{entries, 2};
  TAnimPlayer player;
  player.bind(&folder);
  player.startAnim(0, 4.0f);  // two frames a tick
  player.advance();
  EXPECT_FLOAT_EQ(player.mFrame, 0.0f) << "stopped until played";
  player.play();
  EXPECT_EQ(player.mMode, TAnimPlayer::kLooping);
  float highest = 0.0f;
  // 40 ticks of two frames are 80 frames, enough to pass the loop's end several times.
  for (int i = 0; i < 40; ++i) {
    player.advance();
    highest = std::max(highest, player.mFrame);
  }
  EXPECT_LE(highest, 20.0f);
  // Finishing does not stop the player where it is: it leaves the loop and plays past frame 20 up
  // to 38.
  player.finish();
  int ticks = 0;
  while (player.mMode != TAnimPlayer::kFinished && ticks < 100) player.advance(), ++ticks;
  EXPECT_FLOAT_EQ(player.mFrame, 38.0f);
  player.play();
  EXPECT_EQ(player.mMode, TAnimPlayer::kFinished) << "a finished animation stays finished";
  // Starting an animation is what takes the player out of the finished state. This entry has no
  // loop, so play runs it straight to its end.
  player.startAnim(1, 1.0f);
  player.play();
  EXPECT_EQ(player.mMode, TAnimPlayer::kToEnd);

  TAnimPlayer unbound;
  unbound.bind(nullptr);
  unbound.startAnim(0, 1.0f);
  unbound.play();
  // The count covers the whole test: three messages, for the three calls on a player without a
  // folder.
  EXPECT_EQ(panics_.messages().size(), 3u);
}

}  // namespace

namespace {

TEST(TitleCamera, TheFieldOfViewIsCam4UpTo608By448AndWidensOnlyAboveTheHeight939) {
  constexpr float kNarrow = 608.0f / 448.0f;
  const struct {
    float aspect, height, fov;
  } cases[] = {
      {4.0f / 3.0f, 2000.0f, 35.0f},   // narrower than 608:448
      {kNarrow, 5000.0f, 35.0f},       // exactly 608:448
      {16.0f / 9.0f, 939.0f, 35.0f},   // wide, at the height 939
      {16.0f / 9.0f, 15.0f, 35.0f},    // wide, low
      // Wide and high: the extent shown at 939, never less than 608:448;
      // the arc tangent is the game's table one.
      {16.0f / 9.0f, 1200.0f,
       2.0f * atan2ByTable(std::max(kNarrow * std::tan(35.0f * 3.14159265f / 360.0f),
                                    939.0f * (16.0f / 9.0f) * std::tan(35.0f * 3.14159265f / 360.0f) / 1200.0f),
                           16.0f / 9.0f) *
           180.0f / 3.14159265f},
      {16.0f / 9.0f, 3000.0f,
       2.0f * atan2ByTable(kNarrow * std::tan(35.0f * 3.14159265f / 360.0f), 16.0f / 9.0f) * 180.0f / 3.14159265f},
  };
  // At 16:9 and height 1200 the extent term is about 0.439 against 0.428 for 608:448, so it
  // decides and the angle is about 27.7 degrees. At 3000 it has shrunk to about 0.175 and the
  // 608:448 term takes over, giving about 27.1.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.aspect << " at " << c.height);
    EXPECT_NEAR(bos::title::TTitleCameraMgr::fieldOfView(35.0f, c.aspect, c.height), c.fov, 1e-3f);
  }
  bos::title::TTitleCameraMgr camera;
  camera.mAspect = 16.0f / 9.0f;
  // The raised height of 115 is far below 939, so the angle stays at 35 although the aspect is
  // wide. The target lies one below the camera, and the up vector points along negative z.
  camera.update(5.0f, 100.0f, -7.0f);
  EXPECT_FLOAT_EQ(camera.mPosition.y, 115.0f) << "raised by cam1";
  EXPECT_FLOAT_EQ(camera.mTarget.y, 114.0f);
  EXPECT_FLOAT_EQ(camera.mUp.z, -1.0f);
  EXPECT_FLOAT_EQ(camera.mFieldOfView, 35.0f);
}

}  // namespace
