// Dynamic creatures: the dynamics parameters, the rigid body, the particle
// pool and the particle sweeps with their contact and friction passes.
#include "Game/DynCreature.h"

#include <cmath>

#include "Game/MapMgr.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysPanic.h"

DynamicsParms* DynamicsParms::sInstance = nullptr;

DynamicsParms::DynamicsParms()
    : Parameters("Dynamics"),
      mNewFriction(this, makeFourCharId("d009"), "新フリクション", true, false, true),
      mStaticParm(this, makeFourCharId("d011"), "Sta-Parm", 140.0f, 0.0f, 5000.0f),
      mStatic(this, makeFourCharId("d010"), "Static", 10.0f, 0.0f, 5000.0f),
      mMicroCollision(this, makeFourCharId("d000"), "micro collision", 0.015f, 0.0f, 10.0f),
      mResolveFriction(this, makeFourCharId("d001"), "Resolve時の摩擦", false, false, true),
      mElasticity(this, makeFourCharId("d002"), "elasticity", 0.3f, 0.0f, 1.0f),
      mFriction(this, makeFourCharId("d003"), "摩擦", true, false, true),
      mFrictionTanVel(this, makeFourCharId("d004"), "摩擦:tanvel", true, false, true),
      mFixedFriction(this, makeFourCharId("d005"), "固定摩擦", true, false, true),
      mFixedFrictionValue(this, makeFourCharId("d006"), "固定摩擦値", 100.0f, 0.0f, 10000.0f),
      mNoRotation(this, makeFourCharId("d007"), "回転影響なしにする", true, false, true),
      mRotationDamp(this, makeFourCharId("d008"), "回転モーメント Damp", 0.05f, 0.0f, 1.0f) {
  sInstance = this;
}

DynamicsParms::~DynamicsParms() {
  if (sInstance == this) sInstance = nullptr;
}

namespace Game {

DynParticleMgr* dynParticleMgr = nullptr;

namespace {

// The values in force: the live block's, or the defaults when the game
// system has not made it.
struct DynamicsValues {
  bool newFriction = true;
  float staticParm = 140.0f;
  float staticLimit = 10.0f;
  float microCollision = 0.015f;
  float elasticity = 0.3f;
  bool friction = true;
  bool frictionTanVel = true;
  bool fixedFriction = true;
  float fixedFrictionValue = 100.0f;
  bool noRotation = true;
  float rotationDamp = 0.05f;
};

DynamicsValues parms() {
  DynamicsValues v;
  const DynamicsParms* p = DynamicsParms::sInstance;
  if (p == nullptr) return v;
  v.newFriction = p->mNewFriction();
  v.staticParm = p->mStaticParm();
  v.staticLimit = p->mStatic();
  v.microCollision = p->mMicroCollision();
  v.elasticity = p->mElasticity();
  v.friction = p->mFriction();
  v.frictionTanVel = p->mFrictionTanVel();
  v.fixedFriction = p->mFixedFriction();
  v.fixedFrictionValue = p->mFixedFrictionValue();
  v.noRotation = p->mNoRotation();
  v.rotationDamp = p->mRotationDamp();
  return v;
}

}  // namespace

void RigidBody::initPosition(const Vector3f& position) {
  mPosition = position;
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mForce = Vector3f(0.0f, 0.0f, 0.0f);
  mAngularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTorque = Vector3f(0.0f, 0.0f, 0.0f);
  for (Configuration& config : mConfigs) {
    config.mPosition = position;
    config.mOrientation.set(1.0f, 0.0f, 0.0f, 0.0f);
  }
  mMatrix.makeQT(position, mConfigs[0].mOrientation);
}

void RigidBody::integrate(float dt, int config) {
  Configuration& c = mConfigs[config & 1];
  mVelocity += mForce * (mInverseMass * dt);
  mAngularVelocity += mTorque * (mInverseInertia * dt);
  c.mPosition = mPosition + mVelocity * dt;
  const Quat spin(0.0f, mAngularVelocity.x, mAngularVelocity.y, mAngularVelocity.z);
  const Quat delta = spin * c.mOrientation;
  const float h = 0.5f * dt;
  c.mOrientation.set(c.mOrientation.w + delta.w * h, c.mOrientation.x + delta.x * h, c.mOrientation.y + delta.y * h,
                     c.mOrientation.z + delta.z * h);
  c.mOrientation.normalise();
  mPosition = c.mPosition;
  mMatrix.makeQT(mPosition, c.mOrientation);
}

void RigidBody::clearForces() {
  mForce = Vector3f(0.0f, 0.0f, 0.0f);
  mTorque = Vector3f(0.0f, 0.0f, 0.0f);
  mAngularVelocity *= 1.0f - parms().rotationDamp;
}

Vector3f RigidBody::pointVelocity(const Vector3f& point) const {
  return mVelocity + mAngularVelocity.cross(point - mPosition);
}

bool RigidBody::resolveCollision(const Vector3f& point, const Vector3f& normal, float elasticity) {
  const Vector3f r = point - mPosition;
  const float approach = pointVelocity(point).dot(normal);
  if (!(approach < -parms().microCollision)) return false;
  const Vector3f rn = r.cross(normal);
  const float denominator = mInverseMass + rn.cross(r).dot(normal) * mInverseInertia;
  if (!(denominator > 0.0f)) return false;
  const float j = -(1.0f + elasticity) * approach / denominator;
  mVelocity += normal * (j * mInverseMass);
  mAngularVelocity += rn * (j * mInverseInertia);
  return true;
}

DynParticleMgr::DynParticleMgr(int count) {
  alloc(count);
  for (int i = 0; i < mMax; ++i) mArray[i].constructor();
  dynParticleMgr = this;
}

DynParticleMgr::~DynParticleMgr() {
  if (dynParticleMgr == this) dynParticleMgr = nullptr;
}

DynCreature::DynCreature() { mRigid.initPosition(Vector3f(0.0f, 0.0f, 0.0f)); }

DynCreature::~DynCreature() { releaseParticles(); }

void DynCreature::onSetPosition(const Vector3f& position) {
  mRigid.initPosition(position);
  mBaseTrMatrix = mRigid.mMatrix;
}

bool DynCreature::allocParticles(int count) {
  for (int i = 0; i < count; ++i) {
    DynParticle* particle = dynParticleMgr != nullptr ? dynParticleMgr->birth() : nullptr;
    if (particle == nullptr) {
      releaseParticles();
      return false;
    }
    particle->mNext = mParticles;
    mParticles = particle;
  }
  return true;
}

void DynCreature::releaseParticles() {
  DynParticle* particle = mParticles;
  while (particle != nullptr) {
    DynParticle* next = particle->mNext;
    particle->mNext = nullptr;
    if (dynParticleMgr != nullptr) dynParticleMgr->release(particle);
    particle = next;
  }
  mParticles = nullptr;
  mCurrentParticle = nullptr;
}

DynParticle* DynCreature::getParticleAt(int n) {
  DynParticle* p = mParticles;
  for (int i = 0; i < n; ++i) {
    if (p == nullptr) {
      Sys::panic(__FILE__, __LINE__, "p is null n is %d\n", n);
      return nullptr;
    }
    p = p->mNext;
  }
  return p;
}

int DynCreature::getParticleCount() const {
  int count = 0;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) ++count;
  return count;
}

int DynCreature::getContactCount() const {
  int count = 0;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) count += p->mIsTouching != 0 ? 1 : 0;
  return count;
}

float DynCreature::getContactRatio() const {
  const int total = getParticleCount();
  return total == 0 ? 0.0f : static_cast<float>(getContactCount()) / static_cast<float>(total);
}

void DynCreature::updateParticlePositions() {
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) p->mPosition = mBaseTrMatrix.mtxMult(p->mLocalPosition);
}

float DynCreature::sweepRadius(float radius, float speed, float dt) {
  const float reach = speed * dt;
  return radius + (reach < kMaxSweep ? reach : kMaxSweep);
}

namespace {

bool outOfRange(const Vector3f& v, float limit) {
  return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

}  // namespace

void DynCreature::simulate(float dt) {
  mTouchedPrevious = mTouched;
  mTouched = 0;
  mCentre = mBaseTrMatrix.mtxMult(mCentreOffset);
  mRigid.integrate(dt, 0);
  mBaseTrMatrix = mRigid.mMatrix;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) {
    p->mPosition = mBaseTrMatrix.mtxMult(p->mLocalPosition);
    Vector3f u = mRigid.mVelocity + mRigid.mAngularVelocity.cross(p->mPosition - mCentre);
    const float speed = length(u);
    if (outOfRange(p->mLocalPosition, kPositionLimit) || outOfRange(p->mPosition, kPositionLimit)) {
      Sys::panic(__FILE__, __LINE__, "simulate error\n");
      mCurrentParticle = nullptr;
      return;
    }
    mCurrentParticle = p;
    p->mIsTouching = 0;
    Sys::Sphere sphere{p->mPosition, sweepRadius(p->mRadius, speed, dt)};
    MoveInfo info(&sphere, &u, 0.0f);
    info.mSpeedFactor = 1.0f;
    info.mCallback = this;
    info.mMoveConstants[0] = 0.0f;
    info.mMoveConstants[1] = kSweepMoveConstant;
    info.mRoomIndex = -1;
    info.mMapFlag = 1;
    if (mapMgr != nullptr) mapMgr->traceMove(info, dt);
    info.mMapFlag = 0;
  }
  mCurrentParticle = nullptr;
}

void DynCreature::invoke(Vector3f& point, Vector3f& normal) {
  const bool resolved = mRigid.resolveCollision(point, normal, parms().elasticity);
  if (!resolved || mCurrentParticle == nullptr) return;
  if (mTouchedPrevious == 0 && mTouched == 0) bounceCallback(nullptr);
  mTouched = 1;
  mCurrentParticle->mIsTouching = 1;
  mCurrentParticle->mContactNormal = normal;
}

void DynCreature::applyFriction(float friction) {
  const DynamicsValues p = parms();
  Vector3f& force = mRigid.mForce;
  if (p.newFriction) {
    for (DynParticle* particle = mParticles; particle != nullptr; particle = particle->mNext) {
      if (particle->mIsTouching == 0) continue;
      const Vector3f& n = particle->mContactNormal;
      const Vector3f r = particle->mPosition - mCentre;
      const Vector3f u = mRigid.mVelocity + mRigid.mAngularVelocity.cross(r);
      force += n * force.dot(n);
      Vector3f tangent = u - n * u.dot(n);
      normalise(tangent);
      if (std::fabs(u.dot(tangent)) < p.staticLimit) {
        force -= tangent * p.staticParm;
      } else {
        force -= tangent * p.fixedFrictionValue;
      }
    }
    return;
  }
  const int contacts = getContactCount();
  if (contacts == 0 || !p.friction) return;
  const float k = p.fixedFriction ? p.fixedFrictionValue : friction;
  const float s = (static_cast<float>(contacts) / static_cast<float>(getParticleCount())) * -k;
  for (DynParticle* particle = mParticles; particle != nullptr; particle = particle->mNext) {
    if (particle->mIsTouching == 0) continue;
    const Vector3f& n = particle->mContactNormal;
    const Vector3f r = particle->mPosition - mCentre;
    const Vector3f u = mRigid.mVelocity + mRigid.mAngularVelocity.cross(r);
    Vector3f tangent = u - n * u.dot(n);
    if (p.frictionTanVel) normalise(tangent);
    tangent *= s;
    force += tangent;
    if (!p.noRotation) mRigid.mTorque += r.cross(tangent);
  }
}

}  // namespace Game
