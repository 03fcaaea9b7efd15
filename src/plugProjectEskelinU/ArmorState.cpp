// The Armor's states: buried, surfacing and diving, the chase, the three
// walks onto the bridge, the way home, the bridge bite, the bite at prey,
// the meal, the missed bite, the shake-off and death.
#include "Game/Armor.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Armor {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;

Obj* armor(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

void decide(Obj* a, int next) {
  a->mNextState = next;
  a->finishMotion();
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateAppear());
  registerState(new StateDive());
  registerState(new StateMove());
  registerState(new StateMoveSide());
  registerState(new StateMoveCentre());
  registerState(new StateMoveTop());
  registerState(new StateGoHome());
  registerState(new StateAttack1());
  registerState(new StateAttack2());
  registerState(new StateEat());
  registerState(new StateFlick());
  registerState(new StateFail());
}

// Dead: the death counted, a rumble at key 2, gone at the motion's end.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) armor(enemy)->rumble(9);
  if (key == kEnd) enemy->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Stay: buried and still; the bridge search once a life; out for a
// creature in sight or a built bridge stage.
void StateStay::init(EnemyBase* enemy, void*) {
  enemy->setZeroMass();
  enemy->mFlagsA &= ~(EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim);
  stopMoving(enemy);
  enemy->startMotion(Motion::kAppear, nullptr);
  enemy->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  if (a->mSearchBridge) {
    a->mSearchBridge = false;
    a->findBridge();
  }
  Creature* t = a->inSight();
  if (t != nullptr || a->hasBridge()) {
    a->mTargetCreature = t;
    transit(a, StateID::kAppear, nullptr);
  }
}

void StateStay::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA |= EnemyFlagA::kFullAnim;
}

// Appear: out of the ground with at least 1 life, whatever hit it while
// buried forgotten.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* a = armor(enemy);
  a->mDamageThisFrame = 0.0f;
  a->mFlagsA &= ~EnemyFlagA::kDamaged;
  if (a->mLife <= 0.0f) a->mLife = 1.0f;
  a->setZeroMass();
  a->mFlagsA |= EnemyFlagA::kLifeGauge;
  stopMoving(a);
  a->setBattleSoundLinked();
  a->startMotion(Motion::kAppear, nullptr);
  a->createAppearEffect();
  a->rumble(10);
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  const int key = keyEvent(a);
  if (key == 2) a->rumble(9);
  if (key == kEnd) transit(a, a->mLife <= 0.0f ? StateID::kDead : StateID::kMove, nullptr);
}

void StateAppear::cleanup(EnemyBase* enemy) { enemy->restoreMass(); }

// Dive: back into the ground, then buried again.
void StateDive::init(EnemyBase* enemy, void*) {
  Obj* a = armor(enemy);
  a->setZeroMass();
  stopMoving(a);
  a->setBattleSoundPaused();
  a->startMotion(Motion::kDive, nullptr);
  a->createDiveEffect();
}

void StateDive::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  const int key = keyEvent(a);
  if (key == 2) a->rumble(10);
  if (key == kEnd) transit(a, StateID::kStay, nullptr);
}

void StateDive::cleanup(EnemyBase* enemy) { enemy->restoreMass(); }

// Move: after the nearest creature in sight, biting once it is in reach;
// without one onto the bridge while it has a stage, else home.
void StateMove::init(EnemyBase* enemy, void*) {
  armor(enemy)->mNextState = -1;
  enemy->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  const EnemyParmsBase::Parms& g = general(a);
  if (Creature* t = a->inSight()) {
    a->mTargetCreature = t;
    const float diff = a->turnToward(t->getPosition());
    a->setWalkVelocity(g.mSpeed());
    const Vector3f d = t->getPosition() - a->mPosition;
    const float range = g.mAttackRange();
    if (range * range > d.x * d.x + d.y * d.y + d.z * d.z && musl_fabsf(diff) <= g.mAttackAngle() * kDegree) {
      decide(a, StateID::kAttack2);
    } else if (a->homeDistance() > g.mTerritory()) {
      decide(a, StateID::kGoHome);
    } else if (a->inReach() != nullptr) {
      decide(a, StateID::kAttack2);
    }
  } else if (a->hasBridge()) {
    decide(a, a->chooseBridgeApproach());
  } else {
    decide(a, StateID::kGoHome);
  }
  if (a->mLife <= 0.0f) {
    transit(a, StateID::kDead, nullptr);
  } else if (a->isShakeOffTime(true)) {
    transit(a, StateID::kFlick, nullptr);
  } else if (keyEvent(a) == kEnd) {
    a->transitAtEnd();
  }
}

void StateMove::cleanup(EnemyBase*) {}

namespace {

// The approaches: a creature in sight breaks them off, a bridge without
// stages sends the Armor home, else the step runs and its arrival picks
// the next.
void approach(Obj* a, bool (Obj::*step)(), int next) {
  if (a->inSight() != nullptr) {
    decide(a, StateID::kMove);
  } else if (!a->hasBridge()) {
    decide(a, StateID::kGoHome);
  } else if ((a->*step)()) {
    decide(a, next);
  }
  if (a->mLife <= 0.0f) {
    a->mFsm->transit(a, StateID::kDead, nullptr);
  } else if (keyEvent(a) == kEnd) {
    a->transitAtEnd();
  }
}

void startWalk(EnemyBase* enemy) {
  armor(enemy)->mNextState = -1;
  enemy->startMotion(Motion::kMove, nullptr);
}

}  // namespace

void StateMoveSide::init(EnemyBase* enemy, void*) { startWalk(enemy); }
void StateMoveSide::exec(EnemyBase* enemy) { approach(armor(enemy), &Obj::moveSideStep, StateID::kMoveCentre); }
void StateMoveSide::cleanup(EnemyBase*) {}

void StateMoveCentre::init(EnemyBase* enemy, void*) { startWalk(enemy); }
void StateMoveCentre::exec(EnemyBase* enemy) { approach(armor(enemy), &Obj::moveCentreStep, StateID::kMoveTop); }
void StateMoveCentre::cleanup(EnemyBase*) {}

void StateMoveTop::init(EnemyBase* enemy, void*) { startWalk(enemy); }
void StateMoveTop::exec(EnemyBase* enemy) { approach(armor(enemy), &Obj::moveTopStep, StateID::kAttack1); }
void StateMoveTop::cleanup(EnemyBase*) {}

// Gohome: back toward home, biting what comes into reach, and into the
// ground within the home range.
void StateGoHome::init(EnemyBase* enemy, void*) { startWalk(enemy); }

void StateGoHome::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  const EnemyParmsBase::Parms& g = general(a);
  a->walkToTarget(a->mHomePosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  if (a->inReach() != nullptr) {
    decide(a, StateID::kAttack2);
  } else if (a->homeDistance() < g.mHomeRange()) {
    decide(a, StateID::kDive);
  }
  if (keyEvent(a) == kEnd) a->transitAtEnd();
  // Checked after the change the motion's end made, as well.
  if (a->mLife <= 0.0f) {
    a->mFsm->transit(a, StateID::kDead, nullptr);
  } else if (a->isShakeOffTime(true)) {
    a->mFsm->transit(a, StateID::kFlick, nullptr);
  }
}

void StateGoHome::cleanup(EnemyBase*) {}

// Attack1: a bite into the bridge's front stage a motion, standing at it.
void StateAttack1::init(EnemyBase* enemy, void*) {
  Obj* a = armor(enemy);
  stopMoving(a);
  a->startMotion(Motion::kAttack1, nullptr);
  a->mNextState = -1;
  a->createBridgeBiteEffect();
}

void StateAttack1::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  if (a->inSight() != nullptr) {
    a->mNextState = StateID::kMove;
  } else if (a->hasBridge()) {
    a->mNextState = a->moveTopStep() ? StateID::kAttack1 : StateID::kMoveTop;
  } else {
    a->mNextState = StateID::kGoHome;
  }
  const int key = keyEvent(a);
  if (key == kEnd) {
    a->transitAtEnd();
  } else if (key == 2 && a->hasBridge()) {
    a->breakBridge();
  }
  if (a->mLife <= 0.0f) a->mFsm->transit(a, StateID::kDead, nullptr);
}

void StateAttack1::cleanup(EnemyBase*) {}

// Attack2: the bite; tuffs swallowed between frames 17 and 27, captains
// hurt at key 3; the loop let go after fp11 s.
void StateAttack2::init(EnemyBase* enemy, void*) {
  Obj* a = armor(enemy);
  a->mAttackTimer = 0.0f;
  stopMoving(a);
  a->startMotion(Motion::kAttack2, nullptr);
}

void StateAttack2::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  const EnemyParmsBase::Parms& g = general(a);
  const float frame = a->getMotionFrameInt();
  if (frame > 17.0f && frame < 27.0f) a->biteTuffs();
  if (a->mAttackTimer > a->proper().mBiteTime()) a->finishMotion();
  a->mAttackTimer += frameTime();
  switch (keyEvent(a)) {
    case 2:
      a->mEfxAttack.create(nullptr);
      break;
    case 3:
      EnemyFunc::attackNavi(a, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
      a->rumble(9);
      break;
    case kEnd:
      if (a->mLife <= 0.0f) {
        transit(a, StateID::kDead, nullptr);
      } else {
        transit(a, a->countMouthCaught() != 0 ? StateID::kEat : StateID::kFail, nullptr);
      }
      break;
    default:
      break;
  }
}

void StateAttack2::cleanup(EnemyBase*) {}

// Eat: the tuffs in the mouth die at key 2.
void StateEat::init(EnemyBase* enemy, void*) {
  stopMoving(enemy);
  enemy->startMotion(Motion::kEat, nullptr);
}

void StateEat::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  if (a->mLife <= 0.0f) {
    transit(a, StateID::kDead, nullptr);
    return;
  }
  const int key = keyEvent(a);
  if (key == 2) EnemyFunc::killStickTuff(a, a->proper().mWhiteTuff());
  if (key == kEnd) transit(a, StateID::kMove, nullptr);
}

void StateEat::cleanup(EnemyBase*) {}

// Fail: the bite caught nothing.
void StateFail::init(EnemyBase* enemy, void*) {
  stopMoving(enemy);
  enemy->startMotion(Motion::kFail, nullptr);
}

void StateFail::exec(EnemyBase* enemy) {
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kMove, nullptr);
}

void StateFail::cleanup(EnemyBase*) {}

// Flick: captains and tuffs about it thrown off at key 2, and the tuffs
// on it by chance.
void StateFlick::init(EnemyBase* enemy, void*) {
  stopMoving(enemy);
  enemy->startMotion(Motion::kFlick, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* a = armor(enemy);
  if (a->mLife <= 0.0f) {
    transit(a, StateID::kDead, nullptr);
    return;
  }
  const int key = keyEvent(a);
  if (key == 2) {
    const EnemyParmsBase::Parms& g = general(a);
    const float face = a->mFaceDir;
    EnemyFunc::flickNearbyNavi(a, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), face);
    EnemyFunc::flickNearbyTuff(a, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), face);
    EnemyFunc::flickStickTuff(a, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), face);
    a->mInstantDamage = 0.0f;
  }
  if (key == kEnd) transit(a, StateID::kMove, nullptr);
}

void StateFlick::cleanup(EnemyBase*) {}

}  // namespace Game::Armor
