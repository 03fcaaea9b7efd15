// The Vodizo family's eight states: Sleep, Turn, Walk, Attack, Flick,
// TurnToHome, GoHome and Dead, with the caution timer that widens the
// view and search angles after a wake-up.
#include <cstdint>

#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/VodizoBase.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game::VodizoBase {

namespace {

using namespace EnemyTargeting;

constexpr int kBlueVodizo = 42;
constexpr int kSleepNoMass = 84;
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

// An unchecked cast: these states may run only on objects derived from this family's Obj.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// Every state but Dead ends its step with this.
void deadCheck(State* state, EnemyBase* enemy) {
  // The check of the current state keeps a step that has already moved on from making a second
  // transition out of a state it has left.
  if (enemy->mLife <= 0.0f && enemy->mCurrentState == state) state->transit(enemy, StateID::kDead, nullptr);
}

}  // namespace

// Keeps the creature wary for mAlertTime after the last sign of danger. Someone within the radius,
// or life under mAlertLife, sets the timer back in every step, so the wide angles last as long as
// the cause does and then for the rest of the span. Afterwards the timer stands still and the
// normal angles return.
void StateCautionBase::updateCaution(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  // Type 42 uses its wake distance here too, so whoever woke it by coming near also keeps it
  // alert.
  const float r = enemy->getEnemyTypeID() == kBlueVodizo ? vodizo->vodizoParms()->mProperParms.mWakeDistance()
                                                          : g.mPrivateDistance();
  if (EnemyFunc::isThereNavi(enemy, r) || EnemyFunc::isThereTuff(enemy, r) || g.mAlertLife() > enemy->mLife) {
    vodizo->mCautionTimer = 0.0f;
  }
  if (vodizo->mCautionTimer < g.mAlertTime()) {
    vodizo->mCautionTimer += frameTime();
    vodizo->mViewAngle = 180.0f;
    vodizo->mSearchAngle = 180.0f;
  } else {
    vodizo->mViewAngle = g.mSightAngle();
    vodizo->mSearchAngle = g.mSearchAngle();
  }
}

// Turns by one step and tells whether the point was within the attack angle. The answer uses the
// angle measured before the step, so a turn that brings the point into line is reported one call
// later.
bool StateTurnBase::turnToTarget(EnemyBase* enemy, const Vector3f& point) {
  const EnemyParmsBase::Parms& g = general(enemy);
  int n = EnemyFunc::countTuffInRange(enemy, obj(enemy)->vodizoParms()->mProperParms.mFootRange());
  if (n > 10) n = 10;
  // Each tuff near the feet takes 9 percent off the largest step: none leaves it whole, 5 leave
  // 0.55 of it, and 10 or more leave 0.1. The cap of 10 above keeps the factor from reaching zero
  // or turning negative.
  const float maxStep = (1.0f + static_cast<float>(n) * -0.9f / 10.0f) * g.mMaxTurnAngle() * kDegree;
  const float a = angleTo(enemy, point);
  float step = g.mTurnRate() * a;
  if (step > maxStep) step = maxStep;
  if (step < -maxStep) step = -maxStep;
  enemy->mFaceDir = wrapAngle(enemy->mFaceDir + step);
  enemy->mRotation.y = enemy->mFaceDir;
  return musl_fabsf(a) <= g.mAttackAngle() * kDegree;
}

// Sleep.
void StateSleep::init(EnemyBase* enemy, void* arg) {
  // Only the start in onInit passes a byte. The transitions into Sleep pass null, so a creature
  // that comes home plays the settling motion first, while a newborn starts well into the sleeping
  // one.
  const bool bornAsleep = arg != nullptr && *static_cast<std::uint8_t*>(arg) == 1;
  if (bornAsleep) {
    enemy->startMotion(Motion::kSleep, nullptr);
    enemy->setMotionFrame(70.0f);
  } else {
    enemy->startMotion(Motion::kSettle, nullptr);
  }
  enemy->mTargetCreature = nullptr;
  // cleanup undoes the same choice by the same type test, so the two must be changed together.
  if (enemy->getEnemyTypeID() == kSleepNoMass) {
    enemy->setZeroMass();
  } else {
    enemy->mFlagsA |= EnemyFlagA::kRestingStone;
  }
  obj(enemy)->onSleepStart();
}

// Runs in two phases told apart by the current motion: settling down, then sleeping. Waking does
// not leave the state at once; it speeds up the motion and lets it finish, and the end key leads
// to Turn.
void StateSleep::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const int key = keyEvent(enemy);
  if (enemy->getCurrAnimIndex() == Motion::kSettle) {
    if (key == kEnd) {
      // Damage taken while settling skips the sleep altogether.
      if (enemy->isEvent(EnemyFlagA::kDamaged)) {
        transit(enemy, StateID::kTurn, nullptr);
        return;
      }
      enemy->startMotion(Motion::kSleep, nullptr);
    }
  } else {
    // Asking for the finishing motion first means waking is triggered once and the search for
    // nearby creatures stops afterwards.
    if (!enemy->isFinishMotion() && vodizo->isWakeUp()) {
      vodizo->setAnimationSpeed(60.0f);
      enemy->finishMotion();
    }
    switch (key) {
      case SysShape::KeyEvent::kLoopStart:
        vodizo->startSleepEffect();
        break;
      case 3:
        vodizo->finishSleepEffect();
        break;
      case 4:
        vodizo->doSpecialKeyEvent();
        break;
      case kEnd:
        transit(enemy, StateID::kTurn, nullptr);
        return;
      default:
        break;
    }
  }
  deadCheck(this, enemy);
}

void StateSleep::cleanup(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  vodizo->setAnimationSpeed(30.0f);
  if (enemy->getEnemyTypeID() == kSleepNoMass) {
    enemy->restoreMass();
  } else {
    enemy->mFlagsA &= ~EnemyFlagA::kRestingStone;
  }
  vodizo->onSleepEnd();
  // Needed for exits that never reach key 3, such as death during sleep; after a normal waking it
  // is a second call.
  vodizo->finishSleepEffect();
}

// Turn.
void StateTurn::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  obj(enemy)->setAnimationSpeed(40.0f);
  enemy->startMotion(Motion::kTurn, nullptr);
  // -1 means nothing chosen yet. Each finishMotion in exec goes with a choice made in the same
  // step, because the finishing branch transits to mNextState without checking it.
  mNextState = -1;
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  updateCaution(enemy);
  // Once the motion is finishing the choice is fixed: no new search, no turning and no shake-off
  // until the end key. TurnToHome and GoHome differ in this.
  if (enemy->isFinishMotion()) {
    if (keyEvent(enemy) == kEnd) {
      transit(enemy, mNextState, nullptr);
      return;
    }
    deadCheck(this, enemy);
    return;
  }
  Creature* target = search(enemy, vodizo->mSearchAngle, general(enemy).mSearchDistance());
  if (target == nullptr) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
  } else if (inBiteReach(enemy, target)) {
    // Bite reach is tested before the lost and view checks, so a target close enough to bite is
    // attacked even if those would send the creature home.
    enemy->finishMotion();
    vodizo->setAnimationSpeed(60.0f);
    mNextState = StateID::kAttack;
  } else if (isLost(enemy, target)) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
  } else if (musl_fabsf(targetAngle(enemy, target)) <= vodizo->mViewAngle * kDegree) {
    // The call itself does the turning, one step per update, for as long as the target stays in
    // view; its true result ends the turn and leads to Walk.
    if (turnToTarget(enemy, target->getPosition())) {
      mNextState = StateID::kWalk;
      enemy->finishMotion();
    }
  } else {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
  }
  // A shake-off overrides whatever was chosen above and does not wait for the motion to end.
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

void StateTurn::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->resetMotionFrameRate();
}

// Walk.
void StateWalk::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  obj(enemy)->setAnimationSpeed(40.0f);
  enemy->startMotion(Motion::kWalk, nullptr);
  mNextState = -1;
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  updateCaution(enemy);
  if (enemy->isFinishMotion()) {
    if (keyEvent(enemy) == kEnd) {
      transit(enemy, mNextState, nullptr);
      return;
    }
    deadCheck(this, enemy);
    return;
  }
  Creature* target = search(enemy, vodizo->mSearchAngle, g.mSearchDistance());
  int next = -1;
  if (target == nullptr) {
    next = StateID::kTurnToHome;
  } else if (inBiteReach(enemy, target)) {
    next = StateID::kAttack;
  } else if (isLost(enemy, target)) {
    next = StateID::kTurnToHome;
  } else {
    const float angle = musl_fabsf(targetAngle(enemy, target));
    // Two limits apply while alert. With a view angle of 180 and a sight angle of 60, a target at
    // 90 degrees leads to Turn and one at 30 is walked towards. When the alert is over both limits
    // are equal, and a target beyond them sends the creature home.
    if (angle > vodizo->mViewAngle * kDegree) {
      next = StateID::kTurnToHome;
    } else if (angle > g.mSightAngle() * kDegree) {
      next = StateID::kTurn;
    } else {
      enemy->walkToTarget(target, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    }
  }
  if (next >= 0) {
    mNextState = next;
    enemy->finishMotion();
    // Without this it would keep sliding while the walking motion plays to its end.
    zeroTargetVelocity(enemy);
    if (next == StateID::kAttack) vodizo->setAnimationSpeed(60.0f);
  }
  // Comes after the choice so that leaving the territory wins over everything found above, an
  // attack included. Both sides are squared, which spares the root.
  if (homeDistance2(enemy) > g.mTerritory() * g.mTerritory()) {
    mNextState = StateID::kTurnToHome;
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
  }
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

void StateWalk::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->resetMotionFrameRate();
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kBite, nullptr);
  enemy->resetMotionFrameRate();
}

// Picks what follows a bite. A target still in reach leads back into Attack, which starts a new
// bite through init. Callers must return right after this, because the state has changed.
void StateAttack::decide(EnemyBase* enemy) {
  Creature* target = search(enemy, obj(enemy)->mSearchAngle, general(enemy).mSearchDistance());
  if (target == nullptr) {
    transit(enemy, StateID::kTurnToHome, nullptr);
  } else if (inBiteReach(enemy, target)) {
    transit(enemy, StateID::kAttack, nullptr);
  } else {
    transit(enemy, StateID::kTurn, nullptr);
  }
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  updateCaution(enemy);
  const int key = keyEvent(enemy);
  if (key >= 0) {
    const int motion = enemy->getCurrAnimIndex();
    if (motion == Motion::kBite) {
      // Key 2 is the moment the jaws close. If neither a navi was hit nor a tufflet eaten, the
      // motion changes to the empty bite, where the same key numbers mean the impact and the
      // special event. Those holding on are shaken off in both cases.
      if (key == 2) {
        const int hit = EnemyFunc::attackNavi(enemy, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(),
                                              nullptr);
        const int eaten = vodizo->eatTufflets();
        if (hit + eaten == 0) enemy->startMotion(Motion::kEmptyBite, nullptr);
        vodizo->shakeOffStickers();
      } else if (key == 3) {
        // Reached only after a bite that caught something, since a miss has already changed the
        // motion.
        EnemyFunc::killStickTuff(enemy, vodizo->vodizoParms()->mProperParms.mWhitePoison());
      } else if (key == 4 || key == kEnd) {
        // Key 4 lets the next decision come before the bite motion has ended; the end key covers a
        // motion that gets there without it.
        decide(enemy);
        return;
      }
    } else if (motion == Motion::kEmptyBite) {
      if (key == 2) {
        vodizo->createImpactEffect();
      } else if (key == 3) {
        vodizo->doSpecialKeyEvent();
      } else if (key == kEnd) {
        decide(enemy);
        return;
      }
    } else {
      // With any other motion playing, the next key event of whatever kind hands over to decide,
      // so the state cannot get stuck.
      decide(enemy);
      return;
    }
  }
  deadCheck(this, enemy);
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kShake, nullptr);
  obj(enemy)->setAnimationSpeed(40.0f);
  // Taken away for the length of the shake and given back in cleanup, so an exit by death restores
  // it as well.
  enemy->mFlagsA &= ~EnemyFlagA::kInstantDamage;
  obj(enemy)->onFlickStart();
}

void StateFlick::exec(EnemyBase* enemy) {
  updateCaution(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->flickAround();
    // Cleared at the moment of the flick, so damage gathered before it does not carry over.
    enemy->mInstantDamage = 0.0f;
  } else if (key == kEnd) {
    // Goes back to the state that was interrupted: Turn, Walk, TurnToHome or GoHome. It starts
    // over through its init, so a choice made before the shake is lost.
    transit(enemy, mMachine->mPrevStateId, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  obj(enemy)->setAnimationSpeed(30.0f);
  enemy->mFlagsA |= EnemyFlagA::kInstantDamage;
}

// TurnToHome.
void StateTurnToHome::init(EnemyBase* enemy, void*) {
  zeroTargetVelocity(enemy);
  const float home = general(enemy).mHomeRange();
  mNextState = -1;
  // This state can be left from within its own init. Being home already wins over damage: it goes
  // to Sleep, where the damage flag is looked at again when the settling motion ends.
  if (homeDistance2(enemy) < home * home) {
    transit(enemy, StateID::kSleep, nullptr);
  } else if (enemy->isEvent(EnemyFlagA::kDamaged)) {
    transit(enemy, StateID::kTurn, nullptr);
  } else {
    enemy->startMotion(Motion::kSettle, nullptr);
  }
}

void StateTurnToHome::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  updateCaution(enemy);
  const int key = keyEvent(enemy);
  // The creature settles first and turns only in the motion after that; until then no target is
  // searched for and no shake-off happens.
  if (enemy->getCurrAnimIndex() == Motion::kSettle) {
    if (key == kEnd) {
      if (enemy->isEvent(EnemyFlagA::kDamaged)) {
        transit(enemy, StateID::kTurn, nullptr);
        return;
      }
      enemy->startMotion(Motion::kTurn, nullptr);
    }
    deadCheck(this, enemy);
    return;
  }
  // The turn and the checks go on while the motion finishes: a later
  // frame may still pick another next state. A shake-off takes the frame
  // (its end, should it come now, still leads on).
  if (enemy->isShakeOffTime(true)) {
    enemy->finishMotion();
    mNextState = StateID::kFlick;
  } else if (turnToTarget(enemy, enemy->mHomePosition)) {
    // The turn towards home goes on in each step that has no shake-off. Only while home is not yet
    // ahead are a target or damage considered.
    enemy->finishMotion();
    mNextState = StateID::kGoHome;
  } else {
    Creature* target = search(enemy, vodizo->mSearchAngle, g.mSearchDistance());
    if (target != nullptr) {
      // A target that is seen but cannot be attacked from here changes nothing: the turn home goes
      // on, and damage is not looked at in that step.
      if (enemy->isTargetInSight(target, g.mAttackRange(), g.mAttackAngle())) {
        enemy->finishMotion();
        vodizo->setAnimationSpeed(60.0f);
        mNextState = StateID::kAttack;
      }
    } else if (enemy->isEvent(EnemyFlagA::kDamaged)) {
      enemy->finishMotion();
      mNextState = StateID::kTurn;
    }
  }
  // The motion can end before anything was chosen, hence the test against -1.
  if (key == kEnd && mNextState >= 0) {
    transit(enemy, mNextState, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

// GoHome.
void StateGoHome::init(EnemyBase* enemy, void*) {
  enemy->startMotion(Motion::kWalk, nullptr);
  mNextState = -1;
}

void StateGoHome::exec(EnemyBase* enemy) {
  Obj* vodizo = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  updateCaution(enemy);
  // The walk home and the checks go on while the motion finishes.
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  enemy->walkToTarget(enemy->mHomePosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  // The test comes after the walking step, so the target velocity that step set is cleared in the
  // same update once home is near.
  if (homeDistance2(enemy) < g.mHomeRange() * g.mHomeRange()) {
    enemy->finishMotion();
    zeroTargetVelocity(enemy);
    mNextState = StateID::kSleep;
  }
  Creature* target = search(enemy, vodizo->mSearchAngle, g.mSearchDistance());
  // Stands after the home test on purpose of order: a target found now replaces Sleep as the next
  // state, and so does damage when there is no target.
  if (target != nullptr) {
    enemy->finishMotion();
    if (enemy->isTargetInSight(target, g.mAttackRange(), g.mAttackAngle())) {
      zeroTargetVelocity(enemy);
      vodizo->setAnimationSpeed(60.0f);
      mNextState = StateID::kAttack;
    } else {
      mNextState = StateID::kWalk;
    }
  } else if (enemy->isEvent(EnemyFlagA::kDamaged)) {
    enemy->finishMotion();
    mNextState = StateID::kTurn;
  }
  // As in TurnToHome, the last choice made before the end key counts, and an end without a choice
  // is passed over.
  if (keyEvent(enemy) == kEnd && mNextState >= 0) {
    transit(enemy, mNextState, nullptr);
    return;
  }
  deadCheck(this, enemy);
}

void StateGoHome::cleanup(EnemyBase* enemy) { zeroTargetVelocity(enemy); }

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(Motion::kDeath, nullptr);
  // Runs once on entry, while the body stays until the end key in exec calls kill.
  enemy->deathProcedure();
}

// Has no deadCheck: life is at or below zero here, so the check would enter Dead again in every
// step and the motion would never end.
void StateDead::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->createImpactEffect();
  } else if (key == kEnd) {
    enemy->kill(nullptr);
  }
}

}  // namespace Game::VodizoBase
