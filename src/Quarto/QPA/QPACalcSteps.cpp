// The animation steps: texture index, colour frame and colour lookups,
// alpha and scale. The reader guarantees the divisors they use (key
// counts, last frames, cycles) are at least 1, or 2 where a step divides
// by one less.
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAMath.h"
#include "Quarto/QPA/QPASteps.h"
#include "Quarto/math/QMath.h"

namespace {

// These helpers follow w->mResource without a check, so the work must already point at the
// resource whose steps are running.
const QPABaseShapeData* bsp(const QPAEmitterWork* w) { return w->mResource->mBaseShape->mData; }
const std::uint8_t* texList(const QPAEmitterWork* w) { return w->mResource->mBaseShape->mTexIndices; }
std::uint32_t keys(const QPAEmitterWork* w) { return bsp(w)->texKeyCount; }
std::int32_t lastFrame(const QPAEmitterWork* w) { return bsp(w)->colourLastFrame; }
// The loop mask decides how much of a particle's own offset counts. A mask of 0 keeps particles of
// equal age in step; set bits spread them over the animation.
std::int32_t texMask(const QPAEmitterWork* w, const QPAParticle* p) { return p->mAnimOffset & bsp(w)->texLoopMask; }
std::int32_t colourMask(const QPAEmitterWork* w, const QPAParticle* p) {
  return p->mAnimOffset & bsp(w)->colourLoopMask;
}

// Looks the position up in the index list, so the result is a texture index and not the position
// itself.
std::uint8_t texAt(const QPAEmitterWork* w, std::int64_t position) { return texList(w)[position & 0xFF]; }

// Plays forwards, then backwards, without repeating the end entries: for n = 4, x from 0 to 6
// gives 0 1 2 3 2 1 0. It divides by n - 1, so n must be at least 2. The 64-bit arguments hold an
// unsigned emitter frame without turning it negative.
std::int64_t reverseIndex(std::int64_t x, std::int64_t n) {
  const std::int64_t b = n - 1;
  return (x / b) % 2 == 0 ? x % b : n - 1 - x % b;
}

// The same back-and-forth walk, but given the last frame instead of a count, so last must be at
// least 1.
std::int64_t reverseFrame(std::int64_t x, std::int64_t last) {
  return (x / last) % 2 == 0 ? x % last : last - x % last;
}

const QPAExtraShapeBlock* esp(const QPAEmitterWork* w) { return w->mResource->mExtraShape; }

// Piecewise line over the life ratio: rise, hold at the base, fall. The rise is tested first and
// so wins if the two ramps overlap; both tests are strict, so a ratio exactly on a bound gets the
// base value.
float alphaValue(const QPAEmitterWork* w, float t) {
  const QPAExtraShapeBlock* e = esp(w);
  const QPAExtraShapeData* d = e->mData;
  if (t < d->alphaInEnd) return t * e->mAlphaInRate + d->alphaInStart;
  if (t > d->alphaOutStart) return (t - d->alphaOutStart) * e->mAlphaOutRate + d->alphaBase;
  return d->alphaBase;
}

// Position within the current cycle, from 0 up to but not including 1: age 25 with a cycle of 20
// gives 0.25.
float ratioRepeat(const QPAParticle* p, std::int32_t cycle) {
  return static_cast<float>(p->mAge % cycle) / static_cast<float>(cycle);
}

// Odd-numbered cycles run backwards, as the term adds 1 - 2u to u and leaves 1 - u. Age 25 with a
// cycle of 20 is in cycle 1, so 0.25 becomes 0.75.
float ratioReverse(const QPAParticle* p, std::int32_t cycle) {
  const float u = ratioRepeat(p, cycle);
  return (1.0f - 2.0f * u) * static_cast<float>((p->mAge / cycle) & 1) + u;
}

}  // namespace

// Texture index. Emitter frames are unsigned.
void QPACalcTexIdxEmitterNormal(QPAEmitterWork* w) {
  // Holds the last entry once the frame passes it. The arithmetic is unsigned, so a key count of 0
  // would wrap n - 1 to a huge value.
  const std::uint32_t f = w->mEmitter->mFrame, n = keys(w);
  w->mEmitter->mTexIndex = texAt(w, f < n - 1 ? f : n - 1);
}
void QPACalcTexIdxEmitterRepeat(QPAEmitterWork* w) {
  w->mEmitter->mTexIndex = texAt(w, w->mEmitter->mFrame % keys(w));
}
void QPACalcTexIdxEmitterReverse(QPAEmitterWork* w) {
  w->mEmitter->mTexIndex = texAt(w, reverseIndex(w->mEmitter->mFrame, keys(w)));
}
void QPACalcTexIdxEmitterBase(QPAEmitterWork* w) { w->mEmitter->mTexIndex = bsp(w)->texIndex; }

void QPACalcTexIdxParticleNormal(QPAEmitterWork* w, QPAParticle* p) {
  // The particle's offset is not applied here, so particles of equal age show the same entry.
  const std::int32_t n = static_cast<std::int32_t>(keys(w));
  p->mTexIndex = texAt(w, p->mAge < n - 1 ? p->mAge : n - 1);
}
void QPACalcTexIdxParticleRepeat(QPAEmitterWork* w, QPAParticle* p) {
  p->mTexIndex = texAt(w, (p->mAge + texMask(w, p)) % static_cast<std::int32_t>(keys(w)));
}
void QPACalcTexIdxParticleReverse(QPAEmitterWork* w, QPAParticle* p) {
  p->mTexIndex = texAt(w, reverseIndex(p->mAge + texMask(w, p), keys(w)));
}
void QPACalcTexIdxParticleMerge(QPAEmitterWork* w, QPAParticle* p) {
  const std::int32_t n = static_cast<std::int32_t>(keys(w));
  // Spreads one pass through the list over the particle's life. With 8 keys, ratio 0.5 and a
  // masked offset of 5, 4 + 5 = 9 wraps to entry 1. The remainder also brings ratio 1, which gives
  // n itself, back into range.
  p->mTexIndex = texAt(w, (QPAMath::truncInt(static_cast<float>(n) * p->mLifeRatio) + texMask(w, p)) % n);
}
void QPACalcTexIdxParticleRandom(QPAEmitterWork* w, QPAParticle* p) {
  // Age plays no part, so the entry stays the same for as long as the particle's offset does.
  p->mTexIndex = texAt(w, texMask(w, p) % static_cast<std::int32_t>(keys(w)));
}

// Colour frame index.
void QPACalcColourIdxEmitterNormal(QPAEmitterWork* w) {
  const std::uint32_t f = w->mEmitter->mFrame, l = static_cast<std::uint32_t>(lastFrame(w));
  w->mColourFrame = static_cast<std::int16_t>(f < l ? f : l);
}
void QPACalcColourIdxEmitterRepeat(QPAEmitterWork* w) {
  // The table holds last frame + 1 colours, hence the added 1: a last frame of 59 repeats after 60
  // frames.
  w->mColourFrame = static_cast<std::int16_t>(w->mEmitter->mFrame % static_cast<std::uint32_t>(lastFrame(w) + 1));
}
void QPACalcColourIdxEmitterReverse(QPAEmitterWork* w) {
  w->mColourFrame = static_cast<std::int16_t>(reverseFrame(w->mEmitter->mFrame, lastFrame(w)));
}
void QPACalcColourIdxClear(QPAEmitterWork* w) { w->mColourFrame = 0; }

void QPACalcColourIdxParticleNormal(QPAEmitterWork* w, QPAParticle* p) {
  // mColourFrame is one slot in the shared work, not a field of the particle. The colour lookups
  // for this particle must run before the index step of the next one overwrites it.
  w->mColourFrame = static_cast<std::int16_t>(p->mAge < lastFrame(w) ? p->mAge : lastFrame(w));
}
void QPACalcColourIdxParticleRepeat(QPAEmitterWork* w, QPAParticle* p) {
  w->mColourFrame = static_cast<std::int16_t>((p->mAge + colourMask(w, p)) % (lastFrame(w) + 1));
}
void QPACalcColourIdxParticleReverse(QPAEmitterWork* w, QPAParticle* p) {
  w->mColourFrame = static_cast<std::int16_t>(reverseFrame(p->mAge + colourMask(w, p), lastFrame(w)));
}
void QPACalcColourIdxParticleMerge(QPAEmitterWork* w, QPAParticle* p) {
  const std::int32_t l1 = lastFrame(w) + 1;
  w->mColourFrame = static_cast<std::int16_t>(
      (QPAMath::truncInt(static_cast<float>(l1) * p->mLifeRatio) + colourMask(w, p)) % l1);
}
void QPACalcColourIdxParticleRandom(QPAEmitterWork* w, QPAParticle* p) {
  w->mColourFrame = static_cast<std::int16_t>(colourMask(w, p) % (lastFrame(w) + 1));
}

namespace {

// The table pointer is used unchecked, so the lookup steps suit only shapes whose colour table was
// built.
void copyEntry(const std::uint8_t (*table)[4], const QPAEmitterWork* w, std::uint8_t out[4]) {
  // The index steps keep the frame within 0..last; a game-set frame index
  // outside is clamped rather than read past the table.
  std::int32_t f = w->mColourFrame;
  const std::int32_t last = lastFrame(w);
  if (f < 0) f = 0;
  if (f > last) f = last;
  for (int i = 0; i < 4; ++i) out[i] = table[f][i];
}

}  // namespace

void QPACalcPrmColourEmitter(QPAEmitterWork* w) {
  copyEntry(w->mResource->mBaseShape->mPrmTable, w, w->mEmitter->mPrmColour);
}
void QPACalcEnvColourEmitter(QPAEmitterWork* w) {
  copyEntry(w->mResource->mBaseShape->mEnvTable, w, w->mEmitter->mEnvColour);
}
void QPACalcPrmColourParticle(QPAEmitterWork* w, QPAParticle* p) {
  copyEntry(w->mResource->mBaseShape->mPrmTable, w, p->mPrmColour);
}
void QPACalcEnvColourParticle(QPAEmitterWork* w, QPAParticle* p) {
  copyEntry(w->mResource->mBaseShape->mEnvTable, w, p->mEnvColour);
}
// Gives the particle the emitter's current colours, so an emitter colour step has to run earlier
// for the particle to get this frame's values.
void QPACalcCopyEmitterColours(QPAEmitterWork* w, QPAParticle* p) {
  for (int i = 0; i < 4; ++i) {
    p->mPrmColour[i] = w->mEmitter->mPrmColour[i];
    p->mEnvColour[i] = w->mEmitter->mEnvColour[i];
  }
}

// Alpha.
void QPACalcAlpha(QPAEmitterWork* w, QPAParticle* p) {
  // The fraction is cut off, not rounded: a value of 0.5 gives 127.5 and is stored as 127.
  p->mAlpha = QPAMath::truncU8(alphaValue(w, p->mLifeRatio) * 255.0f);
}
void QPACalcAlphaWave(QPAEmitterWork* w, QPAParticle* p) {
  const QPAExtraShapeData* d = esp(w)->mData;
  const float v = alphaValue(w, p->mLifeRatio);
  // The angle grows with age and repeats every 65536 units: the shift by 5 and the mask reduce it
  // to one of 2048 table entries, for negative angles too. A waveSpeed of 1 makes the first factor
  // zero and stops the wave.
  const std::int32_t theta =
      QPAMath::truncInt((1.0f - d->waveSpeed) * static_cast<float>(p->mAge) * p->mWaveFactor * 16384.0f);
  const float sn = QMath::sinCosTable[(theta >> 5) & 2047][0];
  // The wave only dims. At a sine of 1 the factor is 1, at -1 it is 1 - waveAmplitude, so an
  // amplitude of 0.4 swings alpha between 0.6 and 1 times the ramp value.
  p->mAlpha = QPAMath::truncU8(((sn - 1.0f) * d->waveAmplitude * 0.5f + 1.0f) * 255.0f * v);
}
void QPACalcChildAlphaOut(QPAEmitterWork*, QPAParticle* p) {
  p->mAlpha = QPAMath::truncU8((1.0f - p->mLifeRatio) * 255.0f);
}

// Scale.
void QPACalcScaleRatioLife(QPAEmitterWork* w, QPAParticle* p) { w->mScaleRatio = p->mLifeRatio; }
void QPACalcScaleRatioRepeatX(QPAEmitterWork* w, QPAParticle* p) {
  w->mScaleRatio = ratioRepeat(p, esp(w)->mData->cycleX);
}
void QPACalcScaleRatioRepeatY(QPAEmitterWork* w, QPAParticle* p) {
  w->mScaleRatio = ratioRepeat(p, esp(w)->mData->cycleY);
}
void QPACalcScaleRatioReverseX(QPAEmitterWork* w, QPAParticle* p) {
  w->mScaleRatio = ratioReverse(p, esp(w)->mData->cycleX);
}
void QPACalcScaleRatioReverseY(QPAEmitterWork* w, QPAParticle* p) {
  w->mScaleRatio = ratioReverse(p, esp(w)->mData->cycleY);
}
void QPACalcScaleX(QPAEmitterWork* w, QPAParticle* p) {
  const QPAExtraShapeBlock* e = esp(w);
  const float r = w->mScaleRatio;
  // The rates come from QPAExtraShapeBlock. With a start of 0.5 and an end of 0.25 the rate is 2,
  // so ratio 0.125 gives 0.75 times the base scale. Between the ramps the base scale is used
  // unchanged.
  if (r < e->mData->scaleInEnd) {
    p->mScaleX = (r * e->mScaleInRateX + e->mData->scaleInStartX) * p->mBaseScale;
  } else if (r > e->mData->scaleOutStart) {
    p->mScaleX = ((r - e->mData->scaleOutStart) * e->mScaleOutRateX + 1.0f) * p->mBaseScale;
  } else {
    p->mScaleX = p->mBaseScale;
  }
}
// Uses whatever ratio is in the work. For Y to follow its own cycle, a Y ratio step must run after
// QPACalcScaleX and before this.
void QPACalcScaleY(QPAEmitterWork* w, QPAParticle* p) {
  const QPAExtraShapeBlock* e = esp(w);
  const float r = w->mScaleRatio;
  if (r < e->mData->scaleInEnd) {
    p->mScaleY = (r * e->mScaleInRateY + e->mData->scaleInStartY) * p->mBaseScale;
  } else if (r > e->mData->scaleOutStart) {
    p->mScaleY = ((r - e->mData->scaleOutStart) * e->mScaleOutRateY + 1.0f) * p->mBaseScale;
  } else {
    p->mScaleY = p->mBaseScale;
  }
}
// Must follow the step that sets mScaleX, or it copies the previous value.
void QPACalcScaleYFromX(QPAEmitterWork*, QPAParticle* p) { p->mScaleY = p->mScaleX; }
void QPACalcChildScaleOut(QPAEmitterWork*, QPAParticle* p) {
  p->mScaleX = (1.0f - p->mLifeRatio) * p->mBaseScale;
  // For children mWaveFactor serves as the starting Y scale, beside mBaseScale for X, so the two
  // axes shrink to zero from separate sizes.
  p->mScaleY = (1.0f - p->mLifeRatio) * p->mWaveFactor;
}
