// The small actions the larger ones drive by hand: walk to a point,
// approach and face it, stick to a creature and hit it in time with the
// attack motion, climb a tube, gather at a point and follow a vector
// field.
#include "Game/CollPart.h"
#include "Game/Creature.h"
#include "Game/Interaction.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "TSM/Tuff.h"
#include "efx/efxTuff.h"
#include "efx/efxTuffSets.h"
#include "qstl/os/rng.h"
#include "sysCommonU/Geometry.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"

namespace TuffAI {

namespace {

// Each action here has the same shape: init copies the argument's values and usually starts a
// motion, then exec takes one step and returns kRunning, kFinished or kFailed. Most steps steer
// the tuff by giving it a direction and a speed factor, or by writing its target velocity, while
// the climb shifts the stick offset instead. The strike also listens to its motion's key events,
// which open and close the window that exec tests. The approach and the strike change facing or
// sticking on the tuff, and their cleanup puts that right when they stop.
constexpr const char* kFile = "aiPrimitives";
constexpr int kAttackMotion = 27;
constexpr int kClimbMotion = 20;

// Scales a raw draw by 1/32768, so 16384 gives 0.5 and a draw below 32768 stays under 1.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

void startMotion(Game::Tuff* tuff, int id, SysShape::MotionListener* listener) {
  tuff->startMotion(id, id, listener, nullptr);
}

}  // namespace

// ---- Walk to a point ----

void ActGotoPos::init(ActionArg* arg) {
  startMotion(mTuff, Game::FakeTuff::kMotionWalk, nullptr);
  auto* go = static_cast<GotoPosActionArg*>(arg);
  if (go == nullptr) return;
  mPosition = go->mPosition;
  mDistance = go->mDistance;
}

int ActGotoPos::exec() {
  Vector3f to = mPosition - mTuff->getPosition();
  // Tested before normalise, so with a distance of 0 or more a tuff exactly on the point finishes
  // here and no zero vector is normalised. The length includes height.
  if (length(to) <= mDistance) return kFinished;
  normalise(to);
  mTuff->setSpeed(1.0f, to);
  return kRunning;
}

// ---- Approach and face a point ----

void ActApproachPos::init(ActionArg* arg) {
  auto* approach = static_cast<ApproachPosActionArg*>(checkArg(arg, ArgKind::ApproachPos, "ApproachPosActionArg", kFile, 424));
  startMotion(mTuff, Game::FakeTuff::kMotionWalk, nullptr);
  if (approach == nullptr) return;
  mPosition = approach->mPosition;
  mDistance = approach->mDistance;
  // Zero or a negative value means no limit, because exec counts time only while this is positive.
  mTimeLimit = approach->mTimeLimit;
  mSlowFar = approach->mSlowFar;
  mHeightCheck = approach->mHeightCheck;
  mElapsed = 0.0f;
}

// Keeps the tuff in a ring from mDistance to mDistance + 6, measured on the ground. With 10, it
// backs off below 10, walks in above 16, and in between stops and turns to the point. The slack of
// 6 keeps it from flipping between the two moves.
int ActApproachPos::exec() {
  const Vector3f position = mTuff->getPosition();
  const float dx = mPosition.x - position.x;
  const float dz = mPosition.z - position.z;
  const float h = sqrtfSafe(dx * dx + dz * dz);
  const float dy = mPosition.y - position.y;
  Vector3f u = mPosition - position;
  normalise(u);
  if (mTimeLimit > 0.0f) {
    mElapsed += frameTime();
    // Running out of time returns the same result as arriving, so the caller can't tell them apart
    // by it.
    if (mElapsed >= mTimeLimit) return kFinished;
  }
  if (mHeightCheck != 0 && (dy > 20.0f || dy < -20.0f)) return kFailed;
  if (h < mDistance) {
    // The negative factor moves the tuff backwards from the point. Automatic facing stays off
    // after this until the far branch or cleanup turns it on again.
    mTuff->setAutoFacing(false);
    mTuff->setSpeed(-0.5f, u, h);
    return kRunning;
  }
  if (h > mDistance + 6.0f) {
    mTuff->setAutoFacing(true);
    // With mSlowFar set, speed falls from full at 100 units or more towards half: at 50 units near
    // is 0.5 and the factor is 0.75. Without it the factor is 0.5 at any range.
    const float near = 0.01f * h < 1.0f ? 0.01f * h : 1.0f;
    mTuff->setSpeed(mSlowFar != 0 ? 0.5f + 0.5f * near : 0.5f, u);
    return kRunning;
  }
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  const float a = angleDifference(atan2Radian(u.x, u.z), mTuff->mFaceDir);
  // The tolerance is a tenth of pi, or 18 degrees. Each step closes a fifth of the difference, so
  // 1.0 radian shrinks to 0.8, 0.64 and so on, and passes after six turns at about 0.26.
  if (a >= 0.31415926f || a <= -0.31415926f) {
    mTuff->mFaceDir = wrapAngle(mTuff->mFaceDir + 0.2f * a);
    return kRunning;
  }
  return kFinished;
}

void ActApproachPos::cleanup() { mTuff->setAutoFacing(true); }

// ---- Stick to a creature and hit it ----

void ActStickAttack::init(ActionArg* arg) {
  auto* attack =
      static_cast<StickAttackActionArg*>(checkArg(arg, ArgKind::StickAttack, "StickAttackActionArg", kFile, 2331));
  if (attack == nullptr) return;
  mTarget = attack->mTarget;
  mPower = attack->mPower;
  mEffectKind = attack->mEffectKind;
  // A tuff that is already stuck uses the attack motion whatever the argument asks for, and exec
  // then fails if it loses its hold. For the others, -1 selects the same motion.
  if (mTuff->isStickTo()) {
    mMotion = kAttackMotion;
    mStartedStuck = true;
  } else {
    mMotion = attack->mMotion == -1 ? kAttackMotion : attack->mMotion;
    mStartedStuck = false;
  }
  startMotion(mTuff, mMotion, this);
  mHitWindow = mMotionEnded = mHitDone = mHitAccepted = false;
  mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mTuff->playSoundWith(mTarget, mTuff->isDoped() ? 10322 : 10246, false);
}

// Event 2 opens the hit window and event 3 closes it and rearms the hit, so a repeating motion can
// land one hit per window. The effect on event 100 does not depend on whether a hit was accepted.
void ActStickAttack::onKeyEvent(const SysShape::KeyEvent& event) {
  switch (event.mType) {
    case 2:
      mHitWindow = true;
      break;
    case 3:
      mHitWindow = false;
      mHitDone = false;
      break;
    case 100:
      playHitEffect();
      break;
    case SysShape::KeyEvent::kAnimationEnd:
      mMotionEnded = true;
      break;
    default:
      break;
  }
}

int ActStickAttack::exec() {
  // Checked before the motion tests, so a dead target gives kFinished even when the motion ended
  // in the same step.
  if (mTarget == nullptr || !mTarget->isAlive()) {
    mTuff->endStick();
    return kFinished;
  }
  if (mMotionEnded || !mTuff->isMotion(mMotion) || (mStartedStuck && !mTuff->isStickTo())) return kFailed;
  if (!mHitWindow || mHitDone) return kRunning;
  // A generated tuff still stimulates the target, but with no power.
  Game::InteractAttack attack(mTuff, mTuff->isGenerated() ? 0.0f : mPower, mTuff->mStickPart);
  // Set before the answer is known, so a refused hit uses up the window too.
  mHitDone = true;
  if (mTarget->stimulate(attack)) {
    mHitAccepted = true;
  } else {
    mHitAccepted = false;
    mTuff->playSoundWith(mTarget, 10247, false);
  }
  return kRunning;
}

void ActStickAttack::playHitEffect() {
  static constexpr int kGateSounds[4] = {10277, 10276, 10317, 10279};
  // The gate and bridge strikes' sparks, by kind 1 to 4.
  static void (*const kGateEffects[4])(const Vector3f&) = {efx::createGate1Attack, efx::createGate2Attack,
                                                           efx::createStoneAttack, efx::createBridgeAttack};
  switch (mEffectKind) {
    case 0: {
      efx::Arg at(mTuff->mLeafTip);
      if (mTuff->isDoped()) {
        efx::TTfAttackDP().create(&at);
      } else {
        efx::TuffDamage().create(&at);
      }
      mTuff->playSound(10248, false);
      break;
    }
    case 7:
      mTuff->playSound(10248, false);
      break;
    case 1:
    case 2:
    case 3:
    case 4: {
      // Kinds 1 to 4 index both tables from zero, so kind 3 takes entry 2. The sparks come before
      // the record test and appear even when the target has no record.
      kGateEffects[mEffectKind - 1](mTuff->mLeafTip);
      Game::HitSoundRecord* record = mTarget != nullptr ? mTarget->getHitSoundRecord() : nullptr;
      if (record == nullptr) break;
      // The damping is a percentage that thins out the sound: at 30 the left side is 0.7, so about
      // seven strikes in ten are heard. The count rises only for those.
      if (static_cast<float>(100 - record->mDamping) / 100.0f >= random01()) {
        mTuff->playSound(kGateSounds[mEffectKind - 1], false);
        ++record->mPlayCount;
      }
      break;
    }
    case 5: {
      const int type = mTarget != nullptr ? mTarget->mObjectTypeID : -1;
      if (type == 1036) {
        mTuff->playSound(10275, false);
      } else if (type == 1040) {
        mTuff->playSound(10278, false);
      } else if (type == 1042 && mTuff->mSoundObject != nullptr) {
        // A single sound, not held by the tuff's voice.
        mTuff->mSoundObject->startSound(14338, 0, 0);
      }
      break;
    }
    case 6:
      mTuff->playSound(10319, false);
      break;
    default:
      break;
  }
}

void ActStickAttack::cleanup() { mTuff->endStick(); }

// ---- Climb a tube ----

void ActClimb::init(ActionArg* arg) {
  startMotion(mTuff, kClimbMotion, nullptr);
  auto* climb = static_cast<ClimbActionArg*>(arg);
  if (climb == nullptr) return;
  mPart = climb->mPart;
  mSpeed = climb->mSpeed;
  mTowardStart = climb->mTowardStart;
  if (mPart == nullptr || !mPart->isTube()) {
    Sys::panic(kFile, 2609, "T2Assert");
    return;
  }
  Sys::Tube tube;
  mPart->getTube(tube);
  Vector3f axis = tube.mEnd - tube.mStart;
  normalise(axis);
  // The axis runs from start to end, so a positive speed gives a velocity towards the start. exec
  // negates it for the other direction.
  mClimbVelocity = axis * -mSpeed;
}

int ActClimb::exec() {
  if (mPart == nullptr) return kFailed;
  mTuff->mVelocity = mTowardStart != 0 ? mClimbVelocity : mClimbVelocity * -1.0f;
  // One step along the tube it sticks to: the stick keeps its place on the
  // axis as the ratio from the start.
  Sys::Tube tube;
  mPart->getTube(tube);
  const Vector3f axis = tube.mEnd - tube.mStart;
  const float l = length(axis);
  if (l > 0.0f && mTuff->isStickTo()) {
    // Dividing by the length once gives the speed along the axis, and twice gives ratio per
    // second. At speed 10 towards the start of a tube 50 long, the dot is -500 and the ratio drops
    // by 0.2 a second.
    mTuff->mStickOffset.y += mTuff->mVelocity.dot(axis) / (l * l) * frameTime();
    // Must follow the offset change, which is what this step moves the tuff by.
    mTuff->updateStick();
  }
  const float t = getRatio();
  if (mTowardStart != 0 ? t < 0.0f : t >= 1.0f) return kFinished;
  return kRunning;
}

// While stuck, the offset itself is the ratio; otherwise it is worked out from the tuff's position
// on the tube.
float ActClimb::getRatio() {
  if (mTuff->isStickTo()) return mTuff->mStickOffset.y;
  if (mPart == nullptr) return 0.0f;
  Sys::Tube tube;
  mPart->getTube(tube);
  return tube.getRatio(mTuff->getPosition());
}

// ---- Gather at a point ----

void ActGather::init(ActionArg* arg) {
  auto* gather = static_cast<GatherActionArg*>(checkArg(arg, ArgKind::Gather, "GatherActionArg", kFile, 2669));
  if (gather == nullptr) return;
  mPosition = gather->mPosition;
  startMotion(mTuff, Game::FakeTuff::kMotionWalk, nullptr);
  mTimer = 5.0f;
  // Stops well inside the requested distance: 50 gives 30.
  mStopDistance = 0.6f * gather->mDistance;
}

int ActGather::exec() {
  mTimer -= frameTime();
  Vector3f to = mPosition - mTuff->getPosition();
  // Arrival and the end of the five seconds both finish, so a blocked tuff does not walk on for
  // ever.
  if (length(to) < mStopDistance || mTimer <= 0.0f) {
    mTuff->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    return kFinished;
  }
  normalise(to);
  mTuff->setSpeed(0.6f, to);
  return kRunning;
}

// ---- Follow a vector field ----

void ActFollowVectorField::init(ActionArg* arg) {
  startMotion(mTuff, Game::FakeTuff::kMotionWalk, nullptr);
  auto* follow = static_cast<FollowVectorFieldActionArg*>(arg);
  mObject = follow != nullptr ? follow->mObject : nullptr;
}

// Has no finish of its own: it runs until the object is null or gives no direction for the tuff's
// sphere.
int ActFollowVectorField::exec() {
  Sys::Sphere sphere;
  mTuff->getBoundingSphere(sphere);
  Vector3f direction(0.0f, 0.0f, 0.0f);
  if (mObject == nullptr || !mObject->getVectorField(sphere, direction)) return kFailed;
  mTuff->setSpeed(1.0f, direction);
  return kRunning;
}

}  // namespace TuffAI
