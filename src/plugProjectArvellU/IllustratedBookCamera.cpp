// The picture book's orbiting camera.
#include "Game/IllustratedBookCamera.h"

#include "Game/Creature.h"
#include "Game/MapMgr.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Controller.h"

namespace Game {
namespace IllustratedBook {

namespace {

// Runs a camera that orbits a fixed centre while looking at a point or a moving creature. Setting
// a target resets all smoothing, and each doUpdate then eases the target, reads the pad, moves the
// eye, and adds wobble and shake before writing the final position and target. Almost everything
// is a value chasing a goal by a fraction per call, so the speeds depend on how often doUpdate
// runs. Random numbers come from the presentation stream.
constexpr float kTwoPi = 6.2831855f;

// One draw of the presentation stream as a fraction.
float presentationFraction() {
  qstl::rng::pres_scope_enter();
  const int draw = qstl::rng::rand();
  qstl::rng::pres_scope_leave();
  // A draw of 16384 gives 0.5.
  return static_cast<float>(draw) * (1.0f / 32768.0f);
}

float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float absf(float v) { return v < 0.0f ? -v : v; }

}  // namespace

Camera::Camera(Controller* pad) : mPad(pad) { mFieldOfView = 45.0f; }

float Camera::groundHeight(const Vector3f& at) { return mapMgr != nullptr ? mapMgr->getHeight(at) : 0.0f; }

Vector3f Camera::orbitPosition() {
  Vector3f at(mOrbitCentre.x + mDistance * sinByTable(mYaw), 0.0f, mOrbitCentre.z + mDistance * cosByTable(mYaw));
  // The height counts from the ground under the camera itself, not under the orbit centre.
  at.y = groundHeight(at) + mHeight;
  return at;
}

void Camera::setTargetPoint(const Vector3f& point) {
  mTargetCreature = nullptr;
  mOrbitCentre = point;
  mSmoothedTarget = point;
  // Must be set before reset, which fills the history from mLookAt.
  mLookAt = point;
  reset();
}

void Camera::setTarget(Creature* creature) {
  if (creature == nullptr) {
    setTargetPoint(Vector3f(0.0f, 0.0f, 0.0f));
    return;
  }
  Sys::Sphere sphere;
  creature->getBoundingSphere(sphere);
  setTargetPoint(sphere.mPosition);
  // Stored last because setTargetPoint clears it. The orbit centre stays where the creature was at
  // this moment; only the look-at target follows it afterwards.
  mTargetCreature = creature;
}

void Camera::reset() {
  mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // A history full of one point makes its mean that point, so the view does not drift in from an
  // old target.
  for (Vector3f& entry : mHistory) entry = mLookAt;
  mHistoryIndex = 0;
  mStickX = mStickRawX = mStickY = mStickRawY = 0.0f;
  mEye = orbitPosition();
  mShakeOffset = Vector3f(0.0f, 0.0f, 0.0f);
  mShakeVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mPosition = mEye;
  mTarget = mLookAt;
}

void Camera::shake(int strength) {
  const float x = presentationFraction() - 0.5f;
  float y = presentationFraction() + 1.0f;
  // The y part is 1 to 2 in size against at most 0.5 for x and z, so the jolt is mainly vertical,
  // up or down at even odds.
  if (presentationFraction() < 0.5f) y = -y;
  const float z = presentationFraction() - 0.5f;
  Vector3f impulse(x, y, z);
  normalise(impulse);
  // The direction has unit length, so a strength of 29 adds a speed of 10, and repeated shakes add
  // up.
  mShakeVelocity += impulse * (static_cast<float>(strength) / 29.0f * 10.0f);
}

float Camera::getBlurAmount() const {
  // The spring in doUpdate can carry mMotion below zero and the shake can push it past 1, hence
  // the absolute value and the cap.
  const float amount = absf(mMotion);
  return amount < 0.9f ? amount : 0.9f;
}

void Camera::doUpdate() {
  // 1. The target point, never below the ground.
  Vector3f target = mOrbitCentre;
  if (mTargetCreature != nullptr) {
    Sys::Sphere sphere;
    mTargetCreature->getBoundingSphere(sphere);
    target = sphere.mPosition;
    const float ground = groundHeight(target);
    if (target.y < ground) target.y = ground;
  }
  // 2. The smoothed target follows the mean of the last points.
  mSmoothedTarget += mTargetVelocity;
  // Overwrites the oldest entry of the ring.
  mHistory[mHistoryIndex] = target;
  mHistoryIndex = mHistoryIndex + 1 < kHistory ? mHistoryIndex + 1 : 0;
  Vector3f mean(0.0f, 0.0f, 0.0f);
  for (const Vector3f& entry : mHistory) mean += entry;
  mean = mean * (1.0f / static_cast<float>(kHistory));
  // From rest with the mean 10 units ahead, the velocity becomes (0 + 10 * 0.1) * 0.6 = 0.6, which
  // is applied on the next update.
  mTargetVelocity = (mTargetVelocity + (mean - mSmoothedTarget) * 0.1f) * 0.6f;

  // 3. The player's input.
  if (!mBookBusy) {
    // While mBookBusy is set, zoom, orbit and eye stand still, but the target smoothing, wobble
    // and shake carry on.
    const std::uint32_t held = mPad != nullptr ? mPad->mButton.mButton : 0;
    float zoom = 0.0f;
    if ((held & kDpadDown) != 0) zoom += 1.0f;
    if ((held & kDpadUp) != 0) zoom -= 1.0f;
    // Down widens the view and up narrows it. The goal is clamped, and the real angle closes on it
    // by a fraction each update.
    mFovTarget = clampf(mFovTarget + mZoomSpeed * zoom, mFovMin, mFovMax);
    mFieldOfView += (mFovTarget - mFieldOfView) * mZoomSmoothing;

    const float stickX = mPad != nullptr ? mPad->mMainStick.mX : 0.0f;
    const float stickY = mPad != nullptr ? mPad->mMainStick.mY : 0.0f;
    mHeight = clampf(mHeight + mHeightSpeed * stickY, mHeightMin, mHeightMax);
    mYaw += mYawSpeed * stickX;
    while (mYaw >= kTwoPi) mYaw -= kTwoPi;
    while (mYaw < 0.0f) mYaw += kTwoPi;

    if (mBookCameraControl && mPad != nullptr) {
      mStickRawX = mPad->mSubStick.mX * 100.0f;
      mStickRawY = mPad->mSubStick.mY * 100.0f;
    } else {
      // Zero input lets the smoothed offsets glide back to the centre instead of snapping.
      mStickRawX = 0.0f;
      mStickRawY = 0.0f;
    }
    const float span = mFovMax - mFovMin;
    // The C stick's smoothing factor runs from the narrow value at mFovMin to the wide one at
    // mFovMax; an empty range uses the narrow value and avoids a division by zero.
    const float k = mStickSmoothingNarrow +
                    (mStickSmoothingWide - mStickSmoothingNarrow) * (span != 0.0f ? (mFieldOfView - mFovMin) / span : 0.0f);
    mStickX += (mStickRawX - mStickX) * k;
    mStickY += (mStickRawY - mStickY) * k;

    mEye += (orbitPosition() - mEye) * mEyeSmoothing;
    Sys::Sphere sphere(mEye, 10.0f);
    if (mapMgr != nullptr) mapMgr->constrain(sphere);
    const float floor = groundHeight(sphere.mPosition) + 10.0f;
    if (sphere.mPosition.y < floor) sphere.mPosition.y = floor;
    // The eye keeps the position corrected by the map and held at least 10 above the ground, so
    // the next easing step starts from there.
    mEye = sphere.mPosition;
  }

  // 4. The look-at point, moved sideways and up by the C stick and the
  // wobble.
  Vector3f n = mSmoothedTarget - mPosition;
  if (length(n) <= 0.0001f) {
    // A target on top of the camera has no direction to normalise, so a fixed one stands in.
    n = Vector3f(0.0f, 0.0f, -1.0f);
  } else {
    normalise(n);
  }
  const float side = mWobble[0] + mStickX;
  // The vector (-n.z, 0, n.x) is level and at right angles to the view: n = (0, 0, -1) gives (1,
  // 0, 0).
  mLookAt = mSmoothedTarget + mTargetOffset + Vector3f(-n.z, 0.0f, n.x) * side +
            Vector3f(0.0f, mStickY + mWobble[1], 0.0f);

  // 5. The hand-held wobble.
  if (presentationFraction() < mWobbleChance) {
    mMotion += mMotionKick * presentationFraction();
    const float amplitude = presentationFraction() < mJoltChance ? mJoltExtra + mWobbleAmplitude : mWobbleAmplitude;
    // Each goal lies within half the amplitude either side of zero; the damped spring below then
    // chases it.
    mWobbleTarget[0] = (presentationFraction() - 0.5f) * amplitude;
    mWobbleTarget[1] = (presentationFraction() - 0.5f) * amplitude;
  }
  for (int i = 0; i < 2; ++i) {
    mWobbleVelocity[i] = mWobbleDamping * (mWobbleVelocity[i] + mWobbleStiffness * (mWobbleTarget[i] - mWobble[i]));
    mWobble[i] += mWobbleVelocity[i];
  }
  mWobbleScalarVelocity =
      mWobbleDamping * (mWobbleScalarVelocity + mWobbleStiffness * (mWobbleScalarTarget - mWobbleScalar));
  mWobbleScalar += mWobbleScalarVelocity;

  // 6. The motion amount.
  float d = mMotion;
  // The raw stick is scaled by 100, so 30 is a lag of 0.3 in stick units.
  if (absf(mStickRawY - mStickY) > 30.0f || absf(mFovTarget - mFieldOfView) > 1.0f ||
      absf(mStickRawX - mStickX) > 30.0f) {
    d = mMotion + 0.05f;
  }
  // Pulls the amount towards 0.2: a d of 0.7 changes the rate by 0.02 * -0.5 = -0.01 before
  // damping.
  mMotionRate = clampf(mMotionRate + 0.02f * (0.2f - d), -0.5f, 0.5f) * mMotionDamping;
  mMotion = mMotionRate + d < 1.0f ? mMotionRate + d : 1.0f;

  // 7. The shake.
  mShakeOffset += Vector3f(0.75f * mShakeVelocity.x, mShakeVelocity.y, 0.75f * mShakeVelocity.z) * mShakeDamping;
  // Uses the offset just moved, so the springs pull back from the new position.
  mShakeVelocity = Vector3f(mShakeDamping * 0.75f * mShakeVelocity.x - mShakeSpringH * mShakeOffset.x,
                            mShakeDamping * mShakeVelocity.y - mShakeSpringV * mShakeOffset.y,
                            mShakeDamping * 0.75f * mShakeVelocity.z - mShakeSpringD * mShakeOffset.z);
  mMotion += 0.05f * length(mShakeVelocity);

  // 8. The view.
  mPosition = mEye + mShakeOffset;
  // The target moves ten times as far as the eye, so a shake turns the view as well as shifting
  // it.
  mTarget = mLookAt + mShakeOffset * 10.0f;
}

}  // namespace IllustratedBook
}  // namespace Game
