// The fixed Kabuto's states: buried and untouchable, surfacing at a
// target (one point of life back each time), waiting, turning and
// spitting from its hole, shaking off, and diving when nobody is left.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Kabuto.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::Kabuto {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// Buried: untouchable, no gauge, not drawn, nothing sprays it.
constexpr std::uint32_t kBuried = EnemyFlagA::kInvincible | EnemyFlagA::kNoStone | EnemyFlagA::kNotDrawn;
constexpr std::uint32_t kSurfaced = EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim;

Obj* fixed(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }

void choose(Obj* k, int next) {
  k->mNextState = next;
  k->finishMotion();
}

bool withinAttackAngle(Obj* k, float angle) {
  return musl_fabsf(angle) <= k->parms()->mGeneral.mAttackAngle() * kDegree;
}

// Where the end of a surfacing or a spit leads.
int fixedDecision(Obj* k) {
  if (k->mLife <= 0.0f) return StateID::kDead;
  if (k->isShakeOffTime(false)) return StateID::kFixFlick;
  if (k->isTargetInLane()) return StateID::kFixAttack;
  if (Creature* target = k->findTarget()) {
    return withinAttackAngle(k, k->angleTo(target->getPosition())) ? StateID::kFixWait : StateID::kFixTurn;
  }
  return StateID::kFixHide;
}

}  // namespace

// Stay: buried, watching for a target.
void StateFixStay::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixAppear, nullptr);
  k->stopMotion();
  k->mNextState = -1;
  k->mUnderground = true;
  k->setCollisionActive(false);
  k->mFlagsA &= ~kSurfaced;
  k->mFlagsA |= kBuried;
  k->fadeWaitEffect();
}

void StateFixStay::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  Creature* target = k->findTarget();
  if (target == nullptr) return;
  const Vector3f at = target->getPosition();
  k->mFaceDir = atan2Radian(at.x - k->mPosition.x, at.z - k->mPosition.z);
  k->mRotation.y = k->mFaceDir;
  transit(k, StateID::kFixAppear, nullptr);
}

void StateFixStay::cleanup(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  k->mUnderground = false;
  k->setCollisionActive(true);
  k->mFlagsA &= ~kBuried;
  k->mFlagsA |= kSurfaced;
}

// Appear: out of the hole, shaking off what stands near.
void StateFixAppear::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixAppear, nullptr);
  k->recover();
  k->mNextState = -1;
  k->mAlertTimer = 0.0f;
  k->mFlagsA |= EnemyFlagA::kStoneDeferred;
  k->setBattleSoundLinked();
  efx::Arg at(k->mPosition);
  efx::THebiAphd_kkabuto_appear().create(&at);
  k->fadeWaitEffect();
  k->shakeOff(-1000.0f);
  ++k->mAppears;
}

void StateFixAppear::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  if (keyEvent(k) == kEnd) transit(k, fixedDecision(k), nullptr);
}

void StateFixAppear::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

// Hide: back into the hole, untouchable while diving.
void StateFixHide::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixHide, nullptr);
  k->mNextState = -1;
  k->mUnderground = true;
  k->mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kNoStone;
  k->setBattleSoundPaused();
  efx::Arg at(k->mPosition);
  efx::THebiAphd_kkabuto_dive().create(&at);
  k->fadeWaitEffect();
  ++k->mDives;
}

void StateFixHide::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
  EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  if (keyEvent(k) == kEnd) transit(k, StateID::kFixStay, nullptr);
}

void StateFixHide::cleanup(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  k->mUnderground = false;
  k->mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kNoStone);
}

// Wait: out of the hole while a target stays within the attack angle.
void StateFixWait::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixWait, nullptr);
  k->mNextState = -1;
  k->startWaitEffect();
}

void StateFixWait::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  if (k->mLife <= 0.0f) {
    transit(k, StateID::kDead, nullptr);
    return;
  }
  // Decided again every tick, a motion already finishing too: what stands
  // in the lane at its end is what counts.
  if (k->isShakeOffTime(false)) {
    choose(k, StateID::kFixFlick);
  } else if (k->isTargetInLane()) {
    choose(k, StateID::kFixAttack);
  } else if (Creature* target = k->findTarget()) {
    if (withinAttackAngle(k, k->angleTo(target->getPosition()))) {
      k->mNextState = StateID::kFixWait;
    } else {
      choose(k, StateID::kFixTurn);
    }
  } else {
    k->mNextState = StateID::kFixHide;
  }
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateFixWait::cleanup(EnemyBase*) {}

// Turn: in the hole, toward the target.
void StateFixTurn::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixTurn, nullptr);
  k->mNextState = -1;
  k->startWaitEffect();
  k->startRotEffect();
}

void StateFixTurn::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  if (k->mLife <= 0.0f) {
    transit(k, StateID::kDead, nullptr);
    return;
  }
  // Decided again every tick, as in the wait: the turn goes on while the
  // motion finishes.
  if (k->isShakeOffTime(false)) {
    choose(k, StateID::kFixFlick);
  } else if (Creature* target = k->findTarget()) {
    k->mAlertTimer = 0.0f;
    const float before = k->turnToward(target->getPosition());
    if (k->isTargetInLane()) {
      choose(k, StateID::kFixAttack);
    } else if (withinAttackAngle(k, before)) {
      choose(k, StateID::kFixWait);
    } else {
      k->mNextState = StateID::kFixTurn;
    }
  } else {
    choose(k, StateID::kFixHide);
  }
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateFixTurn::cleanup(EnemyBase* enemy) { fixed(enemy)->fadeRotEffect(); }

// Attack: a stone from the hole.
void StateFixAttack::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixAttack, nullptr);
  k->mNextState = -1;
  k->mAlertTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  k->startWaitEffect();
}

void StateFixAttack::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  if (k->mLife <= 0.0f) {
    transit(k, StateID::kDead, nullptr);
    return;
  }
  const int key = keyEvent(k);
  if (key == 2) {
    k->shootStone();
    k->createAttackEffect();
  } else if (key == kEnd) {
    transit(k, fixedDecision(k), nullptr);
  }
}

// The culling flag stays cleared.
void StateFixAttack::cleanup(EnemyBase*) {}

// Flick: shakes off what clings, then spits.
void StateFixFlick::init(EnemyBase* enemy, void*) {
  Obj* k = fixed(enemy);
  k->startMotion(Motion::kFixFlick, nullptr);
  k->mNextState = -1;
  k->startWaitEffect();
}

void StateFixFlick::exec(EnemyBase* enemy) {
  Obj* k = fixed(enemy);
  const int key = keyEvent(k);
  if (key == 2) {
    k->shakeOff(k->mFaceDir);
    k->mInstantDamage = 0.0f;
    if (k->mLife <= 0.0f) transit(k, StateID::kDead, nullptr);
  } else if (key == kEnd) {
    transit(k, k->mLife <= 0.0f ? StateID::kDead : StateID::kFixAttack, nullptr);
  }
}

void StateFixFlick::cleanup(EnemyBase*) {}

}  // namespace Game::Kabuto
