// The Qurione's six states.
#include "Game/EnemyTargeting.h"
#include "Game/Qurione.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::Qurione {

namespace {

using EnemyTargeting::keyEvent;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// The effects follow the body joint: none without it.
void createAt(efx::TBase& effect, EnemyBase* enemy) {
  if (static_cast<Obj*>(enemy)->mBodyJoint == nullptr) return;
  efx::Arg at(enemy->mPosition);
  effect.create(&at);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateStay());
  registerState(new StateAppear());
  registerState(new StateDisappear());
  registerState(new StateMove());
  registerState(new StateDrop());
  registerState(new StateDead());
}

// Stay: hidden at its point.
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* q = obj(enemy);
  q->resetTimer();
  q->mAlpha = 0.0f;
  // mPointIndex was flipped by StateDisappear::cleanup, so coming here after a fade-out puts the
  // enemy at the other point.
  enemy->onSetPosition(q->mPoints[q->mPointIndex]);
  enemy->setCollisionActive(false);
  enemy->mFlagsA &= ~EnemyFlagA::kFullAnim;
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  stop(enemy);
  enemy->startMotion(Motion::kFadeIn, nullptr);
  enemy->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  q->mTimer += frameTime();
  // The timer has to pass 1.0 first; until then isSomeoneNear is not even called.
  if (q->mTimer > 1.0f && q->isSomeoneNear()) transit(enemy, StateID::kAppear, nullptr);
}

// Takes back each flag change of init, so collision, drawing and full animation are on again
// before the fade-in starts.
void StateStay::cleanup(EnemyBase* enemy) {
  enemy->setCollisionActive(true);
  enemy->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  enemy->mFlagsA |= EnemyFlagA::kFullAnim;
}

// Appear: it fades in.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* q = obj(enemy);
  enemy->setCollisionActive(false);
  stop(enemy);
  enemy->startMotion(Motion::kFadeIn, nullptr);
  createAt(q->mAppearEffect, enemy);
  createAt(q->mGlowEffect, enemy);
  // The glow has just been created while the body may still be invisible; from here on exec ties
  // its strength to mAlpha.
  q->setGlowStrength(0.0f);
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  q->fadeIn();
  q->setGlowStrength(q->mAlpha);
  // The end of the motion decides the change of state, not the alpha, so cleanup sets alpha and
  // glow to exactly 1 in case the fade has not got there.
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kMove, nullptr);
}

void StateAppear::cleanup(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  enemy->setCollisionActive(true);
  q->mAlpha = 1.0f;
  q->setGlowStrength(1.0f);
}

// Disappear: it fades out and turns round to the other point.
void StateDisappear::init(EnemyBase* enemy, void*) {
  enemy->setCollisionActive(false);
  stop(enemy);
  enemy->startMotion(Motion::kFadeOut, nullptr);
  createAt(obj(enemy)->mDisappearEffect, enemy);
}

void StateDisappear::exec(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  q->fadeOut();
  q->setGlowStrength(q->mAlpha);
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kStay, nullptr);
}

void StateDisappear::cleanup(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  // Half a turn, wrapped back into the angle range. mRotation.y is a second copy of the facing and
  // has to be set with it.
  enemy->mFaceDir = wrapAngle(enemy->mFaceDir + 3.1415927f);
  enemy->mRotation.y = enemy->mFaceDir;
  // Switches between 0 and 1, so the index must never hold anything else. StateStay::init reads
  // the new value to place the enemy.
  q->mPointIndex = 1 - q->mPointIndex;
  enemy->setCollisionActive(true);
  // The glow was created in StateAppear::init and is kept through the flight, so it ends here and
  // not with the appearing.
  q->mGlowEffect.forceKill();
}

// Move: the flight along the lane.
void StateMove::init(EnemyBase* enemy, void*) {
  stop(enemy);
  enemy->startMotion(Motion::kFly, nullptr);
}

// This state has no transit call of its own; the whole step is left to flightStep.
void StateMove::exec(EnemyBase* enemy) { obj(enemy)->flightStep(); }

void StateMove::cleanup(EnemyBase*) {}

// Drop: knocked down, it lets its egg go.
void StateDrop::init(EnemyBase* enemy, void*) {
  Obj* q = obj(enemy);
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  // The hit effect sits at the translation column of the joint's matrix. Unlike createAt, which
  // shows nothing without a joint, this falls back to the enemy's position.
  const Matrix34* m = q->mBodyJoint != nullptr ? q->mBodyJoint->getWorldMatrix() : nullptr;
  efx::TQuriHit hit;
  efx::Arg at(m != nullptr ? m->getColumn(3) : enemy->mPosition);
  hit.create(&at);
  stop(enemy);
  enemy->startMotion(Motion::kKnockedDown, nullptr);
}

void StateDrop::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  // Key 2 comes partway through the motion and releases the egg; only the end of the motion leads
  // on to Dead.
  if (key == 2) {
    obj(enemy)->dropEgg();
  } else if (key == kEnd) {
    transit(enemy, StateID::kDead, nullptr);
  }
}

void StateDrop::cleanup(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kCulling; }

// Dead: it floats up and vanishes.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* q = obj(enemy);
  enemy->setAlive(false);
  // StateDrop::cleanup has just set the culling flag again, so it is cleared a second time; the
  // empty cleanup of this state leaves it cleared.
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  const Vector3f up(0.0f, q->proper().mDeathSpeed(), 0.0f);
  // Both velocities get the same value, so the current speed already agrees with the target when
  // the rise begins.
  enemy->mVelocity = up;
  enemy->mTargetVelocity = up;
  q->resetTimer();
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* q = obj(enemy);
  q->mTimer += frameTime();
  q->deathEnd();
}

void StateDead::cleanup(EnemyBase*) {}

}  // namespace Game::Qurione
