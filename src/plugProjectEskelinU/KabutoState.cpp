// The Kabuto family's machine and its walking states: waiting, turning,
// the walk to its wandering point, the shake-off, the spit and death.
// Once a state has chosen (its motion finishing) it keeps that choice
// until the motion ends; only death cuts in.
#include "Game/Kabuto.h"

#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Kabuto {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// A turn toward the wandering point hands over to the walk within 30
// degrees; a walk that strays further turns again.
constexpr float kWalkAngle = 30.0f * kDegree;

Obj* kabuto(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

void choose(Obj* k, int next) {
  k->mNextState = next;
  k->finishMotion();
}

// Death cuts in at once; true when it did.
bool diesNow(State* state, Obj* k) {
  if (k->mLife > 0.0f) return false;
  state->transit(k, StateID::kDead, nullptr);
  return true;
}

float horizontalDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateTurn());
  registerState(new StateMove());
  registerState(new StateFlick());
  registerState(new StateAttack());
  registerState(new StateFixStay());
  registerState(new StateFixAppear());
  registerState(new StateFixHide());
  registerState(new StateFixWait());
  registerState(new StateFixTurn());
  registerState(new StateFixAttack());
  registerState(new StateFixFlick());
}

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->deathProcedure();
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(k);
  if (k->isFixed()) {
    k->startMotion(Motion::kFixDead, nullptr);
    k->fadeWaitEffect();
  } else {
    k->startMotion(Motion::kDead, nullptr);
  }
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Wait: on the spot for 3 s, or until something comes into sight.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->mStateTimer = 0.0f;
  k->pickWanderTarget();
  k->mNextState = -1;
  k->mFlagsA |= EnemyFlagA::kRestingStone;
  stop(k);
  k->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* k = kabuto(enemy);
  if (diesNow(this, k)) return;
  if (!k->isFinishMotion()) {
    if (k->isShakeOffTime(false)) {
      choose(k, StateID::kFlick);
    } else if (k->mStateTimer > kWaitTime || k->findTarget() != nullptr) {
      choose(k, StateID::kTurn);
    }
  }
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kRestingStone; }

// Turn: toward a target until it stands in the lane, or toward the
// wandering point until the walk can start.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->mStateTimer = 0.0f;
  k->mNextState = -1;
  k->mFlagsA |= EnemyFlagA::kRestingStone;
  stop(k);
  k->startMotion(Motion::kTurn, nullptr);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* k = kabuto(enemy);
  if (diesNow(this, k)) return;
  if (!k->isFinishMotion()) {
    if (k->isShakeOffTime(false)) {
      choose(k, StateID::kFlick);
    } else if (Creature* target = k->findTarget()) {
      k->turnToward(target->getPosition());
      if (k->isTargetInLane()) choose(k, StateID::kAttack);
    } else if (musl_fabsf(k->turnToward(k->mWanderTarget)) <= kWalkAngle) {
      choose(k, StateID::kMove);
    }
  }
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateTurn::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kRestingStone; }

// Move: to the wandering point, for at most 6 s.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->mStateTimer = 0.0f;
  k->mNextState = -1;
  k->mMoving = false;
  stop(k);
  k->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* k = kabuto(enemy);
  if (diesNow(this, k)) return;
  if (!k->isFinishMotion()) {
    if (k->isShakeOffTime(false)) {
      choose(k, StateID::kFlick);
    } else if (k->findTarget() != nullptr) {
      choose(k, k->isTargetInLane() ? StateID::kAttack : StateID::kTurn);
    } else if (k->mStateTimer > kMoveTime || horizontalDistance(k->mPosition, k->mWanderTarget) < kArrived) {
      choose(k, StateID::kWait);
    } else if (musl_fabsf(k->turnToward(k->mWanderTarget)) > kWalkAngle) {
      choose(k, StateID::kTurn);
    } else if (k->mMoving) {
      k->setWalkVelocity();
    }
  }
  if (k->isFinishMotion()) {
    k->mMoving = false;
    k->mFlagsA |= EnemyFlagA::kRestingStone;
    stop(k);
  }
  k->mStateTimer += frameTime();
  const int key = keyEvent(k);
  if (key == 0) k->mMoving = true;
  if (key == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateMove::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kRestingStone; }

// Flick: shakes off what clings, then always spits.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->mStateTimer = 0.0f;
  k->mNextState = -1;
  k->mFlagsA |= EnemyFlagA::kRestingStone;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFlick, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* k = kabuto(enemy);
  const int key = keyEvent(k);
  if (key == 2) {
    k->shakeOff(k->mFaceDir);
    k->mInstantDamage = 0.0f;
    diesNow(this, k);
  } else if (key == kEnd) {
    transit(k, k->mLife <= 0.0f ? StateID::kDead : StateID::kAttack, nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kRestingStone;
  enemy->setBattleSoundPaused();
}

// Attack: the stone at key 2; updated out of view meanwhile.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* k = kabuto(enemy);
  k->mStateTimer = 0.0f;
  k->mNextState = -1;
  k->mAlertTimer = 0.0f;
  k->mFlagsA |= EnemyFlagA::kRestingStone;
  k->setBattleSoundLinked();
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(k);
  k->startMotion(Motion::kAttack, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* k = kabuto(enemy);
  if (diesNow(this, k)) return;
  const int key = keyEvent(k);
  if (key == 2) {
    k->shootStone();
    k->createAttackEffect();
  } else if (key == kEnd) {
    if (k->isShakeOffTime(false)) {
      transit(k, StateID::kFlick, nullptr);
    } else {
      transit(k, k->findTarget() != nullptr ? StateID::kTurn : StateID::kWait, nullptr);
    }
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kRestingStone;
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
}

}  // namespace Game::Kabuto
