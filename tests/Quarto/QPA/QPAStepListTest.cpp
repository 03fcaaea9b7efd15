// The step lists a resource's flags choose, asserted step by step in
// running order (a list runs from its last entry).
#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QPA/QPASteps.h"
#include "Quarto/QPA/QPATestScene.h"

namespace {

using namespace test_support;
using qpa_test::QPASceneTest;
using EmitterList = std::vector<QPAEmitterStep>;
using ParticleList = std::vector<QPAParticleStep>;

// Copies a step list in the order it runs, from the last entry to the first: a count of 3 gives
// entries 2, 1, 0. The loop compares before it decrements, so the unsigned index stops at 0 and a
// null list with count 0 is not read.
template <typename Step>
std::vector<Step> running(Step* list, std::uint8_t count) {
  std::vector<Step> out;
  for (std::uint32_t i = count; i-- > 0;) out.push_back(list[i]);
  return out;
}

// Each test describes a shape, loads it and compares the step lists stored in the resource. No
// emitter is created and no frame runs, so the choice and order of the steps are checked, not
// their effects.
class QPAStepListTest : public QPASceneTest {
 protected:
  const QPAResource* build(const QpaShape& shape, std::vector<QpaBytes> extra = {}) {
    load({resource({}, shape, std::move(extra))});
    const QPAResource* r = resources_->getResource(1);
    // ASSERT macros need a function returning void, so a null resource is reported here and still
    // returned.
    EXPECT_NE(r, nullptr);
    return r;
  }
  static EmitterList emitterCalc(const QPAResource* r) { return running(r->mEmitterCalc, r->mEmitterCalcCount); }
  static ParticleList particleCalc(const QPAResource* r) {
    return running(r->mParticleCalc, r->mParticleCalcCount);
  }
  static EmitterList emitterDraw(const QPAResource* r) { return running(r->mEmitterDraw, r->mEmitterDrawCount); }
  static ParticleList particleDraw(const QPAResource* r) {
    return running(r->mParticleDraw, r->mParticleDrawCount);
  }
};

TEST_F(QPAStepListTest, PlainBillboard) {
  const QPAResource* r = build({});
  EXPECT_EQ(r->mEmitterCalc, nullptr);
  EXPECT_EQ(r->mEmitterCalcCount, 0);
  EXPECT_EQ(r->mParticleCalcCount, 0);
  EXPECT_EQ(r->mChildCalcCount, 0);
  EXPECT_EQ(emitterDraw(r), (EmitterList{QPADrawColourBothEmitter, QPADrawTexGenIdentity, QPADrawLoadTextureFixed,
                                         QPADrawEmitterCallBack}));
  EXPECT_EQ(particleDraw(r), (ParticleList{QPADrawParticleCallBack, QPADrawBillboard}));
  // Without children the child pass lists hold only the callback.
  EXPECT_EQ(running(r->mEmitterChildDraw, r->mEmitterChildDrawCount), (EmitterList{QPADrawEmitterCallBack}));
  EXPECT_EQ(running(r->mChildDraw, r->mChildDrawCount), (ParticleList{QPADrawParticleCallBack}));
}

TEST_F(QPAStepListTest, ParticlePrimaryColourAnimationOfTypeRepeat) {
  QpaShape s;
  // Bit 1 asks for a primary colour per particle and the 1 at bit 4 picks the repeating index. The
  // index step runs before the colour step that depends on it, and the emitter is left to set only
  // the environment colour.
  s.colour_anim = 0x02 | 1 << 4;
  s.colour_last = 4;
  s.prm_keys = {{0, 1, 2, 3, 4}};
  const QPAResource* r = build(s);
  EXPECT_EQ(particleCalc(r), (ParticleList{QPACalcColourIdxParticleRepeat, QPACalcPrmColourParticle}));
  EXPECT_EQ(emitterDraw(r).front(), QPADrawColourEnvEmitter);
  EXPECT_EQ(particleDraw(r).front(), QPADrawColourPrmParticle);
}

TEST_F(QPAStepListTest, StripeWithAlphaAnimationRunsNoAlphaStep) {
  QpaShape s;
  s.flags = 5 | 1u << 12;  // stripe, emitter-level colour
  QpaExtraShape x;
  x.flags = 1u << 16;
  const QPAResource* r = build(s, {qpa_extra_shape(x)});
  EXPECT_EQ(particleCalc(r), (ParticleList{QPACalcCopyEmitterColours}));
  // The stripe is drawn as the last emitter step, after the callback, which leaves the particle
  // list with its callback alone.
  EXPECT_EQ(emitterDraw(r), (EmitterList{QPADrawColourBothEmitter, QPADrawTexGenIdentity, QPADrawLoadTextureFixed,
                                         QPADrawEmitterCallBack, QPADrawStripe}));
  EXPECT_EQ(particleDraw(r), (ParticleList{QPADrawParticleCallBack}));
}

TEST_F(QPAStepListTest, PointWithRepeatScaleAnimation) {
  QpaShape s;
  s.flags = 0;
  QpaExtraShape x;
  x.flags = 1 | 1u << 8;
  x.cycle_x = 4;
  const QPAResource* r = build(s, {qpa_extra_shape(x)});
  EXPECT_EQ(particleCalc(r), (ParticleList{QPACalcScaleRatioRepeatX, QPACalcScaleX}));
  // Compared with the plain billboard, points add a view matrix load to the emitter's list and a
  // size step ahead of the draw to the particle's.
  EXPECT_EQ(emitterDraw(r), (EmitterList{QPADrawColourBothEmitter, QPADrawLoadViewMatrix, QPADrawTexGenIdentity,
                                         QPADrawLoadTextureFixed, QPADrawEmitterCallBack}));
  EXPECT_EQ(particleDraw(r), (ParticleList{QPADrawPointSizeParticle, QPADrawParticleCallBack, QPADrawPoint}));
}

TEST_F(QPAStepListTest, SeparateYScaleWithReverseXAndLifeY) {
  QpaExtraShape x;
  // Bit 0 turns scaling on, bit 1 gives Y its own steps and the 2 at bit 8 makes X reverse. No
  // type is set for Y, which then follows the particle's life. Each ratio step runs right before
  // the scale step for its axis.
  x.flags = 1 | 2 | 2u << 8;
  x.cycle_x = 10;
  const QPAResource* r = build({}, {qpa_extra_shape(x)});
  EXPECT_EQ(particleCalc(r),
            (ParticleList{QPACalcScaleRatioReverseX, QPACalcScaleX, QPACalcScaleRatioLife, QPACalcScaleY}));
}

TEST_F(QPAStepListTest, NoParticleShapesKeepsColourAndCallbackSteps) {
  QpaShape s;
  // Bit 27 takes out the step that draws the shape, while the environment colour per particle and
  // the callback stay.
  s.flags = 2 | 1u << 27;
  s.colour_anim = 0x08;
  s.colour_last = 2;
  s.env_keys = {{0, 1, 2, 3, 4}};
  const QPAResource* r = build(s);
  EXPECT_EQ(particleCalc(r), (ParticleList{QPACalcColourIdxParticleNormal, QPACalcEnvColourParticle}));
  EXPECT_EQ(particleDraw(r), (ParticleList{QPADrawColourEnvParticle, QPADrawParticleCallBack}));
}

TEST_F(QPAStepListTest, ChildListsFollowTheChildShape) {
  QpaChildShape c;
  // The parent keeps the default billboard, so the line steps and the view matrix load come from
  // the child's flags.
  c.flags = 1 | 1u << 23 | 1u << 22;  // line children with alpha and scale out
  const QPAResource* r = build({}, {qpa_child_shape(c)});
  EXPECT_EQ(running(r->mChildCalc, r->mChildCalcCount), (ParticleList{QPACalcChildAlphaOut, QPACalcChildScaleOut}));
  EXPECT_EQ(running(r->mEmitterChildDraw, r->mEmitterChildDrawCount),
            (EmitterList{QPADrawLoadViewMatrix, QPADrawEmitterCallBack}));
  EXPECT_EQ(running(r->mChildDraw, r->mChildDrawCount),
            (ParticleList{QPADrawColourBothParticle, QPADrawLineWidthParticle, QPADrawParticleCallBack, QPADrawLine}));
}

}  // namespace
