// Dynamic creatures: the dynamics parameters, the rigid body, the particle
// pool and the particle sweeps with their contact and friction passes.
#include "Game/DynCreature.h"

#include <cmath>

#include "Game/MapMgr.h"
#include "Game/PlatMgr.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysPanic.h"

// Moves a rigid body whose shape is a set of particles fixed at local positions. simulate
// integrates the body, then sweeps each particle against the map and the platforms; contacts come
// back through invoke, which applies an impulse and marks the particle. applyFriction reads those
// marks and adds to the body's force, which the next integrate uses. Forces pile up until
// clearForces is called. The particles come from the pool behind dynParticleMgr, and the tuning
// values from the live DynamicsParms block.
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
  // Clears the pointer only if it is still this block, so destroying an older one leaves a newer
  // one in force.
  if (sInstance == this) sInstance = nullptr;
}

namespace Game {

DynParticleMgr* dynParticleMgr = nullptr;

namespace {

// The values in force: the live block's, or the defaults when the game
// system has not made it.
struct DynamicsValues {
  // These repeat the defaults given in the DynamicsParms constructor; change both together.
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

// Copies the values afresh at each call, so a changed parameter takes effect at the next one.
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

namespace {

// a x b of the 3 x 3 parts (no translation).
Matrix34 rotationProduct(const Matrix34& a, const Matrix34& b) {
  Matrix34 out = {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.mMatrix[r][c] = a.mMatrix[r][0] * b.mMatrix[0][c] + a.mMatrix[r][1] * b.mMatrix[1][c] +
                          a.mMatrix[r][2] * b.mMatrix[2][c];
    }
  }
  return out;
}

// For a pure rotation the transpose is also the inverse, which is what integrate relies on.
Matrix34 transposed(const Matrix34& m) {
  Matrix34 out = {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) out.mMatrix[r][c] = m.mMatrix[c][r];
  }
  return out;
}

Vector3f rotate(const Matrix34& m, const Vector3f& v) {
  return Vector3f(m.mMatrix[0][0] * v.x + m.mMatrix[0][1] * v.y + m.mMatrix[0][2] * v.z,
                  m.mMatrix[1][0] * v.x + m.mMatrix[1][1] * v.y + m.mMatrix[1][2] * v.z,
                  m.mMatrix[2][0] * v.x + m.mMatrix[2][1] * v.y + m.mMatrix[2][2] * v.z);
}

const Matrix34 kIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

}  // namespace

void RigidBody::initPosition(const Vector3f& position, const Quat& orientation) {
  for (State& state : mStates) {
    state = State();
    state.mPosition = position;
    state.mOrientation = orientation;
  }
  // Mass and inertia return to unit values too, so a body with its own must be given them after
  // this call.
  mBodyInverseInertia = kIdentity;
  mInverseMass = 1.0f;
  computeMatrix(0);
}

void RigidBody::computeMatrix(int state) {
  // The mask folds any index onto the two states, so 2 means state 0.
  const State& s = mStates[state & 1];
  mMatrix.makeQT(s.mPosition, s.mOrientation);
}

void RigidBody::integrate(float dt, int state) {
  State& s = mStates[state & 1];
  State& other = mStates[(state + 1) & 1];
  // The other state keeps the pose from before the step.
  other.mPosition = s.mPosition;
  other.mOrientation = s.mOrientation;
  Matrix34 rotation;
  rotation.makeQ(s.mOrientation);
  s.mWorldInverseInertia = rotationProduct(rotationProduct(rotation, mBodyInverseInertia), transposed(rotation));
  // The position uses the old velocity, so it must come before the next line. With dt 0.5,
  // velocity 2, force 4 and inverse mass 1, the body moves by 1 and its velocity becomes 4.
  s.mPosition = s.mPosition + s.mVelocity * dt;
  s.mVelocity = s.mVelocity + s.mForce * (dt * mInverseMass);
  s.mAngularMomentum = s.mAngularMomentum + s.mTorque * dt;
  // Angular momentum is the quantity that is integrated; the angular velocity is derived from it
  // and must be refreshed whenever it changes.
  s.mAngularVelocity = rotate(s.mWorldInverseInertia, s.mAngularMomentum);
  const Quat spin(0.0f, s.mAngularVelocity.x, s.mAngularVelocity.y, s.mAngularVelocity.z);
  const Quat delta = spin * s.mOrientation;
  // A quaternion's rate of change is half the spin times the orientation. Adding that step
  // stretches it slightly, hence the normalise below.
  const float h = 0.5f * dt;
  s.mOrientation.set(s.mOrientation.w + delta.w * h, s.mOrientation.x + delta.x * h,
                     s.mOrientation.y + delta.y * h, s.mOrientation.z + delta.z * h);
  s.mOrientation.normalise();
  computeMatrix(state);
}

void RigidBody::clearForces(int state) {
  State& s = mStates[state & 1];
  s.mForce = Vector3f(0.0f, 0.0f, 0.0f);
  s.mTorque = Vector3f(0.0f, 0.0f, 0.0f);
  const float damp = parms().rotationDamp;
  // The damping is per call, not per second: 0.05 leaves 95% of the momentum each time. The
  // angular velocity follows at the next integrate.
  if (damp > 0.0f) s.mAngularMomentum = s.mAngularMomentum * (1.0f - damp);
}

Vector3f RigidBody::pointVelocity(const Vector3f& point) const {
  const State& s = mStates[0];
  return s.mVelocity + s.mAngularVelocity.cross(point - s.mPosition);
}

// Applies the impulse that stops the contact point's approach along the normal and returns part of
// it. The result is false when the point is already moving away; a point with no normal speed
// returns true with no impulse, so a resting contact still counts as touching.
bool RigidBody::resolveContact(int state, const Vector3f& point, const Vector3f& normal, float elasticity) {
  State& s = mStates[state & 1];
  const Vector3f r = point - s.mPosition;
  const Vector3f u = s.mVelocity + s.mAngularVelocity.cross(r);
  const float vn = -u.dot(normal);
  if (vn < 0.0f) return false;
  const Vector3f t = rotate(s.mWorldInverseInertia, r.cross(normal));
  // The turning term is added to the inverse mass, since a push off the centre partly goes into
  // spin. Head-on with inverse mass 1, approach speed 2 and elasticity 0.3, the impulse is 1.3 x 2
  // / 1 = 2.6, and the speed along the normal goes from -2 to 0.6.
  const float denominator = mInverseMass + normal.dot(t.cross(r));
  // An immovable body without a turning term takes no impulse (the
  // quotient would divide by zero).
  const float j = vn == 0.0f || denominator == 0.0f ? 0.0f : (elasticity + 1.0f) * vn / denominator;
  const Vector3f impulse = normal * j;
  s.mVelocity = s.mVelocity + impulse * mInverseMass;
  s.mAngularMomentum = s.mAngularMomentum + r.cross(impulse);
  // Refreshed at once, because the next contact in the same step reads it.
  s.mAngularVelocity = rotate(s.mWorldInverseInertia, s.mAngularMomentum);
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

// Gives the same turning term that resolveContact adds to the inverse mass, for state 0. It is
// zero when the normal passes through the body's position.
float DynCreature::getAngularEffect(Vector3f& point, Vector3f& normal) {
  const RigidBody::State& s = mRigid.mStates[0];
  const Vector3f r = point - s.mPosition;
  const Vector3f t = rotate(s.mWorldInverseInertia, r.cross(normal));
  return normal.dot(t.cross(r));
}

DynCreature::DynCreature() { mRigid.initPosition(Vector3f(0.0f, 0.0f, 0.0f)); }

DynCreature::~DynCreature() { releaseParticles(); }

void DynCreature::onSetPosition(const Vector3f& position) {
  // Placing the creature restarts the body: its motion is dropped. The particles' world positions
  // stay old until updateParticlePositions or simulate runs.
  mRigid.initPosition(position);
  mBaseTrMatrix = mRigid.mMatrix;
}

bool DynCreature::allocParticles(int count) {
  for (int i = 0; i < count; ++i) {
    DynParticle* particle = dynParticleMgr != nullptr ? dynParticleMgr->birth() : nullptr;
    if (particle == nullptr) {
      // All or nothing: a shortfall gives back every particle the creature holds, those from
      // earlier calls included. Asking for three with two free leaves none.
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
    // Read before the release, since the particle's link is cleared and the pool may reuse it.
    DynParticle* next = particle->mNext;
    particle->mNext = nullptr;
    if (dynParticleMgr != nullptr) dynParticleMgr->release(particle);
    particle = next;
  }
  mParticles = nullptr;
  mCurrentParticle = nullptr;
}

// Index 0 is the particle allocated last, as new ones go on the front. With three particles, 3
// returns null quietly, while 4 also raises the panic.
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
  // A creature without particles has ratio 0, which avoids dividing by zero.
  return total == 0 ? 0.0f : static_cast<float>(getContactCount()) / static_cast<float>(total);
}

void DynCreature::updateParticlePositions() {
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) p->mPosition = mBaseTrMatrix.mtxMult(p->mLocalPosition);
}

float DynCreature::sweepRadius(float radius, float speed, float dt) {
  const float reach = speed * dt;
  // The sphere grows by the distance covered in the step, so that a fast particle does not skip
  // past a surface. The cap limits that growth.
  return radius + (reach < kMaxSweep ? reach : kMaxSweep);
}

namespace {

bool outOfRange(const Vector3f& v, float limit) {
  return std::fabs(v.x) > limit || std::fabs(v.y) > limit || std::fabs(v.z) > limit;
}

}  // namespace

void DynCreature::simulate(float dt) {
  // Shifted before the reset: invoke compares both flags to tell a fresh landing from a lasting
  // contact.
  mTouchedPrevious = mTouched;
  mTouched = 0;
  // Taken from the matrix before the step, and used as the centre for lever arms both here and in
  // applyFriction.
  mCentre = mBaseTrMatrix.mtxMult(mCentreOffset);
  mRigid.integrate(dt, 0);
  mBaseTrMatrix = mRigid.mMatrix;
  for (DynParticle* p = mParticles; p != nullptr; p = p->mNext) {
    p->mPosition = mBaseTrMatrix.mtxMult(p->mLocalPosition);
    // Worked out anew for each particle, because a contact of an earlier one may already have
    // changed the body's velocity through invoke.
    Vector3f u = mRigid.mStates[0].mVelocity + mRigid.mStates[0].mAngularVelocity.cross(p->mPosition - mCentre);
    const float speed = length(u);
    // A runaway body ends the step here; the particles further down the list are not swept.
    if (outOfRange(p->mLocalPosition, kPositionLimit) || outOfRange(p->mPosition, kPositionLimit)) {
      Sys::panic("src\\plugProjectArvellU\\dynCreature", __LINE__, "simulate error\n");
      mCurrentParticle = nullptr;
      return;
    }
    // Tells invoke which particle the coming contacts belong to, so it must be set before either
    // trace.
    mCurrentParticle = p;
    p->mIsTouching = 0;
    Sys::Sphere sphere{p->mPosition, sweepRadius(p->mRadius, speed, dt)};
    MoveInfo info(&sphere, &u, 1.0f);
    info.mCallback = this;
    info.mWallThreshold = kMoveWallThreshold;
    info.mFloorThreshold = kMoveFloorThreshold;
    info.mRoomIndex = -1;
    info.mMapFlag = 1;
    info.mCreature = this;
    if (mapMgr != nullptr) mapMgr->traceMove(info, dt);
    // The same info serves both traces, so the flag must change between them: 1 for the map, 0 for
    // the platforms.
    info.mMapFlag = 0;
    if (platMgr != nullptr) platMgr->traceMove(info, dt);
  }
  // A call to invoke outside the sweep still applies its impulse, but marks no particle.
  mCurrentParticle = nullptr;
}

void DynCreature::invoke(Vector3f& point, Vector3f& normal) {
  const bool resolved = mRigid.resolveContact(0, point, normal, parms().elasticity);
  if (!resolved || mCurrentParticle == nullptr) return;
  // Must precede the marking below. The bounce is reported once, at the first contact after a step
  // without any.
  if (mTouchedPrevious == 0 && mTouched == 0) bounceCallback(nullptr);
  mTouched = 1;
  mCurrentParticle->mIsTouching = 1;
  // With several contacts in one step the last normal stays, and that is the one applyFriction
  // uses.
  mCurrentParticle->mContactNormal = normal;
}

// Works on the contacts marked by the latest simulate. The argument counts only when both
// mNewFriction and mFixedFriction are off.
void DynCreature::applyFriction(float friction) {
  const DynamicsValues p = parms();
  Vector3f& force = mRigid.mStates[0].mForce;
  if (p.newFriction) {
    for (DynParticle* particle = mParticles; particle != nullptr; particle = particle->mNext) {
      if (particle->mIsTouching == 0) continue;
      const Vector3f& n = particle->mContactNormal;
      const Vector3f r = particle->mPosition - mCentre;
      const Vector3f u = mRigid.mStates[0].mVelocity + mRigid.mStates[0].mAngularVelocity.cross(r);
      force += n * force.dot(n);
      // Removing the part along the normal leaves the sliding velocity. With u (3, -4, 0) and n
      // (0, 1, 0) it is (3, 0, 0), which normalises to (1, 0, 0).
      Vector3f tangent = u - n * u.dot(n);
      normalise(tangent);
      // Below the limit the static value applies, above it the fixed one. With the defaults a
      // slide of 3 is under 10 and takes 140 off the force along the tangent; a slide of 12 takes
      // 100.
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
  // Each contact's share grows with the portion of particles touching: two of four with k 100
  // gives -50 each. The minus sign turns the push against the slide. A contact exists here, so the
  // count is not zero.
  const float s = (static_cast<float>(contacts) / static_cast<float>(getParticleCount())) * -k;
  for (DynParticle* particle = mParticles; particle != nullptr; particle = particle->mNext) {
    if (particle->mIsTouching == 0) continue;
    const Vector3f& n = particle->mContactNormal;
    const Vector3f r = particle->mPosition - mCentre;
    const Vector3f u = mRigid.mStates[0].mVelocity + mRigid.mStates[0].mAngularVelocity.cross(r);
    Vector3f tangent = u - n * u.dot(n);
    // Normalised, the push has the same strength at any sliding speed; otherwise it grows with
    // that speed.
    if (p.frictionTanVel) normalise(tangent);
    tangent *= s;
    force += tangent;
    // With mNoRotation on, friction slows the body but does not turn it.
    if (!p.noRotation) mRigid.mStates[0].mTorque += r.cross(tangent);
  }
}

}  // namespace Game
