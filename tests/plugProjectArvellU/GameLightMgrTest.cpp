// The game lights: the light file's versions, the time-of-day blends, the
// flashlight's fade, the afternoon pulse, the event lights and their
// handles, the viewport placement and what reaches the VX light and fog
// state.
#include "Game/GameLightMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Game/GameSystem.h"
#include "Game/PlayData.h"
#include "Game/TimeMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "sysCommonU/Camera.h"
#include "sysCommonU/Stream.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Viewport.h"

namespace {

using Game::GameLightEventArg;
using Game::GameLightMgr;

// A camera standing at a fixed place.
struct FixedCamera : public Camera {
  Vector3f getPosition() override { return mAt; }
  Vector3f mAt{0.0f, 0.0f, 0.0f};
};

// Builds one block of tagged lines for red, green, blue and alpha, closed by {_eof}. colour(40,
// 41, 42, 255) puts 40 under u800 and 255 under u803. Because each block carries its own
// terminator, the settings below are made by plain concatenation, and the order of the calls is
// the order in the file.
std::string colour(int r, int g, int b, int a) {
  return "{u800} 4 " + std::to_string(r) + "\n{u801} 4 " + std::to_string(g) + "\n{u802} 4 " + std::to_string(b) +
         "\n{u803} 4 " + std::to_string(a) + "\n{_eof}\n";
}
// std::to_string writes a float with six decimals, so a start of 1000 becomes 1000.000000 in the
// text.
std::string fog(float start, float end) {
  return "{f000} 4 " + std::to_string(start) + "\n{f001} 4 " + std::to_string(end) + "\n{_eof}\n";
}
// A block with a single value. The tag is passed in because the sun block is written with f000 in
// one place and with f002 in another.
std::string one(const char* id, float v) { return std::string("{") + id + "} 4 " + std::to_string(v) + "\n{_eof}\n"; }

// The ten blocks of a flashlight setting whose values all start at `base`.
std::string spotSetting(int base) {
  // The blocks are read by position, so this order must match the reader. With base 40 the
  // distance is 4000, the first spot colour is 40, 41, 42, its cutoff 50, the second colour 43,
  // 44, 45, the second cutoff 60, the fog 1040 to 5040 and the shadow 55, 56, 57 with alpha 99. No
  // two colour blocks share a value, so a block read into the wrong place shows up.
  return one("f000", 100.0f * base) + colour(base, base + 1, base + 2, 255) + one("f000", 10.0f + base) +
         colour(base + 3, base + 4, base + 5, 255) + one("f000", 20.0f + base) + colour(base + 6, base + 7, base + 8, 255) +
         colour(base + 9, base + 10, base + 11, 255) + colour(base + 12, base + 13, base + 14, 255) +
         fog(1000.0f + base, 5000.0f + base) + colour(base + 15, base + 16, base + 17, 99);
}

// The seven blocks of a time setting: main (v, v, v), the others offset.
std::string timeSetting(int v) {
  // The order is main, sub, specular, ambient, fog colour, fog range, shadow. For v = 20 the main
  // light is 20, the ambient 23, the shadow 25 and the fog 2000 to 4000. The offsets are the same
  // in each setting, so they survive a blend between two settings and identify the block a result
  // came from.
  return colour(v, v, v, 255) + colour(v + 1, v + 1, v + 1, 255) + colour(v + 2, v + 2, v + 2, 255) +
         colour(v + 3, v + 3, v + 3, 255) + colour(v + 4, v + 4, v + 4, 255) + fog(100.0f * v, 200.0f * v) +
         colour(v + 5, v + 5, v + 5, 128);
}

class GameLights : public system_test::SystemTest {
 protected:
  // The manager reads the clock through mTimeMgr and the captain's items through the global play
  // data, so both are put in place before a test can call update().
  void SetUp() override {
    SystemTest::SetUp();
    // One update is 1/30 second. The tick counts in the tests below rest on this: a fade of 0.1 s
    // takes 3 updates.
    sys->mDeltaTime = 2.0f / 60.0f;
    Game::playData = &play_;
    lights_.mTimeMgr = &time_;
  }
  // The global points into this fixture, so it is cleared before the member it names is destroyed.
  void TearDown() override {
    Game::playData = nullptr;
    SystemTest::TearDown();
  }
  // The cast only satisfies the stream's non-const parameter. The stream reads straight from the
  // string's buffer, so the text has to live until loadSettings() returns.
  void load(const std::string& text) {
    RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
    lights_.loadSettings(stream);
  }
  // A sun file with night 20, morning 60, day 100, evening 140, demo 180.
  void loadSun() { load("0001\n0\n" + one("f000", 20000.0f) + timeSetting(20) + timeSetting(60) + timeSetting(100) + timeSetting(140) + timeSetting(180)); }
  // Writes the clock's fields directly and does not run it. Period, ratio and hour are independent
  // here, so a test may pair values that a running clock would not produce together.
  void at(int period, float ratio, float hour = 10.0f) {
    time_.mPeriod = period;
    time_.mPeriodRatio = ratio;
    time_.mHour = hour;
  }

  // The clock and play data are declared before the manager that points at them, so they are
  // destroyed after it.
  Game::PlayData play_;
  Game::TimeMgr time_;
  GameLightMgr lights_;
};

TEST_F(GameLights, Version0000ReadsOnlyTheFlashlightOnSettingAndAnUnknownVersionIsFatal) {
  // The text holds two settings although version 0000 takes only the first. The values starting at
  // 70 are there to show that they do not reach the off setting.
  load("0000\n1\n" + spotSetting(40) + spotSetting(70));
  EXPECT_EQ(lights_.mIsFlashlightArea, 1);
  EXPECT_EQ(lights_.mFlashlightOn.mSpot1.mRed(), 40);
  EXPECT_EQ(lights_.mFlashlightOn.mShadow.mBlue(), 57);
  EXPECT_FLOAT_EQ(lights_.mFlashlightOn.mFog.mEnd(), 5040.0f);
  EXPECT_EQ(lights_.mFlashlightOff.mSpot1.mRed(), 155) << "the off setting keeps its defaults";
  EXPECT_FLOAT_EQ(lights_.mFlashlightOff.mMove.mDistance(), 1000.0f);

  GameLightMgr both;
  // The same two settings under version 0001 fill both: the off setting's first red is 70 and its
  // second cutoff is 20 + 70 = 90.
  const std::string text = "0001\n1\n" + spotSetting(40) + spotSetting(70);
  RamStream stream(const_cast<char*>(text.data()), static_cast<int>(text.size()));
  both.loadSettings(stream);
  EXPECT_EQ(both.mFlashlightOff.mSpot1.mRed(), 70);
  EXPECT_FLOAT_EQ(both.mFlashlightOff.mSpot2Parms.mCutoff(), 90.0f);

  GameLightMgr unknown;
  const std::string bad = "0002\n1\n" + spotSetting(40);
  RamStream badStream(const_cast<char*>(bad.data()), static_cast<int>(bad.size()));
  unknown.loadSettings(badStream);
  // The version is reported as its four characters packed into one hexadecimal number: '0' is 30
  // and '2' is 32, so "0002" prints as 30303032.
  EXPECT_EQ(panics_.only(), "Unknown version [30303032]");
  // Nothing after a refused version is stored, so red is still the default 155 and not the 40 in
  // the text.
  EXPECT_EQ(unknown.mFlashlightOn.mSpot1.mRed(), 155);
}

TEST_F(GameLights, TheMorningBlendsNightToMorningToDayAndRoundsHalvesAwayFromZero) {
  loadSun();
  // Morning and evening each blend in two halves. Morning at 0.25 is halfway through the first
  // half, 20 + (60 - 20) x 0.5 = 40, and at 0.75 halfway through the second, 60 + (100 - 60) x 0.5
  // = 80. Evening at 0.25 lies between day and evening, (100 + 140) / 2 = 120, and at 0.75 between
  // evening and night, (140 + 20) / 2 = 80. Night and day do not depend on the ratio.
  const struct {
    int period;
    float ratio;
    int main;
    float fogStart;
  } cases[] = {
      {Game::TimeMgr::kMorning, 0.5f, 60, 6000.0f},   // exactly the morning
      {Game::TimeMgr::kMorning, 0.25f, 40, 4000.0f},  // halfway from night
      {Game::TimeMgr::kMorning, 0.75f, 80, 8000.0f},  // halfway to day
      {Game::TimeMgr::kNight, 0.9f, 20, 2000.0f},     {Game::TimeMgr::kDay, 0.3f, 100, 10000.0f},
      {Game::TimeMgr::kEvening, 0.25f, 120, 12000.0f}, {Game::TimeMgr::kEvening, 0.75f, 80, 8000.0f},
  };
  for (const auto& c : cases) {
    at(c.period, c.ratio);
    lights_.mDayFlags |= 2;
    lights_.update();
    EXPECT_EQ(lights_.mMainLightColor[0], c.main) << c.period << " " << c.ratio;
    // The sub, ambient and shadow values keep their offsets of 1, 3 and 5 from the main light,
    // which shows that each block is blended with its own counterpart.
    EXPECT_EQ(lights_.mSubLightColor[0], c.main + 1) << c.period << " " << c.ratio;
    EXPECT_EQ(lights_.mAmbientColor[0], c.main + 3) << c.period << " " << c.ratio;
    EXPECT_EQ(lights_.mShadowColor.r, c.main + 5) << c.period << " " << c.ratio;
    EXPECT_NEAR(lights_.mFogStart, c.fogStart, 0.5f) << c.period << " " << c.ratio;
  }
  // 20 + 40 x 0.0625 = 22.5 goes up; the rounding helper is symmetric.
  at(Game::TimeMgr::kMorning, 0.03125f);
  // The ratio 0.03125 is 1/32 and exact in binary, so the blend lands on 22.5 itself and the test
  // really meets the halfway case.
  lights_.update();
  EXPECT_EQ(lights_.mMainLightColor[0], 23);
  EXPECT_EQ(Game::roundHalfAway(-2.5f), -3);
  EXPECT_EQ(Game::roundHalfAway(2.49f), 2);
}

TEST_F(GameLights, TheFlashlightFadesInOverAHundredTicksAndOutAgain) {
  load("0001\n1\n" + spotSetting(40) + spotSetting(70));
  lights_.update();
  // Red 70 comes from the second setting in the file, since the captain does not have the
  // flashlight yet.
  EXPECT_EQ(lights_.mMainLightColor[0], 70) << "without it: the off setting";
  play_.setNaviItem(0, 4);
  // Each update moves the factor by about 0.01, so after 99 it is near 0.99 and the hundredth
  // brings it to 1. The bound 0.995 lies between the two and tolerates the summed float error.
  for (int i = 0; i < 99; ++i) lights_.update();
  EXPECT_LT(lights_.mFlashlightFactor, 0.995f);
  lights_.update();
  EXPECT_NEAR(lights_.mFlashlightFactor, 1.0f, 1e-5f);
  EXPECT_EQ(lights_.mMainLightColor[0], 40);
  // Blue of the second spot colour, 40 + 5. The cutoff below is 10 + 40 and the fog end 5000 + 40,
  // so colours, angles and range all follow the same factor.
  EXPECT_EQ(lights_.mSubLightColor[2], 45);
  EXPECT_NEAR(lights_.mMainCutoff, 50.0f, 1e-3f);
  EXPECT_NEAR(lights_.mFogEnd, 5040.0f, 0.01f);
  EXPECT_EQ(lights_.mShadowColor.a, 99) << "the shadow is always the on setting's";
  // Clearing both flag bytes of captain 0 takes the item away again, and the factor then needs the
  // same hundred updates to return to the off setting.
  play_.mNaviItemFlags[0][0] = play_.mNaviItemFlags[0][1] = 0;
  for (int i = 0; i < 100; ++i) lights_.update();
  EXPECT_EQ(lights_.mMainLightColor[0], 70);
}

TEST_F(GameLights, TheAfternoonPulseRunsOncePerManager) {
  loadSun();
  // Half past twelve is too early for the pulse. At 13.2 the next update starts it.
  at(Game::TimeMgr::kDay, 0.2f, 12.5f);
  lights_.update();
  EXPECT_EQ(lights_.getActiveEventCount(), 0);
  at(Game::TimeMgr::kDay, 0.3f, 13.2f);
  lights_.update();
  ASSERT_EQ(lights_.getActiveEventCount(), 1);
  // The only active event is the head of the list. The reference is used just for the checks
  // before the loop, because the record is freed once the pulse ends.
  const Game::GameLightEventNode& pulse = *lights_.mActiveEvents;
  EXPECT_EQ(pulse.mMode, 0x03);
  EXPECT_EQ(pulse.mTargets, GameLightMgr::kTargetMain);
  EXPECT_FLOAT_EQ(pulse.mColour[1], 1.25f);
  EXPECT_FLOAT_EQ(pulse.mFadeIn, 3.0f);
  // 400 updates are about 13.3 seconds, enough for the pulse to end. The hour stays at 14, past
  // the starting time, so a pulse that could start twice would be active again at the end.
  for (int i = 0; i < 400; ++i) {
    at(Game::TimeMgr::kDay, 0.4f, 14.0f);
    lights_.update();
  }
  EXPECT_EQ(lights_.getActiveEventCount(), 0) << "it ran its course and was not started again";
}

TEST_F(GameLights, EventLightsFadeHoldAndReleaseAndTheEleventhIsRefused) {
  loadSun();
  at(Game::TimeMgr::kDay, 0.1f, 9.0f);
  GameLightEventArg arg;
  // Released from the start, so the light does not wait for its owner: it fades in, is held for
  // one tick and fades out by itself.
  arg.mMode = GameLightMgr::kEventReleased;
  arg.mTargets = GameLightMgr::kTargetAmbient;
  arg.mColour[0] = arg.mColour[1] = arg.mColour[2] = 255.0f;
  arg.mFadeIn = 0.1f;
  arg.mFadeOut = 0.1f;
  Game::GameLightEventHandle handle = lights_.startEventLight(arg);
  ASSERT_TRUE(handle);
  std::vector<int> states;
  // The state is recorded after each update, so the last entry is the 0 of the freed record and
  // the live check then ends the loop. The limit of 8 stops the test from hanging if the light
  // never ends.
  for (int i = 0; i < 8 && lights_.isEventLightLive(handle); ++i) {
    lights_.update();
    states.push_back(handle.mNode->mState);
  }
  // Fading in over 0.1 s (3 ticks), one held tick, then fading out.
  EXPECT_EQ(states, (std::vector<int>{1, 1, 2, 3, 3, 3, 0}));
  EXPECT_EQ(lights_.getActiveEventCount(), 0);

  // A recycled record answers no longer to its old handle.
  arg.mMode = 0;
  // Without the released bit this light stays until its owner lets it go, which is what the two
  // release calls below tell apart.
  Game::GameLightEventHandle again = lights_.startEventLight(arg);
  EXPECT_EQ(again.mNode, handle.mNode) << "the freed record is handed out again";
  // Both handles hold the same record pointer, so the pointer alone cannot show which is current.
  // The old handle must be recognised as stale by what else it carries.
  lights_.releaseEventLight(handle);
  EXPECT_EQ(again.mNode->mMode & GameLightMgr::kEventReleased, 0) << "the stale owner reaches nothing";
  lights_.releaseEventLight(again);
  EXPECT_NE(again.mNode->mMode & GameLightMgr::kEventReleased, 0);

  // The light behind the second handle is marked released, but no update has run since, so it
  // still takes a place. Nine more make ten.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(lights_.startEventLight(arg)) << i;
  EXPECT_EQ(lights_.getActiveEventCount(), 10);
  EXPECT_FALSE(lights_.startEventLight(arg)) << "the eleventh";
}

TEST_F(GameLights, AnEventLightBeyondItsRadiusChangesNothingButRunsItsStates) {
  loadSun();
  at(Game::TimeMgr::kDay, 0.1f, 9.0f);
  lights_.mDayFlags |= 2;
  lights_.update();
  // The day's fog red before the event, taken as the reference because the event targets only the
  // fog colour.
  const std::uint8_t before = lights_.mFogColor[0];
  FixedCamera camera;
  // 600 units from the source, outside the radius of 500.
  camera.mAt = Vector3f(0.0f, 0.0f, 600.0f);
  lights_.mCamera = &camera;
  const Vector3f source(0.0f, 0.0f, 0.0f);
  GameLightEventArg arg;
  arg.mMode = GameLightMgr::kEventDistance;
  arg.mTargets = GameLightMgr::kTargetFog;
  arg.mColour[0] = 255.0f;
  arg.mFadeIn = 0.05f;
  arg.mPosition = &source;
  arg.mRadius = 500.0f;
  Game::GameLightEventHandle handle = lights_.startEventLight(arg);
  // The fade of 0.05 s is 1.5 ticks, so four updates are more than enough to reach the held state
  // although the light has no visible effect.
  for (int i = 0; i < 4; ++i) lights_.update();
  EXPECT_EQ(handle.mNode->mState, Game::GameLightEventNode::kHeld);
  EXPECT_EQ(lights_.mFogColor[0], before);
  camera.mAt = Vector3f(0.0f, 0.0f, 250.0f);
  lights_.update();
  EXPECT_GT(lights_.mFogColor[0], before) << "within the radius it tints";
}

TEST_F(GameLights, AFlashlightAreaTakesOnlyViewportsZeroAndOneAndFollowsTheCameraOneCallLate) {
  load("0001\n1\n" + spotSetting(4) + spotSetting(7));
  lights_.update();
  FixedCamera camera;
  camera.mAt = Vector3f(10.0f, 20.0f, 30.0f);
  Viewport viewport;
  viewport.mCamera = &camera;
  viewport.mIndex = 0;
  // setViewport() places the lights from the stored camera position and takes up the current one
  // for the next call. The first call therefore gives 0 + 700, although the camera already stands
  // at y = 20.
  lights_.setViewport(&viewport);
  EXPECT_FLOAT_EQ(lights_.mMainLight.mPosition.y, 700.0f) << "the stored position, still zero, plus 700";
  camera.mAt = Vector3f(1.0f, 2.0f, 3.0f);
  lights_.setViewport(&viewport);
  // The second call uses the first camera position, (10, 20, 30), and not the new one: the main
  // light is at 20 + 700 = 720 and the sub light at 20 - 700 = -680.
  EXPECT_FLOAT_EQ(lights_.mMainLight.mPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(lights_.mMainLight.mPosition.y, 720.0f);
  EXPECT_FLOAT_EQ(lights_.mSubLight.mPosition.y, -680.0f);
  EXPECT_EQ(lights_.mMainLight.mSpotFunction, 3);
  viewport.mIndex = 2;
  lights_.setViewport(&viewport);
  EXPECT_EQ(panics_.only(), "illegal vp-id (2)\n");
}

TEST_F(GameLights, TheDefaultColoursAndFogRangeReachTheVXState) {
  // No file is loaded here, so the expected colours are the defaults of the settings.
  at(Game::TimeMgr::kDay, 0.5f, 12.0f);
  lights_.mDayFlags |= 2;
  lights_.update();
  EXPECT_EQ(lights_.mMainLightColor[0], 200);
  EXPECT_EQ(lights_.mSpecLightColor[1], 255);
  EXPECT_EQ(lights_.mAmbientColor[2], 32);
  EXPECT_EQ(lights_.mShadowColor.a, 128);
  float projection[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}};
  q2d_test::DecodedVX expected;
  // The expected fog registers are made by running a separate FogMgr with the default range and
  // grey through the same decoder. This avoids writing encoded values into the test, and both
  // sides must use the same near plane, far plane and projection.
  ASSERT_TRUE(expected.run([&] {
    FogMgr reference;
    reference.mStartZ = 1000.0f;
    reference.mEndZ = 15000.0f;
    const std::uint8_t grey[4] = {127, 127, 127, 255};
    reference.setColor(grey);
    reference.set(1.0f, 20000.0f, projection);
  }));
  const vesper::vx::FogState wanted = expected.state().fog;
  q2d_test::DecodedVX decoded;
  Matrix34 view;
  // A zero translation makes the view an identity, so it does not move the lights.
  view.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  ASSERT_TRUE(decoded.run([&] {
    lights_.set(view);
    // The fog is sent by its own call because it needs the projection and the near and far planes,
    // which set(view) is not given.
    lights_.mFog.set(1.0f, 20000.0f, projection);
  }));
  const vesper::vx::VxState& state = decoded.state();
  EXPECT_NEAR(state.lights[0].color[0], 200.0f / 255.0f, 1e-3f) << "the main light, VX light 0";
  EXPECT_NEAR(state.lights[7].color[1], 1.0f, 1e-3f) << "the specular light, VX light 7";
  EXPECT_EQ(state.fog.type, 2u);
  EXPECT_EQ(state.fog.a_raw, wanted.a_raw);
  EXPECT_EQ(state.fog.b_mag, wanted.b_mag);
  EXPECT_EQ(state.fog.c_bits, wanted.c_bits) << "the range 1000 to 15000";
  EXPECT_NEAR(state.fog.color[0], 127.0f / 255.0f, 1e-3f);
}

// A value read as infinite or not a number, in a text file or a binary
// one, is refused with one report line and the setting keeps its default;
// the values around it are read.
TEST_F(GameLights, ASettingThatIsNotAFiniteNumberKeepsItsDefault) {
  const float inf = std::numeric_limits<float>::infinity();
  // 1e39 is an ordinary number in the text but lies above the largest float, about 3.4e38, so it
  // cannot be stored as a finite value. In the rows with a null token, the second field is written
  // into the binary file instead.
  const struct {
    const char* text;  // the token in a text file, or null for a binary one
    float bits;
  } rows[] = {
      {"inf", 0.0f}, {"nan", 0.0f}, {"1e39", 0.0f}, {nullptr, inf}, {nullptr, -inf},
      {nullptr, std::numeric_limits<float>::quiet_NaN()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text != nullptr ? row.text : std::to_string(row.bits));
    GameLightMgr read;
    // The refusal is reported on standard output and not as a panic, so the output is captured
    // around the read.
    testing::internal::CaptureStdout();
    if (row.text != nullptr) {
      // The night's fog starts at the bad value.
      const std::string sun = "0001\n0\n" + one("f002", 150.0f) + colour(20, 20, 20, 255) + colour(21, 21, 21, 255) +
                              colour(22, 22, 22, 255) + colour(23, 23, 23, 255) + colour(24, 24, 24, 255) +
                              "{f000} 4 " + row.text + "\n{f001} 4 4000.0\n{_eof}\n" + colour(25, 25, 25, 128) +
                              timeSetting(60) + timeSetting(100) + timeSetting(140) + timeSetting(180);
      RamStream stream(const_cast<char*>(sun.data()), static_cast<int>(sun.size()));
      read.loadSettings(stream);
    } else {
      static std::uint8_t block[4096];
      GameLightMgr source;
      // The values around the bad one are set to something other than what the checks would accept
      // by accident, so finding them in the result shows that they were read.
      source.mSunMove.mSunset.mValue = 150.0f;
      source.mTimes[0].mMain.mRed.mValue = 20;
      source.mTimes[0].mFog.mStart.mValue = row.bits;
      source.mTimes[0].mFog.mEnd.mValue = 4000.0f;
      source.mTimes[1].mMain.mRed.mValue = 60;
      RamStream out(block, sizeof block);
      // The binary file has the same layout as the text: version, area flag, the sun block, then
      // five time settings of seven blocks.
      FourCharId(makeFourCharId("0001")).write(out);
      out.writeByte(0);
      source.mSunMove.write(out);
      for (Game::GameLightTimeSetting& time : source.mTimes) {
        Parameters* blocks[] = {&time.mMain, &time.mSub,  &time.mSpecular, &time.mAmbient,
                                &time.mFogColor, &time.mFog, &time.mShadow};
        for (Parameters* b : blocks) b->write(out);
      }
      // The input ends where the writing ended. Equal positions afterwards mean that the refused
      // value was still consumed, so the values behind it stay aligned.
      RamStream in(block, out.mPosition);
      read.read(in);
      EXPECT_EQ(in.mPosition, out.mPosition);
    }
    // Comparing the whole output also proves that the line appears only once per file.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "gameLightMgr: the {f000} value of GameFogParms is not a finite number; 1000 is kept\n");
    EXPECT_FLOAT_EQ(read.mTimes[0].mFog.mStart(), 1000.0f) << "the default";
    EXPECT_FLOAT_EQ(read.mTimes[0].mFog.mEnd(), 4000.0f) << "the value after it";
    EXPECT_FLOAT_EQ(read.mSunMove.mSunset(), 150.0f) << "the block before";
    EXPECT_EQ(read.mTimes[0].mMain.mRed(), 20);
    EXPECT_EQ(read.mTimes[1].mMain.mRed(), 60) << "the setting after";
  }

  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
