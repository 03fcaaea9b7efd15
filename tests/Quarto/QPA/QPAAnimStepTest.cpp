// The animation steps on a hand-set emitter, particle and work record.
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QPA/QPASteps.h"
#include "Quarto/QPA/QPATestScene.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;

// Calls single animation steps without running the manager's calc(), so each test sets the frame,
// age or life ratio that a step reads.
class QPAAnimStepTest : public QPASceneTest {
 protected:
  // The steps reach the emitter and its resource through the work record, so both pointers are set
  // again after every load. The particle is cleared as well, because one test builds several
  // times.
  void build(const QpaShape& s, const QpaExtraShape& x = {}) {
    load({resource({}, s, {qpa_extra_shape(x)})});
    emitter_ = create();
    work_ = manager_->mWork;
    work_->mEmitter = emitter_;
    work_->mResource = emitter_->mResource;
    particle_ = QPAParticle{};
  }
  QPAEmitter* emitter_ = nullptr;
  QPAEmitterWork* work_ = nullptr;
  QPAParticle particle_{};
};

// The emitter step follows mFrame and holds the last key from frame 3 on. The reverse step follows
// mAge and turns back after 2 * 3 = 6 frames: age 4 gives key 2, which is 12.
TEST_F(QPAAnimStepTest, TextureIndicesByType) {
  QpaShape s;
  s.tex_anim = 1;
  s.tex_keys = {10, 11, 12, 13};
  build(s);
  std::vector<int> normal, reverse;
  for (std::uint32_t f = 0; f < 8; ++f) {
    emitter_->mFrame = f;
    if (f < 6) {
      QPACalcTexIdxEmitterNormal(work_);
      normal.push_back(emitter_->mTexIndex);
    }
    particle_.mAge = static_cast<std::int16_t>(f);
    QPACalcTexIdxParticleReverse(work_, &particle_);
    reverse.push_back(particle_.mTexIndex);
  }
  EXPECT_EQ(normal, (std::vector<int>{10, 11, 12, 13, 13, 13}));
  EXPECT_EQ(reverse, (std::vector<int>{10, 11, 12, 13, 12, 11, 10, 11}));
}

TEST_F(QPAAnimStepTest, ColourFramesByType) {
  QpaShape s;
  s.colour_anim = 0x02;
  s.colour_last = 3;
  s.colour_mask = 0xFF;
  s.prm_keys = {{0, 0, 0, 0, 0}};
  build(s);
  std::vector<int> reverse;
  for (std::uint32_t f = 0; f < 8; ++f) {
    emitter_->mFrame = f;
    QPACalcColourIdxEmitterReverse(work_);
    reverse.push_back(work_->mColourFrame);
  }
  EXPECT_EQ(reverse, (std::vector<int>{0, 1, 2, 3, 2, 1, 0, 1}));
  particle_.mAnimOffset = 2;
  particle_.mAge = 0;
  QPACalcColourIdxParticleRepeat(work_, &particle_);
  EXPECT_EQ(work_->mColourFrame, 2);
  // Offset 2 plus age 2 is 4, one past the last frame 3, so the repeat returns to 0.
  particle_.mAge = 2;
  QPACalcColourIdxParticleRepeat(work_, &particle_);
  EXPECT_EQ(work_->mColourFrame, 0);
}

// 1.2 * 255 is 306, and 306 - 256 leaves 50 instead of stopping at 255. The three alphas are
// equal, so the fade does not change the value.
TEST_F(QPAAnimStepTest, AlphaKeepsTheLowEightBits) {
  for (const auto& [base, alpha] : {std::pair{1.0f, 255}, std::pair{1.2f, 50}}) {
    QpaExtraShape x;
    x.flags = 1u << 16;
    x.alpha_base = base;
    x.alpha_in = base;
    x.alpha_out = base;
    build({}, x);
    particle_.mLifeRatio = 0.5f;
    QPACalcAlpha(work_, &particle_);
    EXPECT_EQ(particle_.mAlpha, alpha) << base;
  }
}

TEST_F(QPAAnimStepTest, ScaleRatiosAndScaleIn) {
  QpaExtraShape x;
  x.flags = 1 | 2u << 8;
  x.cycle_x = 10;
  x.scale_in_end = 0.2f;
  x.scale_in_x = 0.0f;
  build({}, x);
  std::vector<float> ratios;
  for (std::int16_t age : {0, 5, 10, 15}) {
    particle_.mAge = age;
    QPACalcScaleRatioReverseX(work_, &particle_);
    ratios.push_back(work_->mScaleRatio);
  }
  EXPECT_EQ(ratios, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.5f}));
  particle_.mLifeRatio = 0.1f;
  particle_.mBaseScale = 2.0f;
  // The ratio step runs first because the loop left mScaleRatio at 0.5. Life ratio 0.1 is halfway
  // to scale_in_end 0.2, so the scale is 2.0 * 0.5 = 1.0.
  QPACalcScaleRatioLife(work_, &particle_);
  QPACalcScaleX(work_, &particle_);
  EXPECT_FLOAT_EQ(particle_.mScaleX, 1.0f);
}

}  // namespace
