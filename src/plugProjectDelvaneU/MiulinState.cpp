// The Miulin's eight states: waiting, the walk and the dash, the turn, the
// attack (its start, the stamps and its end), the flick and death.
#include "Game/Miulin.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::Miulin {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// A finishing motion plays out faster.
constexpr float kFinishRate = 45.0f;
// A walk looks again at its target every so many ticks.
constexpr int kWalkCheckTicks = 31;

// The cast is unchecked. It holds because Obj installs this machine on itself.
Obj* miulin(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// Clears the present velocity as well as the wanted one, for a dead stop.
void stopMoving(EnemyBase* enemy) {
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}
// In radians; the default of 10 degrees gives about 0.175.
float turnEnd(Obj* m) { return m->proper().mTurnEndAngle() * kDegree; }

// The shake-off: everything near and clinging flicked, the counter reset.
void flickAll(Obj* m) {
  const EnemyParmsBase::Parms& g = m->parms()->mGeneral;
  EnemyFunc::flickNearbyTuff(m, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickStickTuff(m, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  EnemyFunc::flickNearbyNavi(m, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  m->mInstantDamage = 0.0f;
}

}  // namespace

// Room is made before any state is registered. Each Obj has its own machine, so the counters and
// flags kept in the states belong to one enemy.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateWalk());
  registerState(new StateAttackStart());
  registerState(new StateAttacking());
  registerState(new StateAttackEnd());
  registerState(new StateTurn());
  registerState(new StateFlick());
  registerState(new StateDead());
}

// Wait: still and weightless until something comes into sight.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* m = miulin(enemy);
  m->startMotion(Motion::kWait, nullptr);
  // Started and at once stopped, so the motion is set but doesn't play.
  m->stopMotion();
  stopMoving(m);
  m->setBattleSoundPaused();
  m->setZeroMass();
  // Arriving home ends here, so the next search isn't held back by the return.
  m->mReturning = false;
  m->mFlagsA &= ~EnemyFlagA::kLifeGauge;
  m->setMotionFrameRate(30.0f);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  if (!m->waitSearch()) return;
  if (m->mLife <= 0.0f) {
    transit(m, StateID::kDead, nullptr);
  } else if (m->isTargetInAttackZone()) {
    // The attack zone is asked before decideTurn, since decideTurn searches anew and may replace
    // the target that waitSearch found.
    transit(m, StateID::kAttackStart, nullptr);
  } else if (m->decideTurn()) {
    transit(m, StateID::kTurn, nullptr);
  } else {
    transit(m, StateID::kWalk, nullptr);
  }
  // Every way out passes here and undoes the zero mass and the hidden life gauge set in init.
  m->restoreMass();
  m->mFlagsA |= EnemyFlagA::kLifeGauge;
}

// Walk: toward the target or the wandering point, dashing at a target
// ahead; home when it strays or has walked long without a target.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* m = miulin(enemy);
  m->mNextState = -1;
  m->setMotionFrameRate(30.0f);
  m->startMotion(Motion::kWalk, nullptr);
  mWalkTicks = 0;
  if (m->mTargetCreature != nullptr) {
    // Cleared only when there is a target, so checks made without one keep adding up across the
    // turns between two walks.
    mReturnCounter = 0;
    // With the default this is 30 degrees, while the turn hands over to the walk below 10. The gap
    // keeps the two states from passing the enemy back and forth.
    if (musl_fabsf(m->angleTo(m->mTargetCreature->getPosition())) > 3.0f * turnEnd(m)) {
      transit(m, StateID::kTurn, nullptr);
    }
  }
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  // Once a next state is chosen, walking and steering stop and only the motion's end is awaited.
  if (m->mNextState < 0) {
    ++mWalkTicks;
    m->walkStep();
    bool decided = false;
    if (m->mReturning) {
      // Only the way home steers on every tick. Otherwise it walks straight ahead, and the checks
      // below send it to the turn state when it is too far off.
      m->turnToTarget(1.0f);
    } else if (m->isOutOfTerritory() || mReturnCounter > m->proper().mReturnCount()) {
      // With the default of 100, the 101st check without a target, at 31 walk ticks each, sends it
      // home even from inside the territory.
      m->goHome();
      m->finishMotion();
      m->mNextState = StateID::kTurn;
      mReturnCounter = 0;
      decided = true;
    }
    if (!decided) {
      // Near the goal, the way home ends in the wait. A wandering walk gets a new target or point
      // from decideTurn and walks on if that lies nearly ahead.
      if (m->isTargetPointNear(10.0f)) {
        if (m->mReturning) {
          m->finishMotion();
          m->mNextState = StateID::kWait;
        } else if (m->decideTurn()) {
          m->finishMotion();
          m->mNextState = StateID::kTurn;
        }
      } else if (mWalkTicks >= kWalkCheckTicks) {
        // A periodic check: the count starts again.
        mWalkTicks = 0;
        Vector3f p;
        if (m->mTargetCreature != nullptr) {
          mReturnCounter = 0;
          p = m->mTargetCreature->getPosition();
        } else {
          m->searchTarget();
          // The count goes up even if this search has just found someone; the next check then
          // clears it.
          p = m->mTargetCreature != nullptr ? m->mTargetPos : m->getGoalPos();
          ++mReturnCounter;
        }
        if (musl_fabsf(m->angleTo(p)) > 3.0f * turnEnd(m)) {
          m->finishMotion();
          m->mNextState = StateID::kTurn;
        }
      }
    }
  }
  // Asked on every tick, so these overrule a turn or wait already chosen. Death comes before the
  // flick and the flick before the attack.
  int next = -1;
  if (m->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (m->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else if (m->isTargetInAttackZone()) {
    next = StateID::kAttackStart;
  }
  if (next >= 0) {
    m->mNextState = next;
    m->finishMotion();
  }
  // Must follow walkStep, which has set a walking velocity in this same tick; the order lets the
  // finishing motion play without driving the enemy on.
  if (m->isFinishMotion()) {
    m->setMotionFrameRate(kFinishRate);
    m->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  }
  if (keyEvent(m) == kEnd) {
    transitAtMotionEnd(m, m->mNextState);
    m->setMotionFrameRate(30.0f);
    stopMoving(m);
  }
}

void StateAttackStart::init(EnemyBase* enemy, void*) {
  enemy->setMotionFrameRate(30.0f);
  enemy->startMotion(Motion::kAttackStart, nullptr);
  enemy->setBattleSoundLinked();
}

void StateAttackStart::exec(EnemyBase* enemy) {
  // Life isn't looked at here: an attack once begun goes on through its stamp and its end motion,
  // and death follows from there.
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kAttacking, nullptr);
}

// Attacking: turning toward the target until the stamp, and stamping
// again while a target stays in the band.
void StateAttacking::init(EnemyBase* enemy, void*) {
  enemy->setMotionFrameRate(30.0f);
  enemy->startMotion(Motion::kAttacking, nullptr);
  // Set on each entry, because the state enters itself again for a further stamp and the last one
  // has cleared it.
  mTurning = true;
}

void StateAttacking::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  // At half the share and half the cap of a normal turn.
  if (mTurning) m->turnToTarget(0.5f);
  const int key = keyEvent(m);
  if (key == 2) {
    // Facing is fixed from here, so the second effect is laid out along the same direction as the
    // stamp.
    mTurning = false;
    m->stamp();
  } else if (key == 3) {
    // The second rumble sits where the stamp came down.
    m->createStampEffect(Vector3f(11.0f, 0.0f, 56.0f));
    m->startStampRumble();
  } else if (key == kEnd) {
    m->mNextState = StateID::kAttackEnd;
    if (m->mLife <= 0.0f) {
      // Out of life, it still goes through the attack's end, which is where death is chosen.
      transit(m, StateID::kAttackEnd, nullptr);
    } else if (m->isTargetInAttackZone()) {
      // The stamp drops a target it buries, so this may pick another tuff and stamp again at that
      // one.
      m->mNextState = StateID::kAttacking;
      transit(m, StateID::kAttacking, nullptr);
    } else {
      transit(m, StateID::kAttackEnd, nullptr);
    }
  }
}

void StateAttackEnd::init(EnemyBase* enemy, void*) {
  Obj* m = miulin(enemy);
  m->setMotionFrameRate(30.0f);
  m->startMotion(Motion::kAttackEnd, nullptr);
  // The turn is the default follow-up; exec overwrites it for death or a flick.
  m->mNextState = StateID::kTurn;
  m->setBattleSoundPaused();
}

void StateAttackEnd::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  // Checked until the motion ends, so a death after the flick was chosen still takes its place.
  if (m->mLife <= 0.0f) {
    m->mNextState = StateID::kDead;
  } else if (m->isShakeOffTime(false)) {
    m->mNextState = StateID::kFlick;
  }
  if (keyEvent(m) == kEnd) transitAtMotionEnd(m, m->mNextState);
}

// Turn: on the spot toward the target or a new wandering point; nearly
// facing it already, straight into the walk.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* m = miulin(enemy);
  m->setMotionFrameRate(30.0f);
  if (!m->searchTarget()) m->chooseNewTarget();
  // On the way home it must line up to 0.01, about 0.6 degrees, before the turn is skipped.
  const float limit = m->mReturning ? 0.01f : turnEnd(m);
  // The test itself already turns by one step. When it passes, no turn motion is started.
  if (limit > m->turnToTarget(1.0f)) {
    transit(m, StateID::kWalk, nullptr);
    return;
  }
  m->startMotion(Motion::kTurn, nullptr);
  stopMoving(m);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  if (m->mLife <= 0.0f) {
    m->mNextState = StateID::kDead;
    m->finishMotion();
  } else if (m->isShakeOffTime(false)) {
    m->mNextState = StateID::kFlick;
    m->finishMotion();
  } else if (m->isTargetInAttackZone()) {
    m->mNextState = StateID::kAttackStart;
    m->finishMotion();
  } else {
    if (m->isFinishMotion()) {
      m->setMotionFrameRate(kFinishRate);
    } else {
      // Searching goes on until the motion is finishing. If nobody is found, the turn continues
      // toward mTargetPos, which a failed search leaves as it was.
      m->searchTarget();
    }
    // The ordinary limit is enough here even on the way home, since that walk corrects its own
    // facing.
    if (m->turnToTarget(1.0f) < turnEnd(m)) {
      m->finishMotion();
      m->mNextState = StateID::kWalk;
    }
  }
  // A turn whose motion ends before anything was decided plays it again.
  if (keyEvent(m) == kEnd) transitAtMotionEnd(m, m->mNextState);
}

void StateFlick::init(EnemyBase* enemy, void*) {
  enemy->setMotionFrameRate(30.0f);
  enemy->startMotion(Motion::kFlick, nullptr);
  enemy->setBattleSoundPaused();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  const int key = keyEvent(m);
  if (key == 3) {
    // The shake-off happens at this key of the motion and not on entry, so clinging tuffs stay on
    // until then.
    flickAll(m);
  } else if (key == kEnd) {
    // Death waits for the motion's end here. A target in the zone is attacked at once, without a
    // turn first.
    if (m->mLife <= 0.0f) {
      transit(m, StateID::kDead, nullptr);
    } else if (m->isTargetInAttackZone()) {
      transit(m, StateID::kAttackStart, nullptr);
    } else {
      transit(m, StateID::kTurn, nullptr);
    }
  }
}

void StateDead::init(EnemyBase* enemy, void*) {
  enemy->setMotionFrameRate(30.0f);
  enemy->startMotion(Motion::kDead, nullptr);
  enemy->setBattleSoundPaused();
  // The death procedure runs on entry, but the enemy itself stays until its motion has ended.
  enemy->deathProcedure();
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* m = miulin(enemy);
  const int key = keyEvent(m);
  if (key == 2) m->createDeathSmoke();
  // Comes last, as nothing may use the enemy after it.
  if (key == kEnd) m->kill(nullptr);
}

}  // namespace Game::Miulin
