// The four-legged walker: the steps along their curves and the ground
// probes, the step sequence, the foot targets of a cycle, the body that
// follows the feet, the two-bone posing of the legs and the stomp test.
#include "Game/LegSystem.h"

#include "Game/CollPart.h"
#include "Game/EnemyBase.h"
#include "Game/MapMgr.h"
#include "Quarto/Q3D/Q3DJoint.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"
#include "vesper/mtx/mtx.h"

namespace Game {

namespace {

constexpr float kTwoPi = 6.2831855f;

float floorAt(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f; }

float lengthOf(const Vector3f& v) { return legLength(v.x * v.x + v.y * v.y + v.z * v.z); }

// v / |v|; a zero vector stays as it is.
Vector3f unit(const Vector3f& v) {
  const float l = lengthOf(v);
  return l > 0.0f ? Vector3f(v.x / l, v.y / l, v.z / l) : v;
}

// The joint's x axis along `x`, its leg plane kept vertical (with the
// leg's U) or, fixed, its old y axis kept; with keepScale the new y and z
// take the old lengths.
void aim(Matrix34& m, const Vector3f& x, const Vector3f& u, bool fixed, bool keepScale) {
  // The old axes are read before any column is written, since the fixed case and the scale both
  // depend on them.
  const Vector3f oldY = m.getColumn(1);
  const Vector3f oldZ = m.getColumn(2);
  Vector3f y;
  Vector3f z;
  if (fixed) {
    // The double cross product leaves the part of the old y axis that is square to x, so the joint
    // turns as little as possible around its own length.
    y = unit(x.cross(oldY).cross(x));
    z = unit(x.cross(oldY));
  } else {
    // u is level and square to the leg's plane, so y falls inside that plane and z points along u.
    const Vector3f ux = u.cross(x);
    y = unit(ux);
    z = unit(x.cross(ux));
  }
  // Without this the new y and z have length 1 and a scaled joint loses its scale. The x axis is
  // written as passed in either way.
  if (keepScale) {
    y = y * lengthOf(oldY);
    z = z * lengthOf(oldZ);
  }
  m.setColumn(0, x);
  m.setColumn(1, y);
  m.setColumn(2, z);
}

int legsHook(Q3DJoint*, std::uint32_t stage) {
  // The joint callback is handed no walker, so it goes through the static current one and does
  // nothing while there is none.
  if (stage == 1 && LegSystem::current() != nullptr) LegSystem::current()->solveLegs();
  return 0;
}

}  // namespace

// Takes a squared length and returns the length: 25 gives 25 * 0.2 = 5. The early return keeps
// zero, or a value rounded below it, away from the division.
float legLength(float q) {
  if (q <= 0.0f) return 0.0f;
  const float inverse = static_cast<float>(1.0 / musl_sqrt(static_cast<double>(q)));
  return q * inverse;
}

// The parabola through c0 at t = 0, c1 at t = 1 and c2 at t = 2. The middle weight b is -1 at t =
// 1, which is why its term is subtracted. Past 2 the curve runs on beyond c2: at t = 3 the result
// is c0 - 3 c1 + 3 c2, which lets a foot keep falling until it meets the floor.
Vector3f ThreePointCurve::calc(const Vector3f& c0, const Vector3f& c1, const Vector3f& c2, float t) {
  const float a = (t - 1.0f) * (t - 2.0f) / 2.0f;
  const float b = t * (t - 2.0f);
  const float c = t * (t - 1.0f) / 2.0f;
  return Vector3f(c0.x * a - c1.x * b + c2.x * c, c0.y * a - c1.y * b + c2.y * c, c0.z * a - c1.z * b + c2.z * c);
}

// Finds the knee at distance a from the hip and b from the foot, bent towards the pole. With a = b
// = 5 and the foot 8 away, q is 64 and k is 0.5, so m lies 4 along the line, r is 25 - 16 = 9 and
// the knee stands 3 off the line.
Vector3f solveTwoBoneJoint(const Vector3f& hip, const Vector3f& foot, float a, float b, const Vector3f& pole) {
  const Vector3f d = foot - hip;
  const float q = d.dot(d);
  if (q >= 1e-6f) {
    const float k = (a * a - b * b + q) * (0.5f / q);
    const Vector3f m = hip + d * k;
    const Vector3f mh = m - hip;
    const float r = a * a - mh.dot(mh);
    // Only the part of the pole square to the hip-foot line counts, so its length does not matter,
    // but a pole parallel to that line gives no direction and wl becomes 0.
    const Vector3f w = d.cross(pole).cross(d);
    const float wl = lengthOf(w);
    if (r > 0.0f && wl > 0.0f) return m + (w / wl) * legLength(r);
  }
  // Reached when hip and foot coincide, when the bones cannot span the distance, or when the pole
  // gives no direction. The knee then lies on the straight line, divided by the bone lengths: two
  // bones of 5 with the foot 12 away put it at 6.
  const float s = a + b > 0.0f ? a / (a + b) : 0.5f;
  return hip + d * s;
}

LegSystem* LegSystem::sCurrent = nullptr;

// ---- Legs ----

void LegSystem::Leg::reset() {
  mActive = false;
  mFixedOrientation = false;
  mLanded = true;
  mKeepJointScale = false;
  mTilt = 0.0f;
  mProgress = 0.0f;
  mSpeed = 0.0f;
  mParms = nullptr;
}

void LegSystem::Leg::start() {
  mActive = true;
  mFixedOrientation = false;
  mKeepJointScale = false;
  mTilt = 0.0f;
  // 2 is the end of the curve, so a leg that has not stepped yet counts as having finished one.
  mProgress = 2.0f;
  mSpeed = 0.0f;
  if (mJoints[0] == nullptr || mJoints[1] == nullptr || mJoints[2] == nullptr) return;
  // The foot and both bone lengths are measured from the matrices as they stand now, so the model
  // must already be posed. With a joint missing, the earlier foot and lengths remain.
  const Vector3f j1 = mJoints[0]->getColumn(3);
  const Vector3f j2 = mJoints[1]->getColumn(3);
  const Vector3f j3 = mJoints[2]->getColumn(3);
  mFootPosition = j3;
  mUpperLength = lengthOf(j2 - j1);
  mLowerLength = lengthOf(j3 - j2);
}

void LegSystem::Leg::startStep(Vector3f& target) {
  mLanded = false;
  mTilt = 0.0f;
  mProgress = 0.0f;
  mSpeed = 0.0f;
  mCurve[0] = mFootPosition;
  // The floor height is also written back into the caller's target, so the stored foot target
  // becomes the real landing point.
  target.y = floorAt(target);
  mCurve[2] = target;
  const float f = mParms != nullptr ? mParms->mPeakFraction : 0.75f;
  const float lift = mParms != nullptr ? mParms->mLiftHeight : 120.0f;
  // The peak, reached at progress 1, lies the fraction f of the way along and is raised by the
  // lift. With 0.75 and 120, a step from x 0, y 0 to x 100, y 40 peaks at x 75, y 30 + 120 = 150.
  mCurve[1].x = (1.0f - f) * mCurve[0].x + f * mCurve[2].x;
  mCurve[1].z = (1.0f - f) * mCurve[0].z + f * mCurve[2].z;
  mCurve[1].y = (1.0f - f) * mCurve[0].y + f * mCurve[2].y + lift;
}

// Needs mParms, which update() checks. Progress 1 is the peak: below it the rise value changes the
// speed, from there on the fall value does. The limits apply to mSpeed alone, before the base
// speed is added.
void LegSystem::Leg::advance() {
  mSpeed += mProgress < 1.0f ? mParms->mRiseAccel : mParms->mFallAccel;
  if (mSpeed < mParms->mMinSpeed) mSpeed = mParms->mMinSpeed;
  if (mSpeed > mParms->mMaxSpeed) mSpeed = mParms->mMaxSpeed;
  mProgress += (mSpeed + mParms->mBaseSpeed) * frameTime();
  // A foot that finds no floor stops here instead of following the curve down without end.
  if (mProgress > kMaxProgress) mProgress = kMaxProgress;
  mFootPosition = ThreePointCurve::calc(mCurve[0], mCurve[1], mCurve[2], mProgress);
}

// Looks for the highest floor that the foot or one of its ring of probes has sunk below, and lifts
// the foot onto it. A foot at 10 over floor at 8, with level probes over 12 and 15, lands at 15.
bool LegSystem::Leg::checkGround() {
  const float g = floorAt(mFootPosition);
  bool hit = g > mFootPosition.y;
  // With no hit under the foot itself, the low start value lets the first probe below its floor
  // win.
  float best = hit ? g : -12800.0f;
  const int n = mParms != nullptr ? mParms->mProbeCount : 0;
  if (n > 0) {
    const Vector3f xAxis = mJoints[2] != nullptr ? mJoints[2]->getColumn(0) : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f c = mFootPosition + xAxis * mParms->mProbeOffset;
    float angle = 0.0f;
    for (int i = 0; i < n; ++i) {
      const Vector3f probe(c.x + sinByTable(angle) * mParms->mProbeRadius, c.y,
                           c.z + cosByTable(angle) * mParms->mProbeRadius);
      const float h = floorAt(probe);
      if (best < h && probe.y < h) {
        best = h;
        hit = true;
      }
      angle += kTwoPi / static_cast<float>(n);
    }
  }
  if (hit) mFootPosition.y = best;
  return hit;
}

void LegSystem::Leg::update() {
  if (!mActive || mParms == nullptr) return;
  if (!mLanded) {
    advance();
    // Progress is tested first because checkGround moves the foot, and because a rising foot still
    // near the floor it left would otherwise land again at once.
    if (mProgress > 1.0f && checkGround()) mLanded = true;
  }
  if (!mLanded) {
    const float a = 1.0f - mProgress;
    // The tilt is strongest near the peak and fades to both sides: progress 1 gives 0.75 * 1.33,
    // about 1, while progress up to 0.25 or from 1.75 on gives 0.
    float x = (1.0f - musl_fabsf(a) - 0.25f) * 1.33f;
    if (x < 0.0f) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    mTilt = x * mParms->mMaxTilt;
  } else {
    mTilt = 0.0f;
  }
}

// ---- The walker ----

LegSystem::LegSystem() { sCurrent = nullptr; }

// Resetting a leg clears its parameter pointer, so setParms must come after init. The joint
// matrices are not touched by the reset.
void LegSystem::init(EnemyBase* owner, JointGroundCallBack* callback) {
  mOwner = owner;
  mWalking = false;
  mStepping = false;
  mHaltChain = false;
  mFaceDir = owner != nullptr ? owner->getFaceDir() : 0.0f;
  mReach = 100.0f;
  for (int i = 0; i < kLegs; ++i) {
    mRestAngles[i] = 0.0f;
    mLegStates[i] = kIdle;
    mLegs[i].reset();
  }
  mWalkTarget = Vector3f(0.0f, 0.0f, 0.0f);
  mBodyTarget = owner != nullptr ? owner->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  mDrawnPosition = mBodyTarget;
  mDrawnVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mCallBack = callback;
}

void LegSystem::setJoints(SysShape::Model* model, int leg, const char* hip, const char* knee, const char* foot) {
  if (leg < 0 || leg >= kLegs) return;
  const char* names[3] = {hip, knee, foot};
  for (int j = 0; j < 3; ++j) {
    SysShape::Joint* joint = model != nullptr ? model->getJoint(names[j]) : nullptr;
    // The leg holds a pointer to the joint's own matrix, not a copy: start() measures from it and
    // solveLeg() writes the pose into it. A joint that was not found stays null, and both then
    // leave the leg alone.
    mLegs[leg].mJoints[j] = joint != nullptr ? joint->getWorldMatrix() : nullptr;
  }
}

void LegSystem::installJointHook(SysShape::Model* model, const char* joint) {
  SysShape::Joint* j = model != nullptr ? model->getJoint(joint) : nullptr;
  if (j != nullptr && j->mKitJoint != nullptr) j->mKitJoint->mCallback = &legsHook;
}

void LegSystem::setParms(LegSystemParms* parms) {
  mParms = parms;
  for (Leg& leg : mLegs) leg.mParms = parms;
}

void LegSystem::startWalking() {
  mWalking = true;
  mStepping = false;
  mHaltChain = false;
  for (int i = 0; i < kLegs; ++i) {
    mLegStates[i] = kIdle;
    // The legs start first, since the reach and the rest angles below are taken from the feet they
    // measure.
    mLegs[i].start();
  }
  const Vector3f p = mOwner != nullptr ? mOwner->getPosition() : mBodyTarget;
  const float face = mOwner != nullptr ? mOwner->getFaceDir() : mFaceDir;
  // Leg 0 alone sets the reach that computeFootTargets uses for the whole set.
  mReach = lengthOf(mLegs[0].mFootPosition - p);
  for (int i = 0; i < kLegs; ++i) {
    const Vector3f& f = mLegs[i].mFootPosition;
    // The angle is stored relative to the facing, so the stance turns with the body: a foot at 135
    // degrees with the body facing 90 rests at 45, and goes to 225 when the body faces 180.
    mRestAngles[i] = atan2ByTable(f.x - p.x, f.z - p.z) - face;
  }
}

void LegSystem::startStepping() {
  mStepping = true;
  mHaltChain = false;
  for (int& s : mLegStates) s = kIdle;
}

// A foot already in the air still finishes its step, but no further leg is lifted after it and no
// new cycle begins.
void LegSystem::halt() {
  mStepping = false;
  mHaltChain = true;
}

bool LegSystem::isCycleFinished() const {
  for (int s : mLegStates) {
    if (s != kDone) return false;
  }
  // While stepping is on, update() turns a finished cycle straight into the next, so the answer is
  // true only once stepping has been switched off.
  return !mStepping;
}

void LegSystem::fixOrientation() {
  for (Leg& leg : mLegs) leg.mFixedOrientation = true;
}

void LegSystem::releaseOrientation() {
  for (Leg& leg : mLegs) leg.mFixedOrientation = false;
}

void LegSystem::keepJointScale() {
  for (Leg& leg : mLegs) leg.mKeepJointScale = true;
}

Vector3f LegSystem::getSolePosition(int leg) const {
  const Matrix34* m = mLegs[leg].mJoints[2];
  if (m == nullptr) return mLegs[leg].mFootPosition;
  const float offset = mParms != nullptr ? mParms->mProbeOffset : 0.0f;
  // The offset runs along the foot's x axis, the same offset that checkGround uses for the centre
  // of its probes.
  return m->getColumn(3) + m->getColumn(0) * offset;
}

bool LegSystem::isFootStomping(CollPart* part) const {
  if (part == nullptr) return false;
  int leg = -1;
  if (part->mPartId.match(makeFourCharId("rhsp"))) leg = 0;
  if (part->mPartId.match(makeFourCharId("lhsp"))) leg = 1;
  if (part->mPartId.match(makeFourCharId("rfsp"))) leg = 2;
  if (part->mPartId.match(makeFourCharId("lfsp"))) leg = 3;
  if (leg < 0) return false;
  const int s = mLegStates[leg];
  // Only the way down counts, from past the peak to the update after contact; a rising foot, a
  // resting one and one already done do not stomp.
  return (s == kStepping || s == kLanded) && mLegs[leg].mProgress > 1.0f;
}

WaterBox* LegSystem::waterAt(int leg) {
  if (mapMgr == nullptr) return nullptr;
  Sys::Sphere sphere;
  sphere.mPosition = mLegs[leg].mFootPosition;
  sphere.mRadius = 5.0f;
  return mapMgr->findWater(sphere);
}

void LegSystem::startLegStep(int leg) {
  // startStep comes first: it fills in the target's height and marks the leg as not landed,
  // without which update() would take the new step as already finished.
  mLegs[leg].startStep(mFootTargets[leg]);
  mLegStates[leg] = kStepping;
  if (mCallBack != nullptr) mCallBack->onFootUp(leg, waterAt(leg));
}

// Aims one whole cycle, so the four feet share one centre and one heading even if the walk target
// moves meanwhile. Needs mParms, which update() checks.
void LegSystem::computeFootTargets() {
  const Vector3f p = mOwner != nullptr ? mOwner->getPosition() : mBodyTarget;
  const float face = mOwner != nullptr ? mOwner->getFaceDir() : mFaceDir;
  float d = angleDifference(wrapAngle(atan2ByTable(mWalkTarget.x - p.x, mWalkTarget.z - p.z)), face);
  float cx = p.x;
  float cz = p.z;
  // Roughly facing the target, the body's centre moves; otherwise it stays in place and the cycle
  // only turns. The stride is held between its limits: with 40 and 100, a target 250 away moves
  // the centre 100, one 70 away is met exactly and one 10 away is overstepped to 40. Right on the
  // target the direction is zero and the centre stays.
  if (musl_fabsf(d) <= degreesToRadians(mParms->mStepAngle)) {
    const float dx = mWalkTarget.x - p.x;
    const float dz = mWalkTarget.z - p.z;
    const float s = legLength(dx * dx + dz * dz);
    const float ux = s > 0.0f ? dx / s : 0.0f;
    const float uz = s > 0.0f ? dz / s : 0.0f;
    if (s > mParms->mMaxStride) {
      cx = p.x + ux * mParms->mMaxStride;
      cz = p.z + uz * mParms->mMaxStride;
    } else if (s < mParms->mMinStride) {
      cx = p.x + ux * mParms->mMinStride;
      cz = p.z + uz * mParms->mMinStride;
    } else {
      cx = mWalkTarget.x;
      cz = mWalkTarget.z;
    }
  } else {
    const float limit = degreesToRadians(mParms->mMaxTurn);
    // A large turn is spread over several cycles: 90 degrees off with a limit of 30 turns by 30 in
    // this one.
    if (musl_fabsf(d) > limit) d = d < 0.0f ? -limit : limit;
  }
  const float theta = face + d;
  for (int i = 0; i < kLegs; ++i) {
    // The height is left at 0 here, since startStep looks up the floor when the leg is lifted.
    mFootTargets[i] = Vector3f(cx + sinByTable(theta + mRestAngles[i]) * mReach, 0.0f,
                               cz + cosByTable(theta + mRestAngles[i]) * mReach);
  }
}

void LegSystem::update() {
  // The feet move first, so the states and the body below work with this update's positions.
  for (Leg& leg : mLegs) leg.update();
  if (mStepping && mParms != nullptr) {
    bool allDone = true;
    bool allIdle = true;
    for (int s : mLegStates) {
      allDone = allDone && s == kDone;
      allIdle = allIdle && s == kIdle;
    }
    // A finished cycle returns to idle and starts the next in the same update, with fresh targets.
    if (allDone) {
      for (int& s : mLegStates) s = kIdle;
      allIdle = true;
    }
    if (allIdle) {
      computeFootTargets();
      startLegStep(0);
    }
  }
  for (int n = 0; n < kLegs; ++n) {
    // A leg takes one state per update, so a touched-down foot is kLanded for one update before it
    // is kDone and the next leg lifts. That next leg is visited later in this same pass but stays
    // kStepping, because startStep has cleared its mLanded.
    if (mLegStates[n] == kStepping && mLegs[n].mLanded) {
      mLegStates[n] = kLanded;
    } else if (mLegStates[n] == kLanded) {
      mLegStates[n] = kDone;
      if (mParms != nullptr) mDrawnVelocity.y += mParms->mLandKick;
      if (mCallBack != nullptr) mCallBack->onFootDown(n, waterAt(n));
      if (n < kLegs - 1 && !mHaltChain) startLegStep(n + 1);
    }
  }
  const Vector3f ownerAt = mOwner != nullptr ? mOwner->getPosition() : mBodyTarget;
  if (mWalking) {
    // The walker faces from its body towards the middle of legs 0 and 1. mBodyTarget still holds
    // the previous update's value here.
    const Vector3f mid = (mLegs[0].mFootPosition + mLegs[1].mFootPosition) * 0.5f;
    float face = atan2ByTable(mid.x - mBodyTarget.x, mid.z - mBodyTarget.z);
    if (face < 0.0f) {
      face += kTwoPi;
    } else if (face >= kTwoPi) {
      face -= kTwoPi;
    }
    mFaceDir = face;
    float sx = 0.0f;
    float sz = 0.0f;
    float heights[kLegs];
    for (int i = 0; i < kLegs; ++i) {
      sx += mLegs[i].mFootPosition.x;
      sz += mLegs[i].mFootPosition.z;
      heights[i] = mLegs[i].mFootPosition.y;
    }
    // Lowest first.
    for (int i = 1; i < kLegs; ++i) {
      for (int j = i; j > 0 && heights[j] < heights[j - 1]; --j) {
        const float t = heights[j];
        heights[j] = heights[j - 1];
        heights[j - 1] = t;
      }
    }
    // The lowest feet weigh most, so a lifted foot hardly raises the body: heights 0, 0, 0 and 40
    // give 4, where a plain mean would give 10.
    mBodyTarget = Vector3f(sx * 0.25f,
                           heights[0] * 0.4f + heights[1] * 0.3f + heights[2] * 0.2f + heights[3] * 0.1f,
                           sz * 0.25f);
    const float k = mParms != nullptr ? mParms->mSpring : 0.1f;
    const float damp = mParms != nullptr ? mParms->mDamping : 0.7f;
    // The drawn body chases its target on a damped spring, counted per update and not per time.
    // With 0.1 and 0.7, a target 10 above a resting body moves it by 1, leaves a velocity of 0.7,
    // and moves it by 0.7 + 0.9 = 1.6 next. The landing kick added above is worked off the same
    // way.
    mDrawnVelocity.y += (mBodyTarget.y - mDrawnPosition.y) * k;
    mDrawnVelocity.x += (mBodyTarget.x - mDrawnPosition.x) * k;
    mDrawnVelocity.z += (mBodyTarget.z - mDrawnPosition.z) * k;
    mDrawnPosition += mDrawnVelocity;
    mDrawnVelocity *= damp;
  } else {
    // Not walking, the body sits exactly on its owner, with no spring between them.
    mFaceDir = mOwner != nullptr ? mOwner->getFaceDir() : mFaceDir;
    mBodyTarget = ownerAt;
    mDrawnPosition = mBodyTarget;
  }
}

// ---- Posing ----

void LegSystem::solveLegs() {
  for (Leg& leg : mLegs) {
    // Legs that were never started keep the pose of the animation.
    if (leg.mActive) solveLeg(leg);
  }
}

void LegSystem::solveLeg(Leg& leg) {
  Matrix34* j1 = leg.mJoints[0];
  Matrix34* j2 = leg.mJoints[1];
  Matrix34* j3 = leg.mJoints[2];
  if (j1 == nullptr || j2 == nullptr || j3 == nullptr) return;
  const Vector3f hip = j1->getColumn(3);
  const Vector3f foot = leg.mFootPosition;
  Vector3f pole;
  if (leg.mFixedOrientation) {
    // Read before aim() overwrites this column.
    pole = j1->getColumn(0);
  } else {
    const float hx = foot.x - hip.x;
    const float hz = foot.z - hip.z;
    const float h = legLength(hx * hx + hz * hz);
    // The pole points almost straight up with a slight lean towards the foot, so the knee bends
    // upwards and outwards. Directly under the hip it is parallel to the leg, and the knee falls
    // back onto the straight line.
    pole = h > 0.0f ? Vector3f(hx / h, 100.0f, hz / h) : Vector3f(0.0f, 100.0f, 0.0f);
  }
  const Vector3f knee = solveTwoBoneJoint(hip, foot, leg.mUpperLength, leg.mLowerLength, pole);
  const Vector3f u(foot.z - hip.z, 0.0f, -(foot.x - hip.x));
  aim(*j1, unit(knee - hip), u, leg.mFixedOrientation, leg.mKeepJointScale);
  aim(*j2, unit(foot - knee), u, leg.mFixedOrientation, leg.mKeepJointScale);
  // aim() only turns a joint, so the knee and foot positions are set separately; the hip stays
  // where the animation put it.
  j2->setColumn(3, knee);
  j3->setColumn(3, foot);
  // A fixed foot keeps its animated axes and takes only the new position.
  if (leg.mFixedOrientation) return;
  const float hx = foot.x - hip.x;
  const float hz = foot.z - hip.z;
  const float h = legLength(hx * hx + hz * hz);
  j3->setColumn(0, h > 0.0f ? Vector3f(hx / h, 0.0f, hz / h) : Vector3f(0.0f, 0.0f, 0.0f));
  j3->setColumn(1, Vector3f(0.0f, -1.0f, 0.0f));
  // Must follow the aiming of the second joint, whose new z axis the foot shares.
  j3->setColumn(2, j2->getColumn(2));
  float tilt[3][4];
  // The tilt goes on last, over the level axes just set; a landed foot has tilt 0 and stays level.
  vesper::mtx::rot_rad(tilt, 'z', leg.mTilt);
  vesper::mtx::concat(j3->mMatrix, tilt, j3->mMatrix);
}

}  // namespace Game
