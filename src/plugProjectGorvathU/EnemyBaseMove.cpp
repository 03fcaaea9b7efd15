// The enemy's simulation step: steering under gravity, the map and
// platform traces, landing and its effects, the resting forms, the
// fall-out check, water, and the walk toward a target.
#include <cmath>

#include "Game/AIConstants.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyBaseFSM.h"
#include "Game/EnemyParmsBase.h"
#include "Game/MapMgr.h"
#include "Game/PlatMgr.h"
#include "Game/SeaMgr.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"

namespace Game {

namespace {

// Moves an enemy by one frame and settles what it touches. simulationStep picks the resting or the
// moving path, and the fall-out check follows whichever ran. The moving path steers mVelocity
// toward mTargetVelocity, which walkToTarget sets, then traces a sphere through the map and the
// platforms and writes the result back to mPosition. The contacts found stay in mBounceTriangle,
// mWall and mWaterBox, and the next step compares against them to decide whether a landing, wall
// or water callback is due.
float lengthOf(const Vector3f& v) { return musl_sqrtf(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace

void EnemyBase::simulationStep(float frameTime) {
  // A static enemy rests whatever its other flags say. A resting stone does so only while neither
  // the earthquake nor the drop flag is set; either one sends it through the full move.
  const bool resting = (mFlagsA & EnemyFlagA::kStatic) != 0 ||
                       ((mFlagsA & EnemyFlagA::kRestingStone) != 0 &&
                        (mFlagsB & (EnemyFlagB::kEarthquake | EnemyFlagB::kDropFalling)) == 0);
  if (resting) {
    if (isUpdatable()) doSimulationResting(frameTime);
  } else if (isUpdatable()) {
    doSimulationMove(frameTime);
    checkWaterBox();
  }
  CheckFallOutArg arg;
  // Stands outside both branches, so an enemy that is not updatable can still fall out. kInUse is
  // tested first, which keeps checkFallOut from being asked about an enemy out of use.
  if (isEvent(EnemyFlagA::kInUse) && checkFallOut(arg) == 2) killByFallOut();
}

void EnemyBase::killByFallOut() {
  if (!isEvent(EnemyFlagA::kInUse)) return;
  // The item goes out before kill, while the enemy is still in use.
  throwupItem();
  EnemyKillArg arg(EnemyKillOption::kRemove);
  kill(&arg);
}

void EnemyBase::doSimulationResting(float frameTime) {
  if ((mFlagsA & EnemyFlagA::kStatic) == 0) {
    // A sideways push wakes the stone, a purely vertical one does not. kPushed then holds over
    // later steps until one without a push finds a floor contact.
    if (mCollisionPush.x != 0.0f || mCollisionPush.z != 0.0f) {
      mFlagsA |= EnemyFlagA::kPushed;
    } else if (mBounceTriangle != nullptr) {
      mFlagsA &= ~(EnemyFlagA::kPushed | EnemyFlagA::kStatic);
    }
    if ((mFlagsA & EnemyFlagA::kPushed) != 0) doSimulationMove(frameTime);
  }
  updateBoundingSphere();
  checkWaterBox();
}

void EnemyBase::doSimulationMove(float frameTime) {
  if (isStickTo()) {
    // A stuck enemy skips both traces. Its push is dropped here so that it cannot act later, once
    // the enemy comes loose.
    mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);
    doSimulationStick(frameTime);
    mPosition = mPosition + mVelocity;
    updateStick();
    updateBoundingSphere();
    updateCell();
    return;
  }
  if (isFlying()) {
    doSimulationFlying(frameTime);
    mFlagsA &= ~EnemyFlagA::kPushed;
  } else {
    doSimulationGround(frameTime);
  }
  const float r = parms()->mGeneral.mMapCollRadius();
  mMapCollOffset = getOffsetForMapCollision();
  Sys::Sphere sphere;
  sphere.mRadius = r;
  // The centre is lifted by the radius so that the sphere stands on the offset position: with r =
  // 10, height 0 and no offset, the centre is at 10 and the lowest point at 0. The last step of
  // the method takes off the same offset and radius, so the two must stay in agreement.
  sphere.mPosition = mPosition + mMapCollOffset + Vector3f(0.0f, r, 0.0f);
  Vector3f push = mCollisionPush;
  push.y = 0.0f;
  // The trace works on this sum through a pointer; mVelocity keeps its old value until the result
  // is scaled back into it.
  Vector3f moveVelocity = mVelocity + push;
  const bool dropPhase = (mFlagsB & (EnemyFlagB::kEarthquake | EnemyFlagB::kDropFalling)) != 0;
  MoveInfo info(&sphere, &moveVelocity, dropPhase ? 0.0f : parms()->mProperty.mBounceFactor());
  info.mCreature = this;
  info.mWallThreshold = kMoveWallThreshold;
  info.mFloorThreshold = kMoveFloorThreshold;
  info.mRoomIndex = -1;
  if (mapMgr != nullptr) {
    mapMgr->traceMove(info, frameTime);
  } else {
    sphere.mPosition += moveVelocity * frameTime;
  }
  // The push is taken off the traced speed only when it is the smaller.
  const float traced = lengthOf(moveVelocity);
  const float pushed = lengthOf(push);
  // With a traced speed of 50 and a push of 20 the enemy keeps 30; with a push of 60 it keeps the
  // full 50. The direction is the traced one in both cases.
  const float speed = pushed < traced ? traced - pushed : traced;
  mVelocity = traced > 0.0f ? moveVelocity * (speed / traced) : moveVelocity;
  mCollisionPush = Vector3f(0.0f, 0.0f, 0.0f);

  // Needs the contact of the previous step, so it comes before mBounceTriangle is overwritten. It
  // also comes after mVelocity is written, because a landing that ends a drop sets that velocity
  // to zero.
  if (mBounceTriangle == nullptr && info.mFloorTriangle != nullptr) landOnFloor(info.mFloorTriangle);
  mBounceTriangle = info.mFloorTriangle;
  if (info.mFloorTriangle != nullptr) mBounceNormal = info.mFloorNormal;
  if (mWall == nullptr && info.mWallTriangle != nullptr) wallCallback(info);
  mWall = info.mWallTriangle;

  if (platMgr != nullptr && (mFlagsA & EnemyFlagA::kPlatforms) != 0) {
    // The platform trace goes on from where the map trace left the sphere and changes mVelocity
    // directly. Both triangles are cleared first, or a map hit would be taken for a platform hit.
    info.mVelocity = &mVelocity;
    info.mFloorTriangle = nullptr;
    info.mWallTriangle = nullptr;
    platMgr->traceMove(info, frameTime);
    // A map floor has precedence: a platform floor counts only when the map gave none.
    if (mBounceTriangle == nullptr && info.mFloorTriangle != nullptr) {
      landOnFloor(info.mFloorTriangle);
      mBounceTriangle = info.mFloorTriangle;
      mBounceNormal = info.mFloorNormal;
    }
    if (mWall == nullptr && info.mWallTriangle != nullptr) wallCallback(info);
    if (info.mWallTriangle != nullptr) mWall = info.mWallTriangle;
  }

  if (mapMgr != nullptr) {
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mapMgr->getBoundBox2d(rect);
    // A rectangle without area, such as the zeros it starts with, turns the clamp off instead of
    // pulling the enemy to the origin.
    if (rect[2] > rect[0] && rect[3] > rect[1]) {
      // Keeps the whole sphere inside: with r = 10 and bounds 0 to 100, 4 becomes 10 and 97
      // becomes 90.
      auto keep = [r](float v, float lo, float hi) { return v < lo + r ? lo + r : (v > hi - r ? hi - r : v); };
      sphere.mPosition.x = keep(sphere.mPosition.x, rect[0], rect[2]);
      sphere.mPosition.z = keep(sphere.mPosition.z, rect[1], rect[3]);
    }
  }
  mOnFloor = mBounceTriangle != nullptr ? 1 : 0;
  mPosition = sphere.mPosition - mMapCollOffset - Vector3f(0.0f, r, 0.0f);
  updateBoundingSphere();
}

void EnemyBase::landOnFloor(Sys::Triangle* triangle) {
  // Called first, while the drop flags and the current mass are still in place for the callback to
  // read.
  bounceCallback(triangle);
  mFlagsA &= ~EnemyFlagA::kPushed;
  createBounceEffect(true);
  mFlagsB &= ~EnemyFlagB::kDropZeroMass;
  mMass = mNormalMass;
  if (mLifecycle != nullptr) mLifecycle->bounceProcedure(this, triangle);
}

void EnemyBase::createBounceEffect(bool onFloorNow) {
  // An ordinary landing ends here. Since kDropFalling is cleared below, one drop gives one squash
  // and one effect.
  if ((mFlagsB & EnemyFlagB::kDropFalling) == 0) return;
  addDamage(0.0f, 1.0f);
  mFlagsA |= EnemyFlagA::kSquash;
  Vector3f at = mBoundingSphere.mPosition;
  if (onFloorNow && mapMgr != nullptr) at.y = mapMgr->getHeight(at);
  createDownEffect(at, getDownSmokeScale());
  mFlagsB &= ~EnemyFlagB::kDropFalling;
  mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}

void EnemyBase::createDownEffect(const Vector3f& at, float scale) {
  ++mDownEffects;
  if (inWater()) {
    createDownWatEffect(at, scale);
  } else {
    createDownSmokeEffect(at, scale);
  }
}

void EnemyBase::startLandingSe(float scale) {
  if (mSoundObj != nullptr) mSoundObj->startLandingSe(scale);
}

void EnemyBase::startSplashSe(float scale) {
  if (mSoundObj != nullptr) mSoundObj->startSplashSe(scale);
}

void EnemyBase::createDownSmokeEffect(const Vector3f& at, float scale) {
  efx::Arg arg(at);
  efx::TEnemyDownSmoke(scale).create(&arg);
  startLandingSe(scale);
}

void EnemyBase::createDownWatEffect(const Vector3f& at, float scale) {
  Vector3f point = at;
  // The splash belongs on the surface, not at the enemy's height. On the way out of the water
  // mWaterBox is already null and the given height stands.
  if (mWaterBox != nullptr) point.y = mWaterBox->getSeaLevel();
  efx::ArgScale arg(point, scale);
  efx::TEnemyDownWat().create(&arg);
  startSplashSe(scale);
}

void EnemyBase::doSimulationGround(float frameTime) {
  const float accel = parms()->mProperty.mAccel();
  // The share of the gap closed in this frame: a frame of 0.05 and an mAccel of 0.2 give 0.25, so
  // a speed of 0 with a target of 80 becomes 20. An mAccel of zero takes the target at once and
  // avoids the division.
  const float a = accel != 0.0f ? frameTime / accel : 1.0f;
  mVelocity.x += a * (mTargetVelocity.x - mVelocity.x);
  mVelocity.z += a * (mTargetVelocity.z - mVelocity.z);
  const float gravity = aiConstants != nullptr ? aiConstants->mParms.mGravity() : AIConstants::kDefaultGravity;
  const bool strong = (mFlagsB & (EnemyFlagB::kEarthquake | EnemyFlagB::kDropFalling)) != 0;
  // Height is left to gravity alone, the target's y is not used. Three times the pull acts during
  // an earthquake or a drop.
  mVelocity.y -= gravity * frameTime * (strong ? 3.0f : 1.0f);
}

void EnemyBase::doSimulationFlying(float frameTime) {
  const float accel = parms()->mProperty.mAccel();
  const float a = accel != 0.0f ? frameTime / accel : 1.0f;
  mVelocity.x += a * (mTargetVelocity.x - mVelocity.x);
  // Unlike on the ground, height is steered too and no gravity acts.
  mVelocity.y += a * (mTargetVelocity.y - mVelocity.y);
  mVelocity.z += a * (mTargetVelocity.z - mVelocity.z);
}

void EnemyBase::doSimulationStick(float frameTime) { doSimulationFlying(frameTime); }

void EnemyBase::checkWaterBox() {
  Sys::Sphere sphere;
  getMapCollisionSphere(sphere);
  if (mWaterBox != nullptr) {
    if (mWaterBox->inWater(sphere)) {
      updateEffects();
      return;
    }
    WaterBox* found = mapMgr != nullptr ? mapMgr->findWater(sphere) : nullptr;
    // Passing straight from one water box into another swaps the box without a callback or a new
    // ripple.
    if (found != nullptr) {
      mWaterBox = found;
      updateEffects();
      return;
    }
    mWaterBox = nullptr;
    outWaterCallback();
    fadeWaterEffect();
    updateEffects();
    return;
  }
  WaterBox* found = mapMgr != nullptr ? mapMgr->findWater(sphere) : nullptr;
  if (found == nullptr) return;
  // Stored before the callback, because the splash made there reads the sea level from mWaterBox.
  mWaterBox = found;
  inWaterCallback(found);
  createWaterEffect();
}

void EnemyBase::inWaterCallback(WaterBox*) {
  const float scale = getDownSmokeScale();
  if (scale > 0.0f) createDownWatEffect(mPosition, scale);
}

void EnemyBase::outWaterCallback() {
  const float scale = getDownSmokeScale();
  if (scale > 0.0f) createDownWatEffect(mPosition, scale);
}

void EnemyBase::createWaterEffect() {
  ++mWaterEffects;
  if (mRippleNode != nullptr) mRippleNode->create(this);
}

void EnemyBase::fadeWaterEffect() {
  ++mWaterFades;
  if (mRippleNode != nullptr) mRippleNode->fade(this);
}

void EnemyBase::updateEffects() {
  if (mRippleNode != nullptr) mRippleNode->update(this);
}

float EnemyBase::walkToTarget(Creature* target, float speed, float turnFactor, float maxTurnDegrees) {
  const Vector3f to = target->getPosition();
  // With x before z, angle 0 looks along positive z. This matches the sine on x and the cosine on
  // z below.
  float direction = atan2Radian(to.x - mPosition.x, to.z - mPosition.z);
  if (direction < 0.0f) direction += kTwoPi;
  float d = angleDifference(direction, mFaceDir) * turnFactor;
  const float limit = maxTurnDegrees * kPi / 180.0f;
  // The factor applies before the limit: 90 degrees off with a factor of 0.2 asks for 18, and a
  // limit of 10 cuts that to 10, keeping the sign.
  if (musl_fabsf(d) > limit) d = d > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + d);
  mRotation.y = mFaceDir;
  mTargetVelocity.x = sinByTable(mFaceDir) * speed;
  mTargetVelocity.z = cosByTable(mFaceDir) * speed;
  return mTargetVelocity.z;
}

// Takes the same turn toward a fixed point, but gets its sine and cosine from musl instead of the
// table, so the two overloads need not agree to the last bit.
float EnemyBase::walkToTarget(const Vector3f& to, float speed, float turnFactor, float maxTurnDegrees) {
  float direction = atan2Radian(to.x - mPosition.x, to.z - mPosition.z);
  if (direction < 0.0f) direction += kTwoPi;
  float d = angleDifference(direction, mFaceDir) * turnFactor;
  const float limit = maxTurnDegrees * kPi / 180.0f;
  if (musl_fabsf(d) > limit) d = d > 0.0f ? limit : -limit;
  mFaceDir = wrapAngle(mFaceDir + d);
  mRotation.y = mFaceDir;
  mTargetVelocity.x = static_cast<float>(musl_sin(static_cast<double>(mFaceDir))) * speed;
  mTargetVelocity.z = static_cast<float>(musl_cos(static_cast<double>(mFaceDir))) * speed;
  return mTargetVelocity.z;
}

}  // namespace Game
