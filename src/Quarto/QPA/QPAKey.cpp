// Key-frame curves: a cubic Hermite curve with per-frame tangents, looped
// on request, that animates one emitter parameter.
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAMath.h"

// Evaluates key-frame curves and writes the results into the emitter. The curve function wraps the
// frame if looping, clamps it to the keyed range, finds the enclosing pair of keys by bisection
// and blends them with a cubic. calcKey runs it for each key block at the emitter's current frame.
// At least one key, in ascending frame order, is required.
float QPAKeyBlock::calc(float frame) const {
  const std::uint32_t count = mData->keyCount;
  const QPAKeyFrame* keys = mKeys;
  float x = frame;
  if (mData->loop) {
    // With the last key at 9 the period is 10, so frame 23 becomes 3; the fraction is kept. The
    // 64-bit type leaves room for the added 1.
    const std::int64_t period = static_cast<std::int64_t>(QPAMath::truncInt(keys[count - 1].frame)) + 1;
    if (period > 0) {
      const std::int64_t whole = QPAMath::truncInt(x);
      x -= static_cast<float>(whole - whole % period);
    }
  }
  // These two clamps also guarantee that the search ends before the last key, so keys[base + 1]
  // exists.
  if (x < keys[0].frame) return keys[0].value;
  if (x >= keys[count - 1].frame) return keys[count - 1].value;
  std::uint32_t base = 0, n = count;
  while (n > 1) {
    const std::uint32_t h = n >> 1;
    // keys[base].frame <= x holds throughout. Among keys with equal frames the last is chosen, so
    // the division below never has a zero span.
    if (keys[base + h].frame <= x) {
      base += h;
      n -= h;
    } else {
      n = h;
    }
  }
  const QPAKeyFrame& k0 = keys[base];
  const QPAKeyFrame& k1 = keys[base + 1];
  const float t = (x - k0.frame) / (k1.frame - k0.frame);
  const float g = t * t - t;
  // g is 0 at both ends, so t = 0 gives k0.value and t = 1 gives k1.value. Tangents are slopes per
  // frame, hence the factor x - k0.frame.
  return ((2.0f * t * g - t * t) * (k0.value - k1.value) + k0.value) -
         (t * k0.outTangent - g * k1.inTangent - g * k0.outTangent - k0.outTangent) * (x - k0.frame);
}

void QPAResource::calcKey(QPAEmitterWork* work) {
  QPAEmitter* e = work->mEmitter;
  // Runs from last to first, so if two keys share a target, the one with the lower index decides.
  for (std::uint32_t i = mKeyCount; i-- > 0;) {
    const QPAKeyBlock* key = mKeys[i];
    const float v = key->calc(static_cast<float>(e->mFrame));
    switch (key->mData->target) {
      case 0: e->mRate = v; break;
      case 1: e->mVolumeSize = static_cast<std::uint16_t>(QPAMath::truncInt(v)); break;
      case 3: e->mVolumeMinRad = v; break;
      case 4: e->mLifeTime = QPAMath::truncS16(v); break;
      case 6: e->mInitVelOmni = v; break;
      case 7: e->mInitVelAxis = v; break;
      case 8: e->mInitVelDir = v; break;
      case 9: e->mSpread = v; break;
      case 10: e->mParticleBaseScale = v; break;
      default: break;
    }
  }
}
