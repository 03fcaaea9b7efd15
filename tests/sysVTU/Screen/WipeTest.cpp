// Wipes and faders: their alpha curves, when they stop, the out-in fader's
// two phases and the shown and covered answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sysVTU/SystemFixture.h"
#include "sysVTU/Wipe.h"

namespace {

std::vector<int> gAlphas;

class Wipe : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    gAlphas.clear();
    sys->mDeltaTime = 1.0f / 60.0f;
    previous_ = WipeBase::setFillFunction([](std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t a) {
      gAlphas.push_back(a);
    });
  }
  void TearDown() override {
    WipeBase::setFillFunction(previous_);
    SystemTest::TearDown();
  }
  // Frames of update until the fader stops (at most `limit`).
  static int runToStop(WipeBase& w, int limit = 1000) {
    int frames = 0;
    while (w.isActive() && frames < limit) {
      w.update();
      ++frames;
    }
    return frames;
  }
  WipeBase::FillFunction previous_ = nullptr;
};

TEST_F(Wipe, AlphaCurves) {
  struct Row {
    float p;
    int in, out;
  } rows[] = {
      {0.0f, 255, 0},   {0.1f, 255, 31},  {0.19f, 255, 60}, {0.2f, 255, 63},   {0.5f, 160, 159},
      {0.8f, 64, 255},  {0.81f, 61, 255}, {1.0f, 0, 255},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(WipeInFader::alphaAt(r.p), r.in) << r.p;
    EXPECT_EQ(WipeOutFader::alphaAt(r.p), r.out) << r.p;
  }
}

TEST_F(Wipe, OutFaderDrawsTheLastStepAtOneThenStops) {
  WipeOutFader out;
  out.mColour[0] = 10;
  out.update();  // never started: nothing drawn, nothing advanced
  EXPECT_TRUE(gAlphas.empty());
  EXPECT_EQ(out.getProgress(), 0.0f);
  EXPECT_FALSE(out.isCovered());

  out.start(1.0f);
  const int frames = runToStop(out);
  // Sixty float steps of 1/60 stay just below 1; the 61st clamps to 1 and
  // the 62nd frame draws progress 1 and stops.
  EXPECT_EQ(frames, 62);
  EXPECT_EQ(out.getProgress(), 1.0f);
  ASSERT_EQ(gAlphas.size(), 62u);
  EXPECT_EQ(gAlphas.front(), 0);
  // Full black from progress 0.8 (frame 48 or, with the float sum just
  // below 0.8, the next).
  const auto black = std::find(gAlphas.begin(), gAlphas.end(), 255) - gAlphas.begin();
  EXPECT_GE(black, 48);
  EXPECT_LE(black, 49);
  EXPECT_EQ(gAlphas[47], 249);  // int(1.25 x 47/60 x 255)
  EXPECT_EQ(gAlphas.back(), 255);
  EXPECT_TRUE(out.isCovered());
  EXPECT_FALSE(out.isShown());
  out.update();
  EXPECT_EQ(gAlphas.size(), 62u);
}

TEST_F(Wipe, InFaderKeepsBlackForTheFirstFifth) {
  WipeInFader in;
  in.start(1.0f);
  EXPECT_TRUE(in.isCovered());
  runToStop(in);
  ASSERT_EQ(gAlphas.size(), 62u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(gAlphas[i], 255) << i;
  EXPECT_LT(gAlphas[13], 255);
  EXPECT_EQ(gAlphas.back(), 0);
  EXPECT_TRUE(in.isShown());
}

TEST_F(Wipe, OutInCoversInATenthAndUncoversInTheRest) {
  WipeOutInFader fader;
  fader.start(1.1f);
  // While covering, "shown" means the overall progress is below 0.5.
  EXPECT_TRUE(fader.isShown());
  int covered = -1, switched = -1;
  int frame = 0;
  while (fader.isActive() && frame < 200) {
    const std::size_t before = gAlphas.size();
    fader.update();
    ++frame;
    if (gAlphas.size() > before && gAlphas.back() == 255 && covered < 0) covered = frame;
    if (!fader.mCovering && switched < 0) {
      switched = frame;
      EXPECT_EQ(gAlphas.size(), before) << "the switching frame draws nothing";
    }
  }
  // The cover reaches full black after 0.1 s (progress 5/6 drawn in frame 6).
  EXPECT_EQ(covered, 6);
  EXPECT_EQ(switched, 8);
  EXPECT_NEAR(fader.mIn.mDuration, 1.0f, 1e-6f);
  // The overall duration ends the fader a few frames before its own
  // in-fader would reach 0.
  EXPECT_LT(gAlphas.back(), 16);
  EXPECT_TRUE(fader.isShown());
  EXPECT_FALSE(fader.isCovered());
}

TEST_F(Wipe, BlackAndBallFaders) {
  BlackFader black;
  black.start(0.5f);
  black.update();
  black.mCovered = false;
  black.update();
  EXPECT_EQ(gAlphas, (std::vector<int>{255, 0}));
  EXPECT_TRUE(black.isShown());
  BallFader ball;
  ball.start(0.1f);
  ball.update();
  EXPECT_EQ(gAlphas.size(), 2u);
  EXPECT_FALSE(ball.isShown());
  EXPECT_FALSE(ball.isCovered());
}

}  // namespace
