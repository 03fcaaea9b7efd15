// The tadpole's six states: waiting and swimming about home, the startle
// and the escape from a captain, the leaps out of water and death.
#include "Game/Tadpole.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Tadpole {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Any angle below -10 makes each flicked tuff use its own facing.
constexpr float kOwnFacing = -1000.0f;
// Waiting and swimming end after this long.
constexpr float kRestTime = 3.0f;
// Near enough to a swim or flop target.
constexpr float kArrived = 10.0f;
// A flop aims anew after this long.
constexpr float kFlopTime = 10.0f;
// The leap steers from this frame of its motion on.
constexpr float kLeapSteerFrame = 15.0f;
constexpr float kSpinStep = 0.15f;

Obj* tadpole(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
float flatDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

void swimTo(Obj* t, const Vector3f& point) {
  const EnemyParmsBase::Parms& g = t->parms()->mGeneral;
  t->walkToTarget(point, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
}

// A captain in view: its escape point becomes the target and the startle
// follows the motion.
bool startled(Obj* t) {
  Creature* navi = t->seeCaptain();
  if (navi == nullptr) return false;
  t->mMoveTarget = t->getEscapePoint(navi);
  t->mNextState = StateID::kAmaze;
  t->finishMotion();
  return true;
}

// The checks of waiting, swimming and escaping: dead without life, a leap
// out of water. True when the state changed.
bool lifeAndWater(State* state, Obj* t) {
  if (t->mLife <= 0.0f) {
    state->transit(t, StateID::kDead, nullptr);
    return true;
  }
  if (!t->inWater()) {
    state->transit(t, StateID::kLeap, nullptr);
    return true;
  }
  return false;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateAmaze());
  registerState(new StateEscape());
  registerState(new StateLeap());
}

// Dead: the death motion, a splash at key 2, gone at its end.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) tadpole(enemy)->splash();
  if (key == kEnd) enemy->kill(nullptr);
}

// Wait: 3 s, then a swim; a captain in view startles it.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* t = tadpole(enemy);
  t->mStateTimer = 0.0f;
  t->mNextState = StateID::kMove;
  stopMoving(t);
  t->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* t = tadpole(enemy);
  if (t->mStateTimer > kRestTime) t->finishMotion();
  startled(t);
  t->mStateTimer += frameTime();
  if (lifeAndWater(this, t)) return;
  if (keyEvent(t) == kEnd) transitAtMotionEnd(t, t->mNextState);
}

// Move: a swim to a point around home for at most 3 s.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* t = tadpole(enemy);
  t->mStateTimer = 0.0f;
  t->chooseMoveTarget(false);
  t->mNextState = StateID::kWait;
  t->startMotion(Motion::kSwim, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* t = tadpole(enemy);
  swimTo(t, t->mMoveTarget);
  if (t->mStateTimer > kRestTime || flatDistance(t->mPosition, t->mMoveTarget) < kArrived) {
    stopMoving(t);
    t->finishMotion();
  }
  if (startled(t)) stopMoving(t);
  t->mStateTimer += frameTime();
  if (lifeAndWater(this, t)) return;
  if (keyEvent(t) == kEnd) transitAtMotionEnd(t, t->mNextState);
}

// Amaze: the startle; at key 2 the splash flicks nearby tuffs away.
void StateAmaze::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  stopMoving(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kStartle, nullptr);
}

void StateAmaze::exec(EnemyBase* enemy) {
  Obj* t = tadpole(enemy);
  const EnemyParmsBase::Parms& g = t->parms()->mGeneral;
  switch (keyEvent(t)) {
    case 2:
      t->mFlagsA |= EnemyFlagA::kStoneDeferred;
      t->splash();
      EnemyFunc::flickNearbyTuff(t, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
      break;
    case 3:
      t->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case kEnd:
      transit(t, StateID::kEscape, nullptr);
      break;
    default:
      break;
  }
}

void StateAmaze::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  enemy->setBattleSoundPaused();
}

// Escape: away from the captain while it is in view.
void StateEscape::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kSwim, nullptr);
}

void StateEscape::exec(EnemyBase* enemy) {
  Obj* t = tadpole(enemy);
  if (Creature* navi = t->seeCaptain()) {
    swimTo(t, t->getEscapePoint(navi));
  } else {
    t->finishMotion();
  }
  if (lifeAndWater(this, t)) return;
  if (keyEvent(t) == kEnd) transit(t, StateID::kWait, nullptr);
}

void StateEscape::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Leap: out of water it flops toward a point on the home circle, spinning,
// until it is back in water.
void StateLeap::init(EnemyBase* enemy, void*) {
  Obj* t = tadpole(enemy);
  t->mStateTimer = 0.0f;
  t->chooseMoveTarget(true);
  t->mSpinLeft = static_cast<float>(qstl::rng::rand()) / 32768.0f < 0.5f;
  t->mNextState = -1;
  t->mFlagsA |= EnemyFlagA::kStoneDeferred;
  t->startMotion(Motion::kLeap, nullptr);
  t->mTargetVelocity = t->mVelocity;
}

void StateLeap::exec(EnemyBase* enemy) {
  Obj* t = tadpole(enemy);
  if (t->isFinishMotion()) {
    stopMoving(t);
  } else if (t->getMotionFrameInt() >= kLeapSteerFrame) {
    if (t->inWater()) {
      t->mNextState = StateID::kWait;
      t->finishMotion();
    } else if (t->mStateTimer > kFlopTime || flatDistance(t->mPosition, t->mMoveTarget) < kArrived) {
      t->mStateTimer = 0.0f;
      t->chooseMoveTarget(true);
    }
    t->mFaceDir = wrapAngle(t->mFaceDir + (t->mSpinLeft ? kSpinStep : -kSpinStep));
    t->mRotation.y = t->mFaceDir;
    float dx = t->mMoveTarget.x - t->mPosition.x;
    float dz = t->mMoveTarget.z - t->mPosition.z;
    const float d = musl_sqrtf(dx * dx + dz * dz);
    if (d > 0.0f) {
      dx /= d;
      dz /= d;
    }
    const float speed = t->proper().mFlopSpeed();
    t->mTargetVelocity.x += 0.1f * (speed * dx - t->mTargetVelocity.x);
    t->mTargetVelocity.z += 0.1f * (speed * dz - t->mTargetVelocity.z);
  }
  t->mStateTimer += frameTime();
  switch (keyEvent(t)) {
    case 0:
    case 4:
      t->mFlagsA |= EnemyFlagA::kStoneDeferred;
      break;
    case 1:
      t->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      t->splash();
      t->mSpinLeft = static_cast<float>(qstl::rng::rand()) / 32768.0f < 0.5f;
      break;
    case 3:
      t->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      t->splash();
      break;
    case 2:
      t->splash();
      break;
    case kEnd:
      // Still out of water with no captain in view, no next state was
      // chosen: the leap plays again.
      if (Creature* navi = t->seeCaptain()) {
        t->mMoveTarget = t->getEscapePoint(navi);
        t->mNextState = StateID::kAmaze;
        transit(t, StateID::kAmaze, nullptr);
      } else {
        transitAtMotionEnd(t, t->mNextState);
      }
      return;
    default:
      break;
  }
  if (t->mLife <= 0.0f) transit(t, StateID::kDead, nullptr);
}

void StateLeap::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

}  // namespace Game::Tadpole
