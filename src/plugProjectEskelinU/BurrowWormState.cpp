// The burrowing worms' shared states: death and the squash, hiding,
// coming out and diving, the hunting move, the three approaches onto the
// bridge, the way home, the bridge bite, the bite at prey and the meal.
#include "Game/BurrowWorm.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyParmsBase.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::BurrowWorm {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;

Obj* worm(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

void decide(Obj* w, int next) {
  w->mNextState = next;
  w->finishMotion();
}

// Where the walk the worm takes after a fight or a meal: home when it
// strayed beyond its territory.
int afterFight(Obj* w) { return w->homeDistance() > general(w).mTerritory() ? StateID::kGoHome : StateID::kMove; }

}  // namespace

void walkTail(Obj* w) {
  if (w->isTakeOffLife()) decide(w, w->mKind.fly);
  w->addWaterDamage();
  if (w->mLife <= 0.0f) {
    w->mFsm->transit(w, StateID::kDead, nullptr);
    return;
  }
  if (keyEvent(w) == kEnd) w->transitAtEnd(w->mNextState);
}

// Dead and press: still, the death counted, gone at the motion's end.
void StateDead::init(EnemyBase* enemy, void*) {
  if (mZeroLife) enemy->mLife = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kFlying;
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(mMotion, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Stay: hidden in the ground, untouchable and unseen, until a reason to
// come out (and, in the picture book, the appear delay).
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->resetAppearDelay();
  w->setCollisionActive(false);
  w->mUnderground = true;
  w->mFlagsA |= EnemyFlagA::kInvincible | EnemyFlagA::kNoStone;
  w->setZeroMass();
  w->mFlagsA &= ~(EnemyFlagA::kLifeGauge | EnemyFlagA::kFullAnim);
  w->mFlagsA |= EnemyFlagA::kNotDrawn;
  stopMoving(w);
  w->startMotion(Motion::kStay, nullptr);
  w->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  w->searchBridgeOnce();
  const EnemyParmsBase::Parms& g = general(w);
  if (w->mKind.wakesForBridge) {
    if (w->hasBridgeStage()) {
      transit(w, StateID::kAppear, nullptr);
      return;
    }
    Creature* t = w->search(g.mSightAngle(), g.mSightDistance());
    if (t != nullptr && w->isAppearDelayOver()) {
      w->mTargetCreature = t;
      transit(w, StateID::kAppear, nullptr);
    }
    return;
  }
  Creature* t = w->search(g.mSightAngle(), g.mSightDistance());
  if ((t != nullptr || w->hasBridgeStage()) && w->isAppearDelayOver()) {
    w->mTargetCreature = t;
    transit(w, StateID::kAppear, nullptr);
  }
}

void StateStay::cleanup(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  w->setCollisionActive(true);
  w->mUnderground = false;
  w->mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kNoStone);
  w->restoreMass();
  w->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  w->mFlagsA |= EnemyFlagA::kFullAnim;
}

// Appear: out of the ground, whatever hit it while hidden forgotten.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->clearAppearDamage();
  w->setZeroMass();
  w->mFlagsA |= EnemyFlagA::kStoneDeferred | EnemyFlagA::kLifeGauge;
  stopMoving(w);
  w->setBattleSoundLinked();
  w->startMotion(Motion::kStay, nullptr);
  w->createAppearEffect();
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  if (keyEvent(w) != kEnd) return;
  if (w->mLife <= 0.0f) {
    transit(w, StateID::kDead, nullptr);
  } else if (w->mKind.wakesForBridge && w->hasBridgeStage()) {
    transit(w, w->chooseBridgeApproach(), nullptr);
  } else {
    transit(w, StateID::kMove, nullptr);
  }
}

void StateAppear::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
}

// Dive: back into the ground, then hidden again.
void StateDive::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->setZeroMass();
  w->mFlagsA |= EnemyFlagA::kNoStone;
  stopMoving(w);
  w->setBattleSoundPaused();
  w->startMotion(Motion::kDive, nullptr);
  w->createDiveEffect();
}

void StateDive::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kStay, nullptr);
}

void StateDive::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
}

// Move: after the nearest prey in sight, biting once it is in reach;
// without prey onto the bridge while it has a stage, else home.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->mNextState = -1;
  w->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  const EnemyParmsBase::Parms& g = general(w);
  Creature* t = w->search(g.mSightAngle(), g.mSightDistance());
  if (t != nullptr) {
    w->mTargetCreature = t;
    const Vector3f at = t->getPosition();
    const Vector3f d = at - w->mPosition;
    // Reach is judged before this tick's turn.
    const bool inReach = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z) < g.mAttackRange() &&
                         musl_fabsf(w->angleTo(at)) <= g.mAttackAngle() * kDegree;
    w->turnToward(at);
    w->walkForward(g.mSpeed());
    if (inReach) {
      decide(w, w->mKind.attack2);
    } else if (w->homeDistance() > g.mTerritory()) {
      decide(w, StateID::kGoHome);
    } else if (w->search(g.mAttackAngle(), g.mAttackRange()) != nullptr) {
      decide(w, w->mKind.attack2);
    }
  } else if (w->hasBridgeStage()) {
    decide(w, w->chooseBridgeApproach());
  } else {
    decide(w, StateID::kGoHome);
  }
  walkTail(w);
}

// The approaches: beside the bridge, to its start, along it to the front
// stage; prey in sight breaks them off (for the hunting kinds), a bridge
// without stages sends the worm home.
void StateApproach::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->mNextState = -1;
  w->startMotion(Motion::kMove, nullptr);
}

void StateApproach::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  const EnemyParmsBase::Parms& g = general(w);
  if (w->mKind.hunts && w->search(g.mSightAngle(), g.mSightDistance()) != nullptr) {
    decide(w, StateID::kMove);
  } else if (!w->hasBridgeStage()) {
    decide(w, StateID::kGoHome);
  } else if (mId == StateID::kMoveSide) {
    if (w->moveSideStep()) decide(w, StateID::kMoveCentre);
  } else if (mId == StateID::kMoveCentre) {
    if (w->moveCentreStep()) decide(w, StateID::kMoveTop);
  } else if (w->moveTopStep()) {
    decide(w, w->mKind.attack1);
  }
  walkTail(w);
}

// Gohome: back toward home and into the ground there; the hunting kinds
// bite prey they meet on the way.
void StateGoHome::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  w->mNextState = -1;
  w->startMotion(Motion::kMove, nullptr);
}

void StateGoHome::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  const EnemyParmsBase::Parms& g = general(w);
  w->walkToTarget(w->mHomePosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  if (w->mKind.hunts) {
    if (w->search(g.mAttackAngle(), g.mAttackRange()) != nullptr) {
      decide(w, w->mKind.attack2);
    } else if (w->homeDistance() < g.mHomeRange()) {
      decide(w, StateID::kDive);
    }
  } else {
    // Whenever the walk ends, the dive follows.
    if (w->homeDistance() < g.mHomeRange()) w->finishMotion();
    w->mNextState = StateID::kDive;
  }
  walkTail(w);
}

// Attack1: one bite of the front stage a motion, standing on it; prey in
// sight (for the hunting kinds) or a bridge without stages ends it.
void StateAttack1::init(EnemyBase* enemy, void*) {
  Obj* w = worm(enemy);
  stopMoving(w);
  w->startMotion(w->mKind.attack1Motion, nullptr);
  w->mNextState = -1;
  w->createBiteEffect();
}

void StateAttack1::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  const EnemyParmsBase::Parms& g = general(w);
  if (w->mKind.hunts && w->search(g.mSightAngle(), g.mSightDistance()) != nullptr) {
    w->mNextState = StateID::kMove;
  } else if (!w->hasBridgeStage()) {
    w->mNextState = StateID::kGoHome;
  } else {
    w->mNextState = w->moveTopStep() ? mId : StateID::kMoveTop;
  }
  if (w->isTakeOffLife()) w->mNextState = w->mKind.fly;
  if (w->mLife <= 0.0f) {
    transit(w, StateID::kDead, nullptr);
    return;
  }
  const int key = keyEvent(w);
  if (key == 2 && w->hasBridgeStage()) w->breakBridge();
  if (key == kEnd) w->transitAtEnd(w->mNextState);
}

// Attack2: the bite; petrification held back between its keys 2 and 3,
// captains hurt and tuffs caught at key 4.
void StateAttack2::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  stopMoving(enemy);
  enemy->startMotion(worm(enemy)->mKind.attack2Motion, nullptr);
}

void StateAttack2::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  const EnemyParmsBase::Parms& g = general(w);
  w->addWaterDamage();
  switch (keyEvent(w)) {
    case 2:
      w->mFlagsA |= EnemyFlagA::kStoneDeferred;
      break;
    case 3:
      w->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case 4:
      EnemyFunc::attackNavi(w, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
      EnemyFunc::eatTuff(w);
      break;
    case kEnd:
      if (w->mLife <= 0.0f) {
        transit(w, StateID::kDead, nullptr);
      } else if (w->mStuckCount <= 0) {
        transit(w, afterFight(w), nullptr);
      } else {
        transit(w, w->mKind.eat, nullptr);
      }
      break;
    default:
      break;
  }
}

// Eat: the caught tuffs die in the mouth at key 2.
void StateEat::init(EnemyBase* enemy, void*) {
  stopMoving(enemy);
  enemy->startMotion(worm(enemy)->mKind.eatMotion, nullptr);
}

void StateEat::exec(EnemyBase* enemy) {
  Obj* w = worm(enemy);
  w->addWaterDamage();
  if (w->mLife <= 0.0f) {
    transit(w, StateID::kDead, nullptr);
    return;
  }
  const int key = keyEvent(w);
  if (key == 2) {
    EnemyFunc::killStickTuff(w, w->whiteTuffDamage());
    w->createEatEffect();
  } else if (key == kEnd) {
    transit(w, afterFight(w), nullptr);
  }
}

}  // namespace Game::BurrowWorm
