// Particles and child particles: birth, the frame's motion and child
// emission. The order of the random draws is part of the behaviour.
#include "Quarto/QPA/QPAEmitter.h"
#include "Quarto/QPA/QPAField.h"
#include "Quarto/QPA/QPAMath.h"
#include "vesper/mtx/mtx.h"

using QPAMath::half;
using QPAMath::signedUnit;
using QPAMath::unit;

namespace {

// The emitter part and the particle's own offset stay separate, and only the offset is scaled:
// base 10, scale 2 and local 3 give 16. Whoever changes either input must call this again, because
// mPosition is a derived value.
void place(QPAParticle* p, const float globalScale[3]) {
  for (int i = 0; i < 3; ++i) p->mPosition[i] = p->mBasePosition[i] + globalScale[i] * p->mLocalPosition[i];
}

// Overwrites mVelocity rather than adding to it, so the lasting motion has to live in
// mBaseVelocity and mAccelVelocity.
void moveBy(QPAParticle* p, float factor) {
  for (int i = 0; i < 3; ++i) p->mVelocity[i] = factor * (p->mBaseVelocity[i] + p->mFieldVelocity[i]);
}

// A volume direction scaled to a speed, or zero for a short vector.
void part(const float v[3], float speed, float out[3]) {
  // Works on a copy, so the volume vectors in the emitter work stay as they were.
  float d[3] = {v[0], v[1], v[2]};
  const bool ok = speed != 0.0f && QPAMath::normalise(d);
  for (int i = 0; i < 3; ++i) out[i] = ok ? d[i] * speed : 0.0f;
}

}  // namespace

void QPAParticle::initParticle(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  const QPAResource* res = w->mResource;
  const QPAEmitterData* d = res->mEmitter->mData;
  // calc increments the age before using it, so -1 makes the first calculated frame age 0.
  mAge = -1;
  // The random part can only shorten the life: with lifeTimeRandom 0.4, a unit draw of 0.5 and
  // mLifeTime 60 the result is 0.8 * 60 = 48 frames.
  mLifeTime = QPAMath::truncS16((1.0f - unit(e->nextRandom()) * d->lifeTimeRandom) * e->mLifeTime);
  mLifeRatio = 0.0f;
  mFlags = 0;
  QPAMath::mulSR(w->mEmitterRotScale, w->mVolumePos, mLocalPosition);
  // With kFollow, calc reloads mBasePosition from the emitter each frame; otherwise the particle
  // keeps the origin copied here at birth.
  if (d->flags & 8) mFlags |= kFollow;
  for (int i = 0; i < 3; ++i) mBasePosition[i] = w->mEmitterPosition[i];
  place(this, w->mGlobalScale);

  float omni[3], axis[3], dir[3] = {0, 0, 0}, rnd[3] = {0, 0, 0};
  part(w->mVelOmni, e->mInitVelOmni, omni);
  part(w->mVelAxis, e->mInitVelAxis, axis);
  // The two draws are made only for a non-zero speed, so switching this speed on or off shifts
  // every later random value of the emitter.
  if (e->mInitVelDir != 0.0f) {
    const std::uint32_t ra = e->nextRandom(), rb = e->nextRandom();
    const auto azimuth = static_cast<std::int16_t>(ra >> 16);
    // An mSpread of 0.25 and a signed draw of 0.5 give a tilt of 4096; a spread of 0 leaves no
    // tilt, though both draws are still used up.
    const std::int16_t tilt = QPAMath::truncS16(signedUnit(rb) * 32768.0f * e->mSpread);
    Mtx yz, m;
    QPAGetYZRotateMtx(tilt, azimuth, yz);
    vesper::mtx::concat(w->mDirectionMtx, yz, m);
    for (int i = 0; i < 3; ++i) dir[i] = m[i][2] * e->mInitVelDir;
  }
  if (e->mInitVelRandom != 0.0f) {
    // Named variables fix the order of the draws. They are then used backwards: the first draw
    // goes to Z and the last to X.
    const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom();
    rnd[0] = half(r3) * e->mInitVelRandom;
    rnd[1] = half(r2) * e->mInitVelRandom;
    rnd[2] = half(r1) * e->mInitVelRandom;
  }
  // This draw happens even when initVelRatio is 0. A ratio of 0.2 and a signed draw of -0.5 scale
  // the summed velocity by 0.9.
  const float k = signedUnit(e->nextRandom()) * d->initVelRatio + 1.0f;
  for (int i = 0; i < 3; ++i) mBaseVelocity[i] = k * (omni[i] + axis[i] + dir[i] + rnd[i]);
  // The scale is applied before the rotation below, so it acts along the emitter's own axes.
  if (d->flags & 4) {
    for (int i = 0; i < 3; ++i) mBaseVelocity[i] *= e->mLocalScale[i];
  }
  QPAMath::mulSR(w->mEmitterRotation, mBaseVelocity, mBaseVelocity);
  for (int i = 0; i < 3; ++i) {
    mAccelVelocity[i] = 0.0f;
    mFieldVelocity[i] = 0.0f;
    mVelocity[i] = 0.0f;
    // The second column of the emitter rotation seeds the axis from which the direction shapes and
    // ribbons build their frames.
    mBaseAxis[i] = w->mEmitterRotation[i][1];
  }
  mMoment = 1.0f - unit(e->nextRandom()) * d->momentRandom;
  mDrag = 1.0f;
  mSpare = 0;
  for (int i = 0; i < 4; ++i) {
    mPrmColour[i] = e->mPrmColour[i];
    mEnvColour[i] = e->mEnvColour[i];
  }
  mAnimOffset = QPAMath::truncU8(res->mBaseShape->mData->animOffsetRange * unit(e->nextRandom()));
  mTexIndex = 0;
  mAlpha = 255;
  mWaveFactor = 1.0f;
  mRotAngle = mRotSpeed = 0;
  const QPAExtraShapeBlock* esp = res->mExtraShape;
  float s = e->mParticleBaseScale;
  // Each group of draws depends on its own flag, so the flags of the extra shape also decide how
  // far the random sequence advances.
  if (esp != nullptr) {
    const QPAExtraShapeData* x = esp->mData;
    if (x->flags & 1) s *= signedUnit(e->nextRandom()) * x->scaleRandom + 1.0f;
    if (x->flags & (1u << 17)) mWaveFactor = signedUnit(e->nextRandom()) * x->waveRandom + 1.0f;
    if (x->flags & (1u << 24)) {
      mRotAngle = QPAMath::truncS16(half(e->nextRandom()) * x->rotAngleRandom + x->rotAngle);
      mRotSpeed = QPAMath::truncS16((signedUnit(e->nextRandom()) * x->rotSpeedRandom + 1.0f) * x->rotSpeed);
      // A draw equal to or above rotDirRatio reverses the spin; one below it keeps the sign
      // computed above.
      if (!(signedUnit(e->nextRandom()) < x->rotDirRatio)) mRotSpeed = static_cast<std::int16_t>(-mRotSpeed);
    }
  }
  mBaseScale = mScaleX = mScaleY = s;
}

// Returns true when the particle has expired or carries a delete request. In both cases the
// position is not advanced in that call.
bool QPAParticle::calc(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  QPAResource* res = w->mResource;
  // The test precedes the division, so mLifeTime is above zero there, and a life of 0 ends on the
  // first call. A life of 10 gives ratios from 0 to 0.9, never 1.
  if (++mAge >= mLifeTime) return true;
  mLifeRatio = static_cast<float>(mAge) / static_cast<float>(mLifeTime);
  if (mFlags & kFollow) {
    for (int i = 0; i < 3; ++i) mBasePosition[i] = w->mEmitterPosition[i];
  }
  // Field velocity is rebuilt from zero each frame, while the air resistance below compounds on
  // mBaseVelocity: a factor of 0.9 leaves 0.81 after two frames.
  for (float& v : mFieldVelocity) v = 0.0f;
  if (!(mFlags & kNoFields)) res->calcField(w, this);
  for (int i = 0; i < 3; ++i) {
    mFieldVelocity[i] += mAccelVelocity[i];
    mBaseVelocity[i] *= e->mAirResist;
  }
  moveBy(this, mMoment * mDrag);
  // The callback sees the new velocity but still the old position. A delete request it sets is
  // honoured at once, before the steps, the child emission and the move.
  if (e->mParticleCallBack != nullptr) e->mParticleCallBack->calc(e, this);
  if (mFlags & kDeleteRequest) return true;
  for (std::uint32_t i = res->mParticleCalcCount; i-- > 0;) res->mParticleCalc[i](w, this);
  mRotAngle = static_cast<std::int16_t>(mRotAngle + mRotSpeed);
  // Children are created before the move, so at this point the parent's mLocalPosition is still
  // that of the previous frame.
  if (res->mChildShape != nullptr && isChildEmissionFrame(w)) {
    for (std::int32_t n = res->mChildShape->mData->rate; n > 0; --n) e->createChild(this);
  }
  for (int i = 0; i < 3; ++i) mLocalPosition[i] += mVelocity[i];
  place(this, w->mGlobalScale);
  return false;
}

bool QPAParticle::isChildEmissionFrame(QPAEmitterWork* w) const {
  const QPAChildShapeData* c = w->mResource->mChildShape->mData;
  // With a life of 41, timing 0.5 and step 4, emission starts at age 20 and repeats at 25, 30, 35
  // and 40. Adding 1 to step lets a step of 0 mean every frame and keeps the divisor above zero.
  const std::int32_t d = mAge - QPAMath::truncInt(static_cast<float>(mLifeTime - 1) * c->timing);
  return d >= 0 && d % (static_cast<std::int32_t>(c->step) + 1) == 0;
}

void QPAParticle::initChild(QPAEmitterWork* w, QPAParticle* p) {
  QPAEmitter* e = w->mEmitter;
  const QPAResource* res = w->mResource;
  const QPAChildShapeData* c = res->mChildShape->mData;
  mAge = -1;
  mLifeTime = c->lifeTime;
  mLifeRatio = 0.0f;
  mFlags = kChild;
  for (int i = 0; i < 3; ++i) mLocalPosition[i] = p->mLocalPosition[i];
  if (c->posRandom != 0.0f) {
    // Three draws give the direction and the fourth the distance, so the offset is at most
    // posRandom times that draw's size. All four are consumed even if the direction is too short
    // to normalise.
    const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom(), r4 = e->nextRandom();
    float v[3] = {half(r3), half(r2), half(r1)};
    if (QPAMath::normalise(v)) {
      const float k = c->posRandom * unit(r4);
      for (float& x : v) x *= k;
    }
    for (int i = 0; i < 3; ++i) mLocalPosition[i] += v[i];
  }
  if (res->mEmitter->mData->flags & 0x10) mFlags |= kFollow;
  // The origin comes from the parent, not the emitter, so a child without kFollow stays with the
  // origin its parent had at the emission.
  for (int i = 0; i < 3; ++i) mBasePosition[i] = p->mBasePosition[i];
  // These draws do not depend on baseVel. The first varies the speed: baseVel 2, baseVelRandom 0.5
  // and a signed draw of 0.5 give 2 * 1.25 = 2.5.
  const std::uint32_t r1 = e->nextRandom(), r2 = e->nextRandom(), r3 = e->nextRandom(), r4 = e->nextRandom();
  float u[3] = {signedUnit(r4), signedUnit(r3), signedUnit(r2)};
  if (QPAMath::normalise(u)) {
    const float k = c->baseVel * (c->baseVelRandom * signedUnit(r1) + 1.0f);
    for (float& x : u) x *= k;
  }
  for (int i = 0; i < 3; ++i) {
    mBaseVelocity[i] = p->mBaseVelocity[i] * c->velInheritRate + u[i];
    // The inherited field velocity is kept here because calcChild clears mFieldVelocity and adds
    // this share back each frame.
    mAccelVelocity[i] = p->mFieldVelocity[i] * c->velInheritRate;
    mFieldVelocity[i] = mAccelVelocity[i];
    mBaseAxis[i] = p->mBaseAxis[i];
  }
  mMoment = p->mMoment;
  // The flag settles two things together: with it the child takes the parent's drag and is moved
  // by fields, without it the drag is 1 and calcField is skipped.
  if (c->flags & (1u << 21)) {
    mDrag = p->mDrag;
  } else {
    mDrag = 1.0f;
    mFlags |= kNoFields;
  }
  mSpare = p->mSpare;
  // calcChild does not compute a velocity at age 0, so the first move uses the one set here.
  moveBy(this, mMoment * mDrag);
  if (c->flags & (1u << 16)) {
    mScaleX = mBaseScale = p->mScaleX * c->scaleInheritRate;
    // For a child mWaveFactor holds the starting Y scale, unlike in initParticle, where it is a
    // random factor.
    mScaleY = mWaveFactor = p->mScaleY * c->scaleInheritRate;
  } else {
    mScaleX = mScaleY = mBaseScale = mWaveFactor = 1.0f;
  }
  if (c->flags & (1u << 18)) {
    for (int i = 0; i < 3; ++i) {
      mPrmColour[i] = QPAMath::truncU8(p->mPrmColour[i] * c->colourInheritRate);
      mEnvColour[i] = QPAMath::truncU8(p->mEnvColour[i] * c->colourInheritRate);
    }
    mPrmColour[3] = c->prmColour[3];
    mEnvColour[3] = c->envColour[3];
  } else {
    for (int i = 0; i < 4; ++i) {
      mPrmColour[i] = c->prmColour[i];
      mEnvColour[i] = c->envColour[i];
    }
  }
  mAlpha = 255;
  if (c->flags & (1u << 17)) {
    // Must follow the colour block, since it replaces the alpha stored there. Adding 1 lets an
    // mAlpha of 255 pass the parent's alpha unchanged: 256 * 200 >> 8 is 200, and a rate of 0.5
    // makes it 100.
    const std::uint32_t a = ((static_cast<std::uint32_t>(p->mAlpha) + 1) * p->mPrmColour[3]) >> 8;
    mPrmColour[3] = QPAMath::truncU8(static_cast<float>(a) * c->alphaInheritRate);
  }
  mRotAngle = p->mRotAngle;
  mRotSpeed = (c->flags & (1u << 24)) ? c->rotSpeed : 0;
  mTexIndex = 0;
  mAnimOffset = 0;
  place(this, w->mGlobalScale);
}

bool QPAParticle::calcChild(QPAEmitterWork* w) {
  QPAEmitter* e = w->mEmitter;
  QPAResource* res = w->mResource;
  if (++mAge >= mLifeTime) return true;
  mLifeRatio = static_cast<float>(mAge) / static_cast<float>(mLifeTime);
  // At age 0 the velocity from initChild stands as it is, without gravity, fields or air
  // resistance; the callback, the steps and the move still run.
  if (mAge != 0) {
    if (mFlags & kFollow) {
      for (int i = 0; i < 3; ++i) mBasePosition[i] = w->mEmitterPosition[i];
    }
    // Gravity is taken from the base velocity, so it builds up from frame to frame, reduced only
    // by the air resistance.
    mBaseVelocity[1] -= res->mChildShape->mData->gravity;
    for (float& v : mFieldVelocity) v = 0.0f;
    if (!(mFlags & kNoFields)) res->calcField(w, this);
    for (int i = 0; i < 3; ++i) {
      mFieldVelocity[i] += mAccelVelocity[i];
      mBaseVelocity[i] *= e->mAirResist;
    }
    moveBy(this, mMoment * mDrag);
  }
  if (e->mParticleCallBack != nullptr) e->mParticleCallBack->calc(e, this);
  if (mFlags & kDeleteRequest) return true;
  for (std::uint32_t i = res->mChildCalcCount; i-- > 0;) res->mChildCalc[i](w, this);
  mRotAngle = static_cast<std::int16_t>(mRotAngle + mRotSpeed);
  for (int i = 0; i < 3; ++i) mLocalPosition[i] += mVelocity[i];
  place(this, w->mGlobalScale);
  return false;
}

// Applies the formula of place to the offset after the coming move, without changing the particle.
// It reads the scale through the manager's mWork, which must therefore be set.
float QPAParticle::getNextPositionX(const QPAEmitter* e) const {
  return mBasePosition[0] + (mLocalPosition[0] + mVelocity[0]) * e->mManager->mWork->mGlobalScale[0];
}
float QPAParticle::getNextPositionY(const QPAEmitter* e) const {
  return mBasePosition[1] + (mLocalPosition[1] + mVelocity[1]) * e->mManager->mWork->mGlobalScale[1];
}
float QPAParticle::getNextPositionZ(const QPAEmitter* e) const {
  return mBasePosition[2] + (mLocalPosition[2] + mVelocity[2]) * e->mManager->mWork->mGlobalScale[2];
}

// Fields run from the last registered to the first, so each one sees what the later entries have
// already written to the particle.
void QPAResource::calcField(QPAEmitterWork* work, QPAParticle* particle) {
  for (std::uint32_t i = mFieldCount; i-- > 0;) mFields[i]->mField->calc(work, mFields[i], particle);
}
