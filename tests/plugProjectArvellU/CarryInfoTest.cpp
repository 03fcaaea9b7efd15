// The carry numbers and money pop-ups (springs, fades, the pool's limits,
// the digit layout and its clamp) and the enemies' life gauges (segment
// steps, colours, the full gauge), with their VX streams checked against
// streams written by hand from the layout.
#include "Game/CarryInfoMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/LifeGaugeMgr.h"
#include "Quarto/Q2D/Q2DTestVX.h"
#include "plugProjectArvellU/TestCreature.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/SystemFixture.h"
#include "vesper/vx/enums.h"
#include "vesper/vx/primitive.h"

namespace {

using Game::CarryInfoList;
using Game::CarryInfoMgr;
using Game::CarryInfoParam;
using Game::CarryNumberState;

struct Owner : public Game::CarryInfoOwner {
  void getDisplayParam(CarryInfoParam& p) override { p = param; }
  CarryInfoParam param;
};

// The VX bytes the body writes.
std::vector<std::uint8_t> stream(const std::function<void()>& body) {
  vesper::vx::flush();
  vesper::vx::fifo::clear_buffer();
  body();
  vesper::vx::flush();
  const std::uint8_t* data = vesper::vx::fifo::buffer_data();
  std::vector<std::uint8_t> bytes(data, data + vesper::vx::fifo::write_position());
  vesper::vx::fifo::clear_buffer();
  return bytes;
}

class CarryNumbers : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    sys->mDeltaTime = 2.0f / 60.0f;
  }
};

TEST_F(CarryNumbers, AMoneyPopUpSpringsUpStaysAndFadesIn32Frames) {
  CarryInfoMgr mgr(48);
  mgr.showMoney(Vector3f(1.0f, 2.0f, 3.0f), 120);
  ASSERT_EQ(mgr.getActiveCount(), 1);
  CarryInfoList* d = mgr.mActive;
  // The spring towards 25 with 0.04 and a 0.9 damping, until the record
  // has run 1.5 s.
  float v = 0.0f, h = 0.0f;
  int frames = 0;
  while (d->mState.mState == CarryNumberState::kShowing && frames < 100) {
    mgr.update();
    ++frames;
    if (h < 25.0f) v += (25.0f - h) * 0.04f;
    h += v;
    v *= 0.9f;
    ASSERT_FLOAT_EQ(d->mState.mHeight, h) << frames;
  }
  // The record's timer sums the frame times: it passes 1.5 s on frame 45
  // or 46.
  EXPECT_GE(frames, 45) << "closed once 1.5 s passed";
  EXPECT_LE(frames, 46);
  EXPECT_EQ(d->mParam.mUseType, CarryInfoParam::kMoney);
  EXPECT_FLOAT_EQ(d->mParam.mRise, 25.0f);
  EXPECT_EQ(d->mParam.mColour, 4);
  EXPECT_EQ(d->mState.mAlpha, 255 - 8) << "the closing frame already took its step";
  int fade = 1;
  while (mgr.getActiveCount() > 0 && fade < 100) {
    mgr.update();
    ++fade;
  }
  EXPECT_EQ(fade, 32);
  mgr.update();
  EXPECT_EQ(mgr.getActiveMoneyCount(), 0) << "the record went back too";
}

TEST_F(CarryNumbers, TheSixthMoneyPopUpAndADisplayBeyondThePoolAreNotShown) {
  CarryInfoMgr mgr(48);
  for (int i = 0; i < 6; ++i) mgr.showMoney(Vector3f(0, 0, 0), i);
  EXPECT_EQ(mgr.getActiveMoneyCount(), 5);
  EXPECT_EQ(mgr.getActiveCount(), 5);
  CarryInfoMgr small(2);
  Owner a, b, c;
  EXPECT_NE(small.showFor(&a), nullptr);
  EXPECT_EQ(small.showFor(&a), small.mActive) << "the owner's display again";
  EXPECT_NE(small.showFor(&b), nullptr);
  EXPECT_EQ(small.showFor(&c), nullptr);
  small.showMoney(Vector3f(0, 0, 0), 5);
  EXPECT_EQ(small.getActiveMoneyCount(), 0) << "no display for the record: nothing";
}

TEST_F(CarryNumbers, ACarryCountGoesAtOnceWhenDetachedAndSinksWhenClosed) {
  CarryInfoMgr mgr(48);
  Owner owner;
  owner.param.mCurrent = 3;
  owner.param.mRequired = 5;
  mgr.showFor(&owner);
  for (int i = 0; i < 150; ++i) mgr.update();
  CarryInfoList* d = mgr.mActive;
  EXPECT_NEAR(d->mState.mHeight, 50.0f, 1.0f);
  EXPECT_EQ(d->mState.mAlpha, static_cast<std::uint8_t>(std::min(1.0f, d->mState.mScale) * 255.0f + 0.5f));
  mgr.close(d);
  float last = d->mState.mHeight;
  int frames = 0;
  bool sank = false;
  while (mgr.getActiveCount() > 0 && frames < 200) {
    mgr.update();
    ++frames;
    if (mgr.getActiveCount() > 0) {
      sank = sank || d->mState.mHeight < last;
      last = d->mState.mHeight;
    }
  }
  EXPECT_TRUE(sank);
  EXPECT_LT(frames, 200);
  EXPECT_EQ(d->mOwner, nullptr) << "freed";

  mgr.showFor(&owner);
  mgr.update();
  mgr.detachDisplay(&owner);
  EXPECT_EQ(mgr.getActiveCount(), 0);
}

TEST_F(CarryNumbers, DigitsAreLaidOutByTheirCountAndClampedToFour) {
  const struct {
    int value;
    std::vector<int> digits;
    std::vector<float> offsets;
    float width;
  } cases[] = {
      {7, {7}, {0.0f}, 7.0f},
      {42, {4, 2}, {-5.6f, 5.6f}, 18.2f},
      {305, {3, 0, 5}, {-12.6f, 0.0f, 12.6f}, 32.2f},
      {9999, {9, 9, 9, 9}, {-16.8f, -5.6f, 5.6f, 16.8f}, 40.6f},
      {123456, {9, 9, 9, 9}, {-16.8f, -5.6f, 5.6f, 16.8f}, 40.6f},
      {-3, {0}, {0.0f}, 7.0f},
  };
  for (const auto& c : cases) {
    int digits[4] = {-1, -1, -1, -1};
    const int n = Game::CarryInfoDraw::digitsOf(c.value, digits);
    EXPECT_EQ(std::vector<int>(digits, digits + n), c.digits) << c.value;
    float offsets[4];
    const int m = Game::CarryInfoDraw::digitOffsets(n, 2.0f, offsets);
    ASSERT_EQ(m, n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(offsets[i], 2.0f * c.offsets[static_cast<std::size_t>(i)], 1e-4f) << c.value;
    EXPECT_NEAR(Game::CarryInfoDraw::numberWidth(n, 1.0f), c.width, 1e-4f) << c.value;
  }
}

TEST_F(CarryNumbers, ANumbersStreamIsItsGlyphStripsAndAnUnknownUseTypeIsFatal) {
  q2d_test::DecodedVX vx;
  const std::uint8_t colour[4] = {102, 211, 211, 200};
  const auto drawn = stream([&] { Game::CarryInfoDraw::drawNumber(47, 0.0f, 7.7f, 0.75f, colour); });
  // By hand: glyphs 4 and 7 at x -/+ 5.6 x 0.75, each a strip of side 14k.
  const auto byHand = stream([&] {
    const float k = 0.75f, h = 7.0f * k;
    for (const auto& g : {std::pair<int, float>{4, -5.6f * k}, {7, 5.6f * k}}) {
      const float u0 = g.first / 12.0f, u1 = (g.first + 1) / 12.0f;
      VXBegin(VX_TRIANGLESTRIP, 0, 4);
      const float corners[4][4] = {{g.second - h, 7.7f + h, u0, 0.0f}, {g.second + h, 7.7f + h, u1, 0.0f},
                                   {g.second - h, 7.7f - h, u0, 1.0f}, {g.second + h, 7.7f - h, u1, 1.0f}};
      for (const auto& p : corners) {
        vesper::vx::position3f32(p[0], p[1], 0.0f);
        vesper::vx::color4u8(102, 211, 211, 200);
        vesper::vx::tex_coord2f32(p[2], p[3]);
      }
      VXEnd();
    }
  });
  EXPECT_FALSE(drawn.empty());
  EXPECT_EQ(drawn, byHand);

  CarryInfoList display;
  display.mParam.mUseType = 5;
  display.mState.mState = CarryNumberState::kShowing;
  Matrix34 view;
  view.makeT(Vector3f(0.0f, 0.0f, 0.0f));
  stream([&] { display.draw(view); });
  EXPECT_EQ(panics_.only(), "Illegal useType 5\n");
}

// ---- Life gauges ----

struct EnemyDouble : public world_test::TestCreature {
  void getLifeGaugeParam(Game::LifeGaugeParam& p) override {
    p.mIsVisible = true;
    p.mLifeRatio = ratio;
    p.mSize = 10.0f;
    p.mPosition = mPos;
  }
  float ratio = 1.0f;
};

TEST_F(CarryNumbers, AGaugeStepsItsSegmentsAndHidesWhenFull) {
  Game::LifeGaugeMgr mgr;
  EnemyDouble enemy;
  Game::LifeGaugeList* gauge = mgr.addEnemy(&enemy);
  EXPECT_EQ(mgr.addEnemy(&enemy), gauge);
  EXPECT_EQ(gauge->mShownSegments, 32);
  mgr.activeLifeGauge(&enemy, 1.0f);
  ASSERT_TRUE(mgr.isActive(gauge));
  mgr.update();
  EXPECT_FALSE(gauge->mParam.mIsVisible) << "a full gauge is not drawn";

  // One segment away: the third frame moves it.
  enemy.ratio = 31.0f / 32.0f;
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    mgr.update();
    shown.push_back(gauge->mShownSegments);
  }
  EXPECT_EQ(shown, (std::vector<int>{32, 32, 31}));
  EXPECT_TRUE(gauge->mParam.mIsVisible);
  // Sixteen away: at least one segment every frame.
  enemy.ratio = 15.0f / 32.0f;
  for (int i = 0; i < 4; ++i) {
    const int before = gauge->mShownSegments;
    mgr.update();
    EXPECT_LT(gauge->mShownSegments, before) << i;
  }
  enemy.ratio = 0.01f;
  for (int i = 0; i < 100; ++i) mgr.update();
  EXPECT_EQ(gauge->mShownSegments, 1) << "a living enemy keeps one segment";

  const struct {
    float ratio;
    std::uint8_t r, g;
  } colours[] = {{0.19f, 255, 0}, {0.2f, 255, 255}, {0.49f, 255, 255}, {0.5f, 0, 255}};
  for (const auto& c : colours) {
    std::uint8_t rgba[4];
    Game::lifeGaugeColour(c.ratio, rgba);
    EXPECT_EQ(rgba[0], c.r) << c.ratio;
    EXPECT_EQ(rgba[1], c.g) << c.ratio;
    EXPECT_EQ(rgba[2], 0) << c.ratio;
  }
  mgr.inactiveLifeGauge(&enemy);
  EXPECT_FALSE(mgr.isActive(gauge));
  EXPECT_EQ(gauge->mShownSegments, 32);
}

TEST_F(CarryNumbers, AGaugesStreamIsItsPlateThenOneTrianglePerSegmentAndWithoutItsTextureTheSegmentsAlone) {
  q2d_test::DecodedVX vx;
  Game::LifeGaugeList gauge;
  gauge.mParam.mSize = 10.0f;
  gauge.mParam.mPosition = Vector3f(5.0f, 6.0f, 7.0f);
  gauge.mShownSegments = 2;
  Game::lifeGaugeColour(0.3f, gauge.mColour);
  Matrix34 view;
  view.makeT(Vector3f(0.0f, 0.0f, -100.0f));
  const auto drawn = stream([&] { gauge.draw(view, true); });
  const auto bare = stream([&] { gauge.draw(view, false); });
  const auto triangles = [&](int i) {
    const float pi = 3.1415927f;
    const float a0 = -2.0f * pi * static_cast<float>(i) / 32.0f - pi / 2.0f;
    const float a1 = -2.0f * pi * static_cast<float>(i + 1) / 32.0f - pi / 2.0f;
    VXBegin(VX_TRIANGLEFAN, 0, 3);
    vesper::vx::position3f32(0.0f, 0.0f, 0.0f);
    vesper::vx::color4u8(255, 255, 0, 255);
    vesper::vx::position3f32(10.0f * cosByTable(a0), 10.0f * sinByTable(a0), 0.0f);
    vesper::vx::color4u8(255, 255, 0, 255);
    vesper::vx::position3f32(10.0f * cosByTable(a1), 10.0f * sinByTable(a1), 0.0f);
    vesper::vx::color4u8(255, 255, 0, 255);
    VXEnd();
  };
  // The segments' part of the stream, by hand: the first segment starts
  // at the top (-pi/2 with local y pointing down).
  const auto segments = stream([&] {
    triangles(0);
    triangles(1);
  });
  ASSERT_GT(drawn.size(), segments.size());
  EXPECT_TRUE(std::equal(segments.begin(), segments.end(), drawn.end() - static_cast<long>(segments.size())));
  // A disc without the plate's picture: the same segments and no textured
  // quad drawn with whatever texture was loaded before.
  ASSERT_GT(bare.size(), segments.size());
  EXPECT_LT(bare.size(), drawn.size());
  EXPECT_TRUE(std::equal(segments.begin(), segments.end(), bare.end() - static_cast<long>(segments.size())));
  EXPECT_NEAR(10.0f * sinByTable(-3.1415927f / 2.0f), -10.0f, 1e-3f);
}

}  // namespace
