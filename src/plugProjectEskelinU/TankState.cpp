// The Tank family's seven states. A state that decides at the end of its
// motion tests, in this order: life, shake-off time, a breath target (not
// after an attack or a shake-off), then the lost-target test or a search.
#include "Game/Tank.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/System.h"

namespace Game::Tank {

namespace {

// Runs an enemy that waits, wanders round its home, turns after targets, breathes a jet, shakes
// creatures off and dies. A state's init() starts one motion; exec() then steers, asks the motion
// to finish when something more pressing turns up, and picks the next state at the end key, except
// that running out of life cuts in at once. The wander point, timers and target live on the enemy,
// so StateMoveTurn has to set the point before StateMove walks to it. cleanup() puts back the
// frame rate, sound or culling that a state changed.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// One degree in radians, 1/180 times pi or about 0.01745, which makes kTurnDone about 0.1745.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
// Turns end within 10 degrees; a walk ends 50 from its point or after 3 s.
constexpr float kTurnDone = 10.0f * kDegree;
constexpr float kWalkDone = 50.0f;
constexpr float kWalkTime = 3.0f;
constexpr float kWaitAgain = 0.2f;
// Any angle below -10 makes each flicked creature use its own facing.
constexpr float kOwnFacing = -1000.0f;

Obj* tank(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
int key(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
bool dead(EnemyBase* enemy) { return enemy->mLife <= 0.0f; }
bool shakeOffTime(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }
// Clears the wanted velocity alone; mVelocity is left as it is.
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// The end of a wait, a walk or a wander turn: dead, a shake-off or an
// attack when one is due; -1 when none is.
int urgentNext(EnemyBase* enemy) {
  // The order settles ties: an enemy out of life with a creature in breath range gets kDead, not
  // kAttack. Callers read a result below 0 as "choose for yourself", so no state ID may be
  // negative.
  if (dead(enemy)) return StateID::kDead;
  if (shakeOffTime(enemy)) return StateID::kFlick;
  if (tank(enemy)->checkBreathTarget(false)) return StateID::kAttack;
  return -1;
}

}  // namespace

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  tank(enemy)->killEffect();
  // StateAttack::cleanup() sets this flag, so a death during an attack can't rely on the attack
  // having cleared it.
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(enemy);
  enemy->deathProcedure();
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (key(enemy) == kEnd) enemy->kill(nullptr);
}

// Wait.
void StateWait::init(EnemyBase* enemy, void*) {
  stop(enemy);
  enemy->mTargetCreature = nullptr;
  enemy->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (key(enemy) != kEnd) {
    // Something urgent hurries the wait instead of cutting it: 60 is twice the rate cleanup()
    // restores, so what is left of the motion takes half the time. The choice itself is made again
    // at the end key.
    if (shakeOffTime(enemy) || tank(enemy)->checkBreathTarget(false)) enemy->setMotionFrameRate(60.0f);
    return;
  }
  int next = urgentNext(enemy);
  if (next < 0) {
    if (tank(enemy)->search() != nullptr) {
      next = StateID::kChaseTurn;
    } else {
      const float r = static_cast<float>(qstl::rng::rand()) / 32768.0f;
      // One draw in five waits again. A rand() of 3277 gives r = 0.10 and another wait; 16384
      // gives 0.5 and a turn to the next wander point.
      next = kWaitAgain > r ? StateID::kWait : StateID::kMoveTurn;
    }
  }
  transitAtMotionEnd(enemy, next);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// Move: a walk to the wander point.
void StateMove::init(EnemyBase* enemy, void*) {
  // Without this reset the time of the previous walk would count against this one.
  tank(enemy)->mMoveTimer = 0.0f;
  enemy->mTargetCreature = nullptr;
  enemy->startMotion(Motion::kWalk, nullptr);
  enemy->setMotionFrameRate(60.0f);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* t = tank(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  const Vector3f d = t->mWanderTarget - enemy->mPosition;
  // Distance is taken on the ground plane, so a height difference can't keep the walk going. An
  // offset of 30 in x and 40 in z gives exactly 50, which already counts as arrived.
  if (musl_sqrtf(d.x * d.x + d.z * d.z) > kWalkDone && t->mMoveTimer < kWalkTime) {
    enemy->walkToTarget(t->mWanderTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  } else {
    stop(enemy);
    enemy->finishMotion();
  }
  if (!dead(enemy)) {
    // These tests can end the walk before its point or time is reached. search() is asked last,
    // when nothing urgent holds.
    if (shakeOffTime(enemy) || t->checkBreathTarget(false)) {
      stop(enemy);
      enemy->finishMotion();
    } else if (t->search() != nullptr) {
      stop(enemy);
      enemy->finishMotion();
    }
  }
  t->mMoveTimer += frameTime();
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (key(enemy) != kEnd) return;
  int next = urgentNext(enemy);
  if (next < 0) {
    Creature* target = enemy->mTargetCreature;
    // init() cleared the target, so one is present here only if a call during the walk stored it.
    // It may have been lost while the motion ran out; the wait that follows then drops it.
    next = target != nullptr && !t->isLost(target) ? StateID::kChaseTurn : StateID::kWait;
  }
  transitAtMotionEnd(enemy, next);
}

void StateMove::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// Move turn: the next wander point, 60 degrees further round the home.
void StateMoveTurn::init(EnemyBase* enemy, void*) {
  Obj* t = tank(enemy);
  // Six turns bring the point back to where it began. With the home at the origin and a territory
  // of 200, an angle of 60 degrees puts it at x = 173, z = 100, since sine goes to x and cosine to
  // z.
  t->mWanderAngle += 60.0f * kDegree;
  const float r = general(enemy).mTerritory();
  const Vector3f home = enemy->mHomePosition;
  t->mWanderTarget = Vector3f(home.x + r * sinByTable(t->mWanderAngle), home.y, home.z + r * cosByTable(t->mWanderAngle));
  enemy->mTargetCreature = nullptr;
  stop(enemy);
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateMoveTurn::exec(EnemyBase* enemy) {
  Obj* t = tank(enemy);
  const float remaining = t->turnToward(t->mWanderTarget);
  if (!dead(enemy)) {
    // turnToward() has already turned the body this tick and returns the angle still to go. Being
    // nearly in line speeds the motion up just as an urgent event does.
    if (shakeOffTime(enemy) || t->checkBreathTarget(false) || remaining <= kTurnDone) {
      enemy->finishMotion();
      enemy->setMotionFrameRate(60.0f);
    } else if (t->peek() != nullptr) {
      // A creature noticed here merely ends the turn, at normal speed; search() at the end key
      // decides whether there is a chase.
      enemy->finishMotion();
    }
  }
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (key(enemy) != kEnd) return;
  int next = urgentNext(enemy);
  if (next < 0) next = t->search() != nullptr ? StateID::kChaseTurn : StateID::kMove;
  transitAtMotionEnd(enemy, next);
}

void StateMoveTurn::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// Chase turn: toward the target.
void StateChaseTurn::init(EnemyBase* enemy, void*) {
  stop(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateChaseTurn::exec(EnemyBase* enemy) {
  Obj* t = tank(enemy);
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (shakeOffTime(enemy) || t->checkBreathTarget(false)) {
    // There is no return here: the body goes on turning while the motion runs out.
    enemy->finishMotion();
    enemy->setMotionFrameRate(60.0f);
  }
  if (Creature* target = enemy->mTargetCreature) {
    t->mAlertTimer = 0.0f;
    t->turnToward(target->getPosition());
    if (!target->isAlive() || t->isLost(target)) {
      // With the target gone, later ticks take the other branch and turn toward the wander point
      // until the motion ends.
      enemy->mTargetCreature = nullptr;
      enemy->finishMotion();
    }
  } else if (t->turnToward(t->mWanderTarget) <= kTurnDone) {
    enemy->finishMotion();
  }
  if (key(enemy) != kEnd) return;
  int next = urgentNext(enemy);
  // A new search may pick another creature, so a chase turn can follow itself.
  if (next < 0) next = t->search() != nullptr ? StateID::kChaseTurn : StateID::kWait;
  transitAtMotionEnd(enemy, next);
}

void StateChaseTurn::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->setMotionFrameRate(30.0f);
}

// Attack: the jet from key 2 until the motion ends.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* t = tank(enemy);
  t->mIsBreathing = false;
  t->mBreathRatio = 0.0f;
  t->mAlertTimer = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  enemy->mTargetCreature = nullptr;
  stop(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kAttack, nullptr);
  t->startAttackSe();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* t = tank(enemy);
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  if (t->mIsBreathing) {
    // The flag is tested before this tick's key is read, so the jet first reaches for creatures on
    // the tick after the action key and still does so on the tick of the end key.
    t->checkBreathTarget(true);
    t->keepBreathSe();
  }
  const int k = key(enemy);
  if (k == kActionKey) {
    t->mIsBreathing = true;
    t->startEffect();
  } else if (k == kEnd) {
    int next = StateID::kWait;
    if (shakeOffTime(enemy)) {
      next = StateID::kFlick;
    } else if (t->search() != nullptr) {
      next = StateID::kChaseTurn;
    }
    transitAtMotionEnd(enemy, next);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* t = tank(enemy);
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  // This also runs when death interrupts the attack, so the jet doesn't outlive the state.
  t->mIsBreathing = false;
  t->finishEffect();
  enemy->setBattleSoundPaused();
}

// Flick: the shake-off, always followed by an attack.
void StateFlick::init(EnemyBase* enemy, void*) {
  enemy->mTargetCreature = nullptr;
  stop(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kShake, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  if (dead(enemy)) {
    transit(enemy, StateID::kDead, nullptr);
    return;
  }
  const int k = key(enemy);
  if (k == kActionKey) {
    const EnemyParmsBase::Parms& g = general(enemy);
    EnemyFunc::flickNearbyNavi(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    // Tuffs are thrown by this enemy's facing, both those nearby and those stuck to it, while
    // navis get kOwnFacing.
    EnemyFunc::flickNearbyTuff(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), enemy->mFaceDir);
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), enemy->mFaceDir);
    // Damage gathered before the shake-off is forgotten in the same tick, so it doesn't carry over
    // into the next one.
    enemy->mInstantDamage = 0.0f;
  } else if (k == kEnd) {
    transitAtMotionEnd(enemy, StateID::kAttack);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::Tank
