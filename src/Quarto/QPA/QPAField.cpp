// The nine force fields and the common add with its fades.
#include "Quarto/QPA/QPAField.h"

#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/QPA/QPAMath.h"
#include "vesper/mtx/mtx.h"

using QPAMath::cross;
using QPAMath::dot;
using QPAMath::kEpsilon;
using QPAMath::mulSR;
using QPAMath::normalise;
using QPAMath::squared;

namespace {

// Computes the pushes that fields give to particles. Once per frame prepare turns the block's
// directions and positions into the emitter's orientation, and calc then works out the push for
// one particle. Most kinds leave it in mResult and let addToParticle fade it and add it to one of
// three velocities; drag scales the particle's mDrag instead. The intermediate values live in the
// field object, so prepare must run for the current emitter before its particles are calculated.
void scaled(const float v[3], float k, float out[3]) {
  out[0] = v[0] * k;
  out[1] = v[1] * k;
  out[2] = v[2] * k;
}

// With this flag the direction is used as given, without the emitter's global rotation.
bool worldSpace(const QPAFieldBlock* block) { return (block->mData->flags & (1u << 17)) != 0; }

}  // namespace

QPAFieldBase* QPAFieldBase::create(std::uint32_t kind, QKRHeap* heap) {
  switch (kind) {
    case 0: return new (heap, 4) QPAFieldGravity();
    case 1: return new (heap, 4) QPAFieldAir();
    case 2: return new (heap, 4) QPAFieldMagnet();
    case 3: return new (heap, 4) QPAFieldNewton();
    case 4: return new (heap, 4) QPAFieldVortex();
    case 5: return new (heap, 4) QPAFieldRandom();
    case 6: return new (heap, 4) QPAFieldDrag();
    case 7: return new (heap, 4) QPAFieldConvection();
    case 8: return new (heap, 4) QPAFieldSpin();
    default: return nullptr;
  }
}

// The default for kinds that need no work per frame, such as random and drag.
void QPAFieldBase::prepare(QPAEmitterWork*, QPAFieldBlock*) {}

// Gives the field's strength at life ratio t. The hard limits come first, and the fade out is
// tested before the fade in, so it wins where the two overlap. With leaveTime 1 and a fade-out
// rate of 4, t = 0.875 gives 0.125 * 4 = 0.5.
float QPAFieldBase::fade(const QPAFieldBlock* block, float t) {
  const QPAFieldData* d = block->mData;
  const std::uint32_t f = d->flags;
  if ((f & (1u << 19)) && t < d->enterTime) return 0.0f;
  if ((f & (1u << 20)) && t >= d->leaveTime) return 0.0f;
  if ((f & (1u << 22)) && t >= d->fadeOutStart) return (d->leaveTime - t) * block->mFadeOutRate;
  if ((f & (1u << 21)) && t < d->fadeInEnd) return (t - d->enterTime) * block->mFadeInRate;
  return 1.0f;
}

void QPAFieldBase::addToParticle(QPAEmitterWork*, QPAFieldBlock* block, QPAParticle* particle) {
  // Works on a copy, since gravity and air compute mResult once and reuse it for every particle of
  // the frame.
  float v[3] = {mResult[0], mResult[1], mResult[2]};
  // Children skip the fade and get the full push.
  if ((block->mData->flags & (0xFu << 19)) && !(particle->mFlags & QPAParticle::kChild)) {
    scaled(v, fade(block, particle->mLifeRatio), v);
  }
  float* target = nullptr;
  switch ((block->mData->flags >> 8) & 3) {
    case 0: target = particle->mAccelVelocity; break;
    case 1: target = particle->mBaseVelocity; break;
    case 2: target = particle->mFieldVelocity; break;
    // The fourth value selects no velocity, and the push is dropped.
    default: return;
  }
  for (int i = 0; i < 3; ++i) target[i] += v[i];
}

void QPAFieldGravity::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  float d[3] = {block->mDirection[0], block->mDirection[1], block->mDirection[2]};
  if (!worldSpace(block)) mulSR(work->mGlobalRotation, d, d);
  // The direction is not normalised, so its length scales the push as well.
  scaled(d, block->mMagnitude, mResult);
}

void QPAFieldGravity::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  addToParticle(work, block, particle);
}

void QPAFieldAir::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  float d[3] = {block->mDirection[0], block->mDirection[1], block->mDirection[2]};
  // normalise leaves a vector that is too short unchanged, so it is cleared here to give no push.
  if (!normalise(d)) d[0] = d[1] = d[2] = 0.0f;
  if (!worldSpace(block)) mulSR(work->mGlobalRotation, d, d);
  scaled(d, block->mMagnitude, mResult);
}

void QPAFieldAir::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  addToParticle(work, block, particle);
  if (block->mData->flags & (1u << 18)) {
    // Caps the base velocity after the push. A length of 10 with a limit of 5 scales the vector by
    // 0.5 and keeps its direction.
    const float s = squared(particle->mBaseVelocity);
    const float length = s > 0.0f ? s * QPAMath::rsqrt(s) : 0.0f;
    const float limit = block->mData->magnitude2;
    if (length > limit) scaled(particle->mBaseVelocity, limit / length, particle->mBaseVelocity);
  }
}

namespace {

// Gives the field centre relative to the emitter's local origin, turned by the global rotation, so
// that it can be compared with a particle's mLocalPosition.
void centreOf(QPAEmitterWork* work, const QPAFieldBlock* block, float centre[3]) {
  float p[3];
  for (int i = 0; i < 3; ++i) p[i] = block->mPosition[i] - work->mLocalTranslate[i];
  mulSR(work->mGlobalRotation, p, centre);
}

}  // namespace

void QPAFieldMagnet::prepare(QPAEmitterWork* work, QPAFieldBlock* block) { centreOf(work, block, mCentre); }

void QPAFieldMagnet::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = mCentre[i] - particle->mLocalPosition[i];
  // The pull is equally strong at any distance; only its direction depends on the particle. Almost
  // at the centre there is no usable direction, and the tiny offset is used as it is.
  if (normalise(d)) scaled(d, block->mMagnitude, d);
  for (int i = 0; i < 3; ++i) mResult[i] = d[i];
  addToParticle(work, block, particle);
}

void QPAFieldNewton::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  centreOf(work, block, mCentre);
  mDistance2 = block->mData->distance * block->mData->distance;
}

void QPAFieldNewton::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = mCentre[i] - particle->mLocalPosition[i];
  const float s = squared(d);
  if (s > kEpsilon) {
    // Constant within the distance, then falling with its square. With distance 100 and magnitude
    // 1 the pull is 10 up to 100 and 10000 * 10 / 40000 = 2.5 at 200. Both formulas agree at the
    // border.
    const float k = s <= mDistance2 ? block->mMagnitude * 10.0f
                                    : mDistance2 * block->mMagnitude * 10.0f / s;
    normalise(d);
    scaled(d, k, d);
  }
  for (int i = 0; i < 3; ++i) mResult[i] = d[i];
  addToParticle(work, block, particle);
}

void QPAFieldVortex::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  mulSR(work->mEmitterRotation, block->mDirection, mAxis);
  normalise(mAxis);
  // The third position component serves as the radius here. A zero radius gets an inverse of 0
  // instead of a division by zero.
  mRadius2 = block->mPosition[2] * block->mPosition[2];
  mRadius2Inv = mRadius2 > 0.0f ? 1.0f / mRadius2 : 0.0f;
}

void QPAFieldVortex::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  const float* p = particle->mLocalPosition;
  const float along = dot(p, mAxis);
  float q[3];
  // Removes the part along the axis, leaving the offset at right angles to it.
  for (int i = 0; i < 3; ++i) q[i] = p[i] - along * mAxis[i];
  const float s = squared(q);
  float k = block->mData->magnitude2;
  if (s <= mRadius2) {
    const float ratio = s * mRadius2Inv;
    // Blends by squared distance from mMagnitude at the axis to magnitude2 at the radius. With 4
    // and 2 and a radius of 10, a distance of 5 gives a ratio of 0.25 and a strength of 3.5.
    k = ratio * block->mData->magnitude2 + (1.0f - ratio) * block->mMagnitude;
  }
  normalise(q);
  cross(q, mAxis, mResult);
  scaled(mResult, k, mResult);
  addToParticle(work, block, particle);
}

void QPAFieldRandom::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  const std::uint32_t cycle = block->mData->cycle;
  // Acts at age 0 and then once per cycle: a cycle of 5 acts at ages 0, 5 and 10, and a cycle of 0
  // only at age 0.
  if (particle->mAge != 0 && (cycle == 0 || particle->mAge % static_cast<std::int32_t>(cycle) != 0)) return;
  QPAEmitter* e = work->mEmitter;
  // These draws advance the same generator that emission uses, so their number and order affect
  // later random values.
  const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom();
  mResult[0] = QPAMath::half(r3) * block->mMagnitude;
  mResult[1] = QPAMath::half(r2) * block->mMagnitude;
  mResult[2] = QPAMath::half(r1) * block->mMagnitude;
  addToParticle(work, block, particle);
}

void QPAFieldDrag::calc(QPAEmitterWork*, QPAFieldBlock* block, QPAParticle* particle) {
  if (particle->mFlags & QPAParticle::kChild) {
    particle->mDrag *= block->mMagnitude;
  } else {
    // The fade moves the factor towards 1, which is no drag: magnitude 0.8 at half fade gives 1 -
    // 0.2 * 0.5 = 0.9.
    particle->mDrag *= 1.0f - (1.0f - block->mMagnitude) * fade(block, particle->mLifeRatio);
  }
}

void QPAFieldConvection::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  float n[3], m[3];
  // Builds three perpendicular axes from the two block vectors. Position (1,0,0) and direction
  // (0,1,0) give n = (0,0,1) and m = (1,0,0). Parallel vectors would leave n and m at zero.
  cross(block->mPosition, block->mDirection, n);
  cross(block->mDirection, n, m);
  mulSR(work->mEmitterRotation, m, mAxisX);
  normalise(mAxisX);
  mulSR(work->mEmitterRotation, block->mDirection, mAxisY);
  normalise(mAxisY);
  mulSR(work->mEmitterRotation, n, mAxisZ);
  normalise(mAxisZ);
}

void QPAFieldConvection::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  const float* p = particle->mLocalPosition;
  const float px = dot(p, mAxisX), pz = dot(p, mAxisZ);
  float r[3], c[3] = {0, 0, 0}, u[3], yc[3];
  for (int i = 0; i < 3; ++i) r[i] = px * mAxisX[i] + pz * mAxisZ[i];
  // c is the nearest point on a ring of radius distance around mAxisY. For a particle on the axis
  // it stays zero, and so does the push.
  if (normalise(r)) scaled(r, block->mData->distance, c);
  for (int i = 0; i < 3; ++i) u[i] = p[i] - c[i];
  cross(mAxisY, c, yc);
  // Circulates around the ring's rim. With a ring of 10, a particle at 12 on mAxisX is pushed
  // against mAxisY, and one at 8 along it.
  cross(yc, u, mResult);
  if (normalise(mResult)) scaled(mResult, block->mMagnitude, mResult);
  addToParticle(work, block, particle);
}

void QPAFieldSpin::prepare(QPAEmitterWork* work, QPAFieldBlock* block) {
  float a[3];
  mulSR(work->mEmitterRotation, block->mDirection, a);
  normalise(a);
  Mtx m;
  const Vec axis{a[0], a[1], a[2]};
  vesper::mtx::rot_axis_rad(m, &axis, block->mMagnitude);
  for (int c = 0; c < 3; ++c) {
    // Stored by column, so the first index in calc selects the component of p.
    for (int r = 0; r < 3; ++r) mRotation[c][r] = m[r][c];
  }
}

void QPAFieldSpin::calc(QPAEmitterWork* work, QPAFieldBlock* block, QPAParticle* particle) {
  const float* p = particle->mLocalPosition;
  for (int r = 0; r < 3; ++r) {
    // Subtracting the position turns the rotated point into a displacement. A quarter turn taking
    // (1,0,0) to (0,1,0) gives (-1,1,0).
    mResult[r] = mRotation[0][r] * p[0] + mRotation[1][r] * p[1] + mRotation[2][r] * p[2] - p[r];
  }
  addToParticle(work, block, particle);
}
