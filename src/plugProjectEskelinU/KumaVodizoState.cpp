// The KumaVodizo's nine states.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/KumaVodizo.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::KumaVodizo {

namespace {

using EnemyTargeting::keyEvent;
using EnemyTargeting::kDegree;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kQuarterTurn = 0.7853982f;
// Rebirth shakes off all round.
constexpr float kAllRound = -1000.0f;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

void stopFlat(EnemyBase* enemy) {
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

// 60 is twice the usual rate, so a decision that should not wait cuts the motion short; the states
// that come through here put 30 back in cleanup.
void finishFast(Obj* v, int next) {
  v->mNextState = next;
  v->finishMotion();
  v->setMotionFrameRate(60.0f);
}

void finishTo(Obj* v, int next) {
  v->mNextState = next;
  v->finishMotion();
}

// The moving states' step before their own rules: dead or shaking off
// ends the motion at once (true).
bool forced(Obj* v) {
  // Death is tested before shaking off, so a dead one does not flick first. The state itself does
  // not change here: the motion ends quickly and endOfMotion makes the transit.
  if (v->mLife <= 0.0f) {
    finishFast(v, StateID::kDead);
    return true;
  }
  if (v->isShakeOffTime(false)) {
    finishFast(v, StateID::kFlick);
    return true;
  }
  return false;
}

// With a target: the turn toward it, then the bite when in reach (true
// when that ended the motion). The angle is the one before the turn.
bool turnAtTarget(Obj* v, Creature* target, float angle, bool walking) {
  const EnemyParmsBase::Parms& g = general(v);
  if (walking) {
    v->walkTurn(target->getPosition());
  } else {
    v->turnToward(target->getPosition(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  if (v->isTargetInReach(target, angle, g.mAttackRange(), g.mAttackAngle())) {
    finishFast(v, StateID::kAttack);
    return true;
  }
  return false;
}

void endOfMotion(State* state, EnemyBase* enemy) {
  // The exec methods call this last, so that a choice made in the same step is the one used when
  // the motion ends. mNextState is -1 while nothing has been chosen.
  if (keyEvent(enemy) == kEnd) state->transitAtMotionEnd(enemy, obj(enemy)->mNextState);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateRebirth());
  registerState(new StateLost());
  registerState(new StateAttack());
  registerState(new StateFlick());
  registerState(new StateTurn());
  registerState(new StateTurnPath());
  registerState(new StateWalk());
  registerState(new StateWalkPath());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->deathProcedure();
  stopFlat(enemy);
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->createImpactEffect();
  } else if (key == kEnd) {
    // Its carcass is left without the common burst; a kind's is not.
    if (enemy->getEnemyTypeID() == kType) enemy->mFlagsA &= ~EnemyFlagA::kDeathEffect;
    enemy->kill(nullptr);
  }
}

// Rebirth: up from where the carcass lay.
void StateRebirth::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  // The flag is meant to hold between keys 3 and 4. It is cleared on entry and again in cleanup,
  // so leaving between the two keys does not let it linger.
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  enemy->mTargetCreature = nullptr;
  stopFlat(enemy);
  enemy->startMotion(Motion::kRebirth, nullptr);
}

void StateRebirth::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  switch (keyEvent(enemy)) {
    case 2:
      v->shakeOff(kAllRound);
      break;
    case 3:
      enemy->mFlagsA |= EnemyFlagA::kStoneDeferred;
      break;
    case 4:
      enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case kEnd:
      // The target point is kept, so without a target it goes on to the way point it already has.
      transit(enemy, v->decideAfterMotion(true, true), nullptr);
      break;
    default:
      break;
  }
}

void StateRebirth::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

// Lost.
void StateLost::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->mTargetCreature = nullptr;
  stopFlat(enemy);
  enemy->startMotion(Motion::kLost, nullptr);
}

void StateLost::exec(EnemyBase* enemy) {
  // Nothing here interrupts the motion; death is noticed at its end, where decideAfterMotion tests
  // life first.
  if (keyEvent(enemy) == kEnd) transit(enemy, obj(enemy)->decideAfterMotion(true, false), nullptr);
}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  stopFlat(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kBite, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    // Key 2 is read in both motions of this state: in the bite it strikes, and in the missed bite
    // that bite() started it makes the impact.
    if (enemy->getCurrAnimIndex() == Motion::kBite) {
      v->bite();
    } else {
      v->createImpactEffect();
    }
  } else if (key == 3) {
    EnemyFunc::killStickTuff(enemy, v->vodizoParms()->mProperParms.mPoisonDamage());
    // Life may be used up by now; the rest of the motion then runs at double rate, since death is
    // not entered until decideAfterMotion at the end.
    if (enemy->mLife <= 0.0f) enemy->setMotionFrameRate(60.0f);
  } else if (key == kEnd) {
    transit(enemy, v->decideAfterMotion(true, false), nullptr);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->setMotionFrameRate(30.0f);
}

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->setBattleSoundLinked();
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->startMotion(Motion::kShake, nullptr);
  enemy->setMotionFrameRate(45.0f);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    v->shakeOff(enemy->mFaceDir);
  } else if (key == kEnd) {
    transit(enemy, v->decideAfterMotion(false, false), nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->setMotionFrameRate(30.0f);
  enemy->setBattleSoundPaused();
}

// Turn: toward a target.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* v = obj(enemy);
  // Time spent on a target must not count toward the limit in updateWayPoint, or the next path
  // walk would give up its point early.
  v->mPathTimer = 0.0f;
  v->mNextState = -1;
  enemy->setBattleSoundLinked();
  stopFlat(enemy);
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const EnemyParmsBase::Parms& g = general(v);
  if (!forced(v)) {
    if (Creature* target = v->findTarget()) {
      // Measured before turnAtTarget turns it, so this step's tests share one angle even though
      // mFaceDir has moved on.
      const float angle = v->angleTo(target->getPosition());
      if (!turnAtTarget(v, target, angle, false)) {
        if (v->isTargetLost(target, angle)) {
          // Reach was tested first, so a target that can be bitten is not given up as lost. If
          // neither case here holds, mNextState stays as it is and the turn goes on.
          finishTo(v, StateID::kLost);
        } else if (musl_fabsf(angle) <= g.mAttackAngle() * kDegree) {
          finishTo(v, StateID::kWalk);
        }
      }
    } else {
      v->findNearestWayPoint();
      const float angle = v->angleTo(v->mTargetPoint);
      v->turnToward(v->mTargetPoint, g.mTurnRate(), g.mMaxTurnAngle());
      // Having no target ends the turn in either case; the angle decides what follows. 30 degrees
      // gives kWalkPath, 60 gives kTurnPath.
      finishTo(v, musl_fabsf(angle) <= kQuarterTurn ? StateID::kWalkPath : StateID::kTurnPath);
    }
  }
  endOfMotion(this, enemy);
}

void StateTurn::cleanup(EnemyBase* enemy) {
  enemy->setMotionFrameRate(30.0f);
  enemy->setBattleSoundPaused();
}

// Turnpath: toward the way point.
void StateTurnPath::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  stopFlat(enemy);
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateTurnPath::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const EnemyParmsBase::Parms& g = general(v);
  // Home runs ahead of the facing through the path states, so when no way point is found the
  // fallback target lies in front.
  v->moveHomeAhead();
  if (!forced(v)) {
    if (Creature* target = v->findTarget()) {
      const float angle = v->angleTo(target->getPosition());
      if (!turnAtTarget(v, target, angle, false)) {
        // A target in sight ends the path turn even when it is out of reach; the angle picks
        // between walking to it and turning to it.
        finishTo(v, musl_fabsf(angle) <= g.mAttackAngle() * kDegree ? StateID::kWalk : StateID::kTurn);
      }
    } else {
      const float angle = v->angleTo(v->mTargetPoint);
      v->turnToward(v->mTargetPoint, g.mTurnRate(), g.mMaxTurnAngle());
      if (musl_fabsf(angle) <= kQuarterTurn) finishTo(v, StateID::kWalkPath);
    }
  }
  endOfMotion(this, enemy);
}

void StateTurnPath::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// Walk: toward a target.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* v = obj(enemy);
  v->mPathTimer = 0.0f;
  v->mNextState = -1;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const EnemyParmsBase::Parms& g = general(v);
  if (!forced(v)) {
    if (Creature* target = v->findTarget()) {
      const float angle = v->angleTo(target->getPosition());
      if (!turnAtTarget(v, target, angle, true)) {
        if (v->isTargetLost(target, angle)) {
          finishTo(v, StateID::kLost);
        } else if (musl_fabsf(angle) > g.mAttackAngle() * kDegree) {
          // It leaves the walk when the target slips outside the attack angle, the same bound at
          // which StateTurn goes back to walking, so the two hand over to each other without a
          // gap.
          finishTo(v, StateID::kTurn);
        }
      }
    } else {
      v->findNearestWayPoint();
      const float angle = v->angleTo(v->mTargetPoint);
      v->walkTurn(v->mTargetPoint);
      finishTo(v, musl_fabsf(angle) <= kQuarterTurn ? StateID::kWalkPath : StateID::kTurnPath);
    }
  }
  // Comes after the choice above, because walkVelocity gives 0 once the motion is finishing and it
  // should stop in the same step.
  v->walkVelocity();
  endOfMotion(this, enemy);
}

void StateWalk::cleanup(EnemyBase* enemy) {
  enemy->setMotionFrameRate(30.0f);
  enemy->setBattleSoundPaused();
}

// Walkpath: along the way-point net.
void StateWalkPath::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateWalkPath::exec(EnemyBase* enemy) {
  Obj* v = obj(enemy);
  const EnemyParmsBase::Parms& g = general(v);
  v->moveHomeAhead();
  if (!forced(v)) {
    if (Creature* target = v->findTarget()) {
      const float angle = v->angleTo(target->getPosition());
      if (!turnAtTarget(v, target, angle, true)) {
        finishTo(v, musl_fabsf(angle) <= g.mAttackAngle() * kDegree ? StateID::kWalk : StateID::kTurn);
      }
    } else {
      const float angle = v->angleTo(v->mTargetPoint);
      v->walkTurn(v->mTargetPoint);
      // Small errors are steered out while walking; past 45 degrees it stops and turns on the
      // spot.
      if (musl_fabsf(angle) > kQuarterTurn) finishTo(v, StateID::kTurnPath);
    }
  }
  v->walkVelocity();
  // Half the frame time is added, so the limit of 5 in updateWayPoint lasts 10 of frame time: at
  // 1/30 a step, 1/60 is added and the limit is passed after about 300 steps.
  v->mPathTimer += frameTime() * 0.5f;
  endOfMotion(this, enemy);
}

// forced and turnAtTarget may have set 60; without this the next state would inherit it.
void StateWalkPath::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

}  // namespace Game::KumaVodizo
