// The electric beetle's ten states: waiting, turning and walking about
// home, the charge and its partner search, the discharge of both beetles,
// lying on its back and righting itself, and death.
#include "Game/ElecBug.h"

#include <cinttypes>

#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::ElecBug {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// A turn ends within this angle of the wander target.
constexpr float kTurnDone = 30.0f * kDegree;
// The partner search starts this long into a charge; the discharge (or
// the giving up) follows at kChargeEnd, the partner's at kChildCharge.
constexpr float kSearchDelay = 2.0f;
constexpr float kChargeEnd = 3.0f;
constexpr float kChildCharge = 1.0f;
// A walk ends this near the wander target.
constexpr float kArrived = 25.0f;

Obj* bug(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
bool charged(Obj* b) { return b->mChargeTimer > kChargeTime; }
void newChargeTimer(Obj* b) { b->mChargeTimer = static_cast<float>(qstl::rng::rand()) / 32768.0f * 10.0f; }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateTurn());
  registerState(new StateMove());
  registerState(new StateCharge());
  registerState(new StateDischarge());
  registerState(new StateChildCharge());
  registerState(new StateChildDischarge());
  registerState(new StateReverse());
  registerState(new StateReturn());
}

// Dead: the death motion, gone at its end.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Wait: fp02 seconds, then a turn.
void StateWait::init(EnemyBase* enemy, void*) {
  bug(enemy)->mStateTimer = 0.0f;
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (b->mStateTimer > b->proper().mWaitTime()) b->finishMotion();
  if (keyEvent(b) == kEnd) {
    transit(b, StateID::kTurn, nullptr);
    return;
  }
  b->mStateTimer += frameTime();
}

// Turn: toward a new wander point; charged, it charges instead of walking.
void StateTurn::init(EnemyBase* enemy, void*) {
  bug(enemy)->chooseWanderTarget();
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  const float remaining = b->turnToward(b->mWanderTarget, b->parms()->mGeneral.mTurnRate());
  if (remaining <= kTurnDone || charged(b)) b->finishMotion();
  if (keyEvent(b) == kEnd) transit(b, charged(b) ? StateID::kCharge : StateID::kMove, nullptr);
}

// Move: to the wander point; charged, it stops and charges.
void StateMove::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  const EnemyParmsBase::Parms& g = b->parms()->mGeneral;
  const float dx = b->mWanderTarget.x - b->mPosition.x;
  const float dz = b->mWanderTarget.z - b->mPosition.z;
  if (musl_sqrtf(dx * dx + dz * dz) > kArrived) {
    b->walkToTarget(b->mWanderTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  } else {
    b->finishMotion();
  }
  if (charged(b)) b->finishMotion();
  if (keyEvent(b) == kEnd) transit(b, charged(b) ? StateID::kCharge : StateID::kWait, nullptr);
}

// Charge: the glow; after 2 s one search for a partner, which turns its
// back; after 3 s the discharge, or without a partner a turn.
void StateCharge::init(EnemyBase* enemy, void*) {
  Obj* b = bug(enemy);
  b->mPartnerSearched = false;
  b->mStateTimer = 0.0f;
  b->dropPartnerLink();
  b->startChargeEffect();
  b->mFlagsA |= EnemyFlagA::kCulling;
  stopMoving(b);
  b->setBattleSoundLinked();
  b->startMotion(Motion::kCharge, nullptr);
}

void StateCharge::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (!b->mPartnerSearched && b->mStateTimer > kSearchDelay) {
    b->mPartnerSearched = true;
    b->searchPartner();
  }
  if (b->mPartner != nullptr) b->turnAwayFromPartner();
  if (b->mStateTimer > kChargeEnd) {
    if (b->mPartner != nullptr) {
      transit(b, StateID::kDischarge, nullptr);
    } else {
      b->releasePartner();
      transit(b, StateID::kTurn, nullptr);
    }
    return;
  }
  b->mStateTimer += frameTime();
}

void StateCharge::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  newChargeTimer(bug(enemy));
}

// Discharge: the arc from the charging beetle to its partner for fp11
// seconds, started at key 2.
void StateDischarge::init(EnemyBase* enemy, void*) {
  bug(enemy)->mStateTimer = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kDischarge, nullptr);
}

void StateDischarge::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (b->mPartner != nullptr) {
    const int hits = b->checkArcHit();
    // The tick trace tells the arc's shocks: "arc tick T hits N from X Z
    // to X Z", from the charging beetle to its partner.
    if (hits > 0 && qstl::harness::tick_trace()) {
      qstl::os::report("arc tick %" PRIu32 " hits %d from %d %d to %d %d\n", qstl::harness::current_tick(), hits,
                       static_cast<int>(b->mPosition.x), static_cast<int>(b->mPosition.z),
                       static_cast<int>(b->mPartner->mPosition.x), static_cast<int>(b->mPartner->mPosition.z));
    }
  } else {
    b->releasePartner();
    b->finishMotion();
  }
  if (b->mStateTimer > b->proper().mDischargeTime()) b->finishMotion();
  const int key = keyEvent(b);
  if (key == 2 && b->mPartner != nullptr) b->startThunderEffect();
  if (key == kEnd) {
    transit(b, StateID::kTurn, nullptr);
    return;
  }
  b->mStateTimer += frameTime();
}

void StateDischarge::cleanup(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  b->setBattleSoundPaused();
  newChargeTimer(b);
  b->releasePartner();
}

// Childcharge: the partner's charge, its back to the charging beetle.
void StateChildCharge::init(EnemyBase* enemy, void*) {
  Obj* b = bug(enemy);
  b->mStateTimer = 0.0f;
  b->startChargeEffect();
  b->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(b);
  b->setBattleSoundLinked();
  b->startMotion(Motion::kCharge, nullptr);
}

void StateChildCharge::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (b->mPartner != nullptr) {
    b->turnAwayFromPartner();
    if (b->mStateTimer > kChildCharge) {
      transit(b, StateID::kChildDischarge, nullptr);
      return;
    }
  } else if (b->mStateTimer > kChildCharge) {
    b->releasePartner();
    transit(b, StateID::kTurn, nullptr);
    return;
  }
  b->mStateTimer += frameTime();
}

void StateChildCharge::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  newChargeTimer(bug(enemy));
}

// Childdischarge: the partner's discharge, until the charging beetle lets
// go or fp11 seconds pass.
void StateChildDischarge::init(EnemyBase* enemy, void*) {
  bug(enemy)->mStateTimer = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kDischarge, nullptr);
}

void StateChildDischarge::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (b->mPartner == nullptr) {
    b->releasePartner();
    b->finishMotion();
  } else if (b->mStateTimer > b->proper().mDischargeTime()) {
    b->finishMotion();
  }
  if (keyEvent(b) == kEnd) {
    transit(b, StateID::kWait, nullptr);
    return;
  }
  b->mStateTimer += frameTime();
}

void StateChildDischarge::cleanup(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  b->setBattleSoundPaused();
  newChargeTimer(b);
  b->releasePartner();
}

// Reverse: on its back, where it can be hurt, for fp01 seconds.
void StateReverse::init(EnemyBase* enemy, void*) {
  Obj* b = bug(enemy);
  b->mStateTimer = 0.0f;
  b->releasePartner();
  b->mFlagsA &= ~EnemyFlagA::kInvincible;
  b->mFlagsA |= EnemyFlagA::kCulling;
  stopMoving(b);
  b->startMotion(Motion::kReverse, nullptr);
}

void StateReverse::exec(EnemyBase* enemy) {
  Obj* b = bug(enemy);
  if (b->mStateTimer > b->proper().mReverseTime()) b->finishMotion();
  if (b->mLife <= 0.0f) {
    transit(b, StateID::kDead, nullptr);
    return;
  }
  b->mStateTimer += frameTime();
  if (keyEvent(b) == kEnd) transit(b, StateID::kReturn, nullptr);
}

void StateReverse::cleanup(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kInvincible; }

// Return: righting itself.
void StateReturn::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  stopMoving(enemy);
  enemy->startMotion(Motion::kReturn, nullptr);
}

void StateReturn::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kTurn, nullptr);
}

}  // namespace Game::ElecBug
