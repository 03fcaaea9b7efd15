// The seven step lists of a resource, chosen once from its blocks' flags.
// Each list is collected in running order and stored reversed, since a
// list runs from its last entry to its first.
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QPA/QPASteps.h"

namespace {

// Turns a resource's block flags into ordered lists of step functions for calculating and drawing
// emitters, particles and children. buildSteps decodes the flags into booleans and small type
// numbers, then adds steps to local collectors in running order. Work whose result is the same for
// the whole emitter goes into the emitter lists, and the rest into the particle lists, so the two
// sides of a colour, texture or size choice must be changed together. The collectors are written
// to the resource's members at the very end, one heap array for each list that is not empty.
template <typename Step>
class StepCollector {
 public:
  // There is no bounds test, so a list must stay within the 16 slots. The longest one built here
  // is particleCalc with nine: four for scale, three for colour, one for alpha and one for
  // texture.
  void add(Step step) { mSteps[mCount++] = step; }
  // Stores the steps reversed in a heap array (none for an empty list).
  void store(QKRHeap* heap, Step*& list, std::uint8_t& count) const {
    // The pair is cleared first, so an empty list and a failed allocation both leave a null
    // pointer with a zero count.
    list = nullptr;
    count = 0;
    if (mCount == 0) return;
    list = static_cast<Step*>(QKRHeap::alloc(mCount * static_cast<std::uint32_t>(sizeof(Step)), 4, heap));
    if (list == nullptr) return;
    // Steps A, B, C are stored as C, B, A; a runner counting down from the last entry still meets
    // A first.
    for (std::uint32_t i = 0; i < mCount; ++i) list[i] = mSteps[mCount - 1 - i];
    count = static_cast<std::uint8_t>(mCount);
  }

 private:
  Step mSteps[16] = {};
  std::uint32_t mCount = 0;
};

using EmitterSteps = StepCollector<QPAEmitterStep>;
using ParticleSteps = StepCollector<QPAParticleStep>;

// Indexed by texture type. Types 3 and 4 have separate steps for particles but share one here.
constexpr QPAEmitterStep kTexEmitter[5] = {QPACalcTexIdxEmitterNormal, QPACalcTexIdxEmitterRepeat,
                                           QPACalcTexIdxEmitterReverse, QPACalcTexIdxEmitterBase,
                                           QPACalcTexIdxEmitterBase};
constexpr QPAParticleStep kTexParticle[5] = {QPACalcTexIdxParticleNormal, QPACalcTexIdxParticleRepeat,
                                             QPACalcTexIdxParticleReverse, QPACalcTexIdxParticleMerge,
                                             QPACalcTexIdxParticleRandom};
// Indexed by colour type; types 3 and 4, merge and random for particles, both become the clear
// step for an emitter.
constexpr QPAEmitterStep kColourEmitter[5] = {QPACalcColourIdxEmitterNormal, QPACalcColourIdxEmitterRepeat,
                                              QPACalcColourIdxEmitterReverse, QPACalcColourIdxClear,
                                              QPACalcColourIdxClear};
constexpr QPAParticleStep kColourParticle[5] = {
    QPACalcColourIdxParticleNormal, QPACalcColourIdxParticleRepeat, QPACalcColourIdxParticleReverse,
    QPACalcColourIdxParticleMerge, QPACalcColourIdxParticleRandom};
// Entry 0 is the same step in the X and Y tables, which buildSteps relies on to run it once for
// both axes.
constexpr QPAParticleStep kRatioX[3] = {QPACalcScaleRatioLife, QPACalcScaleRatioRepeatX,
                                        QPACalcScaleRatioReverseX};
constexpr QPAParticleStep kRatioY[3] = {QPACalcScaleRatioLife, QPACalcScaleRatioRepeatY,
                                        QPACalcScaleRatioReverseY};

// The shape step of a shape number (stripes are emitter steps: null).
QPAParticleStep shapeStep(std::uint32_t shape, bool rotation) {
  switch (shape) {
    case 0: return QPADrawPoint;
    case 1: return QPADrawLine;
    case 2: return rotation ? QPADrawRotBillboard : QPADrawBillboard;
    case 3:
    case 4: return rotation ? QPADrawRotDirection : QPADrawDirection;
    case 7:
    case 8: return QPADrawRotation;
    case 9: return QPADrawDirBillboard;
    case 10: return rotation ? QPADrawRotYBillboard : QPADrawYBillboard;
    // Shapes 5 and 6 end here, as do numbers above 10, which a child's four-bit field can hold.
    // Callers test for null before adding.
    default: return nullptr;
  }
}

}  // namespace

// The base shape block is required; the extra shape, child shape and extra texture blocks may be
// null.
void QPAResource::buildSteps(QKRHeap* heap) {
  const QPAShapeBlock* b = mBaseShape;
  const std::uint32_t flags = b->mData->flags;
  const std::uint32_t shape = b->shape();
  const bool stripe = shape == 5 || shape == 6;
  const bool pointOrLine = shape == 0 || shape == 1;
  const bool texAnim = b->texAnimated();
  // A type of 5 or more falls back to 0, which keeps the index inside the five-entry tables. The
  // colour type below is treated the same way.
  const std::uint32_t texType = b->texType() < 5 ? b->texType() : 0;
  // Bit 14 decides whether the animated texture index is worked out once for the emitter or for
  // each particle, so at most one of these two is true.
  const bool emitterTex = texAnim && (flags & (1u << 14));
  const bool particleTex = texAnim && !(flags & (1u << 14));
  const bool prm = b->prmAnimated(), env = b->envAnimated();
  const std::uint32_t colourType = b->colourType() < 5 ? b->colourType() : 0;
  const bool emitterColour = (flags & (1u << 12)) != 0;
  // A missing block reads as zero flags, which turns off its animations without further null
  // tests.
  const std::uint32_t espFlags = mExtraShape != nullptr ? mExtraShape->mData->flags : 0;
  const bool scaleAnim = espFlags & 1, separateY = espFlags & 2;
  // Two-bit fields folded into the three-entry ratio tables, with 3 becoming 0. Flags of 0x600
  // give xType 2 and yType 1: reverse for X, repeat for Y.
  const std::uint32_t xType = ((espFlags >> 8) & 3) % 3, yType = ((espFlags >> 10) & 3) % 3;
  const bool alphaAnim = espFlags & (1u << 16);
  const bool alphaWave = alphaAnim && (espFlags & (1u << 17));
  const bool rotation = espFlags & (1u << 24);
  const std::uint32_t sspFlags = mChildShape != nullptr ? mChildShape->mData->flags : 0;
  // A child rotates if either its own block or the parent's extra shape block asks for it.
  const bool childRotation = rotation || (sspFlags & (1u << 24));
  const std::uint32_t childShape = sspFlags & 0xF;
  const bool childStripe = childShape == 5 || childShape == 6;
  // Without a child block childShape is 0, which would pass for a point, hence the pointer test.
  // childStripe needs none, since 0 is not a stripe.
  const bool childPointOrLine = mChildShape != nullptr && (childShape == 0 || childShape == 1);
  const bool childColour = (sspFlags & ((1u << 17) | (1u << 18) | (1u << 23))) != 0;
  const bool noShapes = flags & (1u << 27), noChildShapes = flags & (1u << 28);

  EmitterSteps emitterCalc;
  // The index step goes in ahead of the env and prm colour steps, and is left out when neither
  // colour is animated.
  if (emitterColour && (prm || env)) emitterCalc.add(kColourEmitter[colourType]);
  if (emitterColour && env) emitterCalc.add(QPACalcEnvColourEmitter);
  if (emitterColour && prm) emitterCalc.add(QPACalcPrmColourEmitter);
  if (emitterTex) emitterCalc.add(kTexEmitter[texType]);

  ParticleSteps particleCalc;
  if (scaleAnim) {
    // A point has a single size, so only X is scaled, whatever separateY says.
    if (shape == 0) {
      particleCalc.add(kRatioX[xType]);
      particleCalc.add(QPACalcScaleX);
    } else if (!separateY) {
      particleCalc.add(kRatioX[xType]);
      particleCalc.add(QPACalcScaleX);
      // With no separate Y curve, Y is taken from the X result, so this step must follow
      // QPACalcScaleX.
      particleCalc.add(QPACalcScaleYFromX);
    } else if (xType == 0 && yType == 0) {
      // Both curves use the life ratio, so one ratio step serves both scale steps.
      particleCalc.add(QPACalcScaleRatioLife);
      particleCalc.add(QPACalcScaleX);
      particleCalc.add(QPACalcScaleY);
    } else {
      // Each scale step directly follows its own ratio step. With xType 1 and yType 0 the order is
      // repeat X, scale X, life, scale Y.
      particleCalc.add(kRatioX[xType]);
      particleCalc.add(QPACalcScaleX);
      particleCalc.add(kRatioY[yType]);
      particleCalc.add(QPACalcScaleY);
    }
  }
  if (!emitterColour) {
    if (prm || env) particleCalc.add(kColourParticle[colourType]);
    if (env) particleCalc.add(QPACalcEnvColourParticle);
    if (prm) particleCalc.add(QPACalcPrmColourParticle);
  } else {
    particleCalc.add(QPACalcCopyEmitterColours);
  }
  // Stripes get no alpha step. The wave form needs bit 17 as well as bit 16.
  if (alphaAnim && !stripe) particleCalc.add(alphaWave ? QPACalcAlphaWave : QPACalcAlpha);
  if (particleTex) particleCalc.add(kTexParticle[texType]);

  ParticleSteps childCalc;
  if (mChildShape != nullptr) {
    if (sspFlags & (1u << 23)) childCalc.add(QPACalcChildAlphaOut);
    if (sspFlags & (1u << 22)) childCalc.add(QPACalcChildScaleOut);
  }

  EmitterSteps emitterDraw;
  // Sets for the emitter the colours that do not vary by particle; particleDraw below sets the
  // others. With prm alone animated, env is set here and prm there. With env animated together
  // with prm or alpha, nothing is added here and the particle step covers both.
  if (!emitterColour) {
    if (!prm && !alphaAnim) {
      emitterDraw.add(env ? QPADrawColourPrmEmitter : QPADrawColourBothEmitter);
    } else if (!env) {
      emitterDraw.add(QPADrawColourEnvEmitter);
    }
  } else {
    emitterDraw.add(alphaAnim && !stripe ? QPADrawColourEnvEmitter : QPADrawColourBothEmitter);
  }
  // Without scale animation the size or width is the same for all particles and is set once;
  // otherwise particleDraw sets it.
  if (pointOrLine && !scaleAnim) emitterDraw.add(shape == 0 ? QPADrawPointSize : QPADrawLineWidth);
  if (pointOrLine) {
    emitterDraw.add(QPADrawLoadViewMatrix);
    // Points and lines take identity coordinates. For other shapes bit 20, projection, wins over
    // bit 24, scrolling.
    emitterDraw.add(QPADrawTexGenIdentity);
  } else if (flags & (1u << 20)) {
    emitterDraw.add(QPADrawTexGenProjection);
  } else if (flags & (1u << 24)) {
    // A stripe is drawn as one piece by an emitter step, so its scroll is set here.
    emitterDraw.add(stripe ? QPADrawTexScrollEmitter : QPADrawTexGenTexMtx);
  } else {
    emitterDraw.add(QPADrawTexGenIdentity);
  }
  // A texture chosen by particle is loaded in particleDraw instead.
  if (!particleTex) emitterDraw.add(texAnim ? QPADrawLoadTextureEmitter : QPADrawLoadTextureFixed);
  if (mExtraTexture != nullptr) emitterDraw.add(QPADrawExtraTextures);
  // The callback comes after the state steps and before the stripe is drawn, so state it changes
  // can still affect the stripe.
  emitterDraw.add(QPADrawEmitterCallBack);
  if (stripe && !noShapes) emitterDraw.add(shape == 5 ? QPADrawStripe : QPADrawStripeCross);

  ParticleSteps particleDraw;
  if (emitterColour) {
    if (alphaAnim && !stripe) particleDraw.add(QPADrawColourPrmEmitterAlpha);
  } else if (prm) {
    particleDraw.add(env ? QPADrawColourBothParticle : QPADrawColourPrmParticle);
  } else if (alphaAnim) {
    particleDraw.add(env ? QPADrawColourPrmEmitterAlphaEnvParticle : QPADrawColourPrmEmitterAlpha);
  } else if (env) {
    particleDraw.add(QPADrawColourEnvParticle);
  }
  if (pointOrLine && scaleAnim) {
    particleDraw.add(shape == 0 ? QPADrawPointSizeParticle : QPADrawLineWidthParticle);
  } else if ((flags & (1u << 24)) && !(flags & (1u << 20))) {
    particleDraw.add(QPADrawTexScrollParticle);
  }
  if (particleTex) particleDraw.add(QPADrawLoadTextureParticle);
  // Placed just before the shape step, for the same reason as in the emitter list.
  particleDraw.add(QPADrawParticleCallBack);
  if (!noShapes && !stripe) {
    if (QPAParticleStep step = shapeStep(shape, rotation)) particleDraw.add(step);
  }

  // Both child lists receive their callback step even without a child block, so neither is ever
  // empty.
  EmitterSteps emitterChildDraw;
  ParticleSteps childDraw;
  // The counterpart of the childColour step below: a constant colour is set once for the emitter,
  // a varying one for each child.
  if (mChildShape != nullptr && !childColour) emitterChildDraw.add(QPADrawColourChildConstant);
  if (childPointOrLine) emitterChildDraw.add(QPADrawLoadViewMatrix);
  emitterChildDraw.add(QPADrawEmitterCallBack);
  if (mChildShape != nullptr && childStripe && !noChildShapes) {
    emitterChildDraw.add(childShape == 5 ? QPADrawStripe : QPADrawStripeCross);
  }
  if (childColour) childDraw.add(QPADrawColourBothParticle);
  // Unlike the base shape, child points and lines are sized for each child whether or not there is
  // scale animation.
  if (childPointOrLine) childDraw.add(childShape == 0 ? QPADrawPointSizeParticle : QPADrawLineWidthParticle);
  childDraw.add(QPADrawParticleCallBack);
  if (mChildShape != nullptr && !noChildShapes && !childStripe) {
    if (QPAParticleStep step = shapeStep(childShape, childRotation)) childDraw.add(step);
  }

  emitterCalc.store(heap, mEmitterCalc, mEmitterCalcCount);
  particleCalc.store(heap, mParticleCalc, mParticleCalcCount);
  childCalc.store(heap, mChildCalc, mChildCalcCount);
  emitterDraw.store(heap, mEmitterDraw, mEmitterDrawCount);
  particleDraw.store(heap, mParticleDraw, mParticleDrawCount);
  emitterChildDraw.store(heap, mEmitterChildDraw, mEmitterChildDrawCount);
  childDraw.store(heap, mChildDraw, mChildDrawCount);
}
