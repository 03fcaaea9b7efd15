// The TamagoMushi's six states: walking, turning, emerging, burrowing,
// dying and the mid-air wait of a thrown group.
#include "Game/TamagoMushi.h"

#include "Game/EnemyTargeting.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "qstl/os/rng.h"

namespace Game::TamagoMushi {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
// Scales the raw random number by 32768, so a raw 16384 gives 0.5.
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
int key(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mVelocity = enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

}  // namespace

// Appear and Wait both lead into Walk, which then alternates with Turn. Hide and Dead transit
// nowhere: they finish with kill().
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWalk());
  registerState(new StateTurn());
  registerState(new StateAppear());
  registerState(new StateHide());
  registerState(new StateDead());
  registerState(new StateWait());
}

// Appear: hidden in the ground until the group is noticed, then out.
void StateAppear::init(EnemyBase* enemy, void*) {
  const Parms::ProperParms& p = obj(enemy)->proper();
  enemy->startMotion(3, nullptr);
  // The motion is held right after it starts; exec reads isMotionStopped() as "not yet emerging"
  // and resumes it when the delay is over.
  enemy->stopMotion();
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  // Picks a delay between the two limits, cut to a whole number: limits 10 and 30 with rnd() at
  // 0.5 give 20.
  mDelay = static_cast<int>(static_cast<float>(p.mAppearMin()) + rnd() * static_cast<float>(p.mAppearMax() - p.mAppearMin()));
  mCounter = 0;
  // Collision and the alive flag stay off until key event 2 in exec; the mass comes back only when
  // the motion ends.
  enemy->setCollisionActive(false);
  enemy->setAlive(false);
  enemy->setZeroMass();
  mTriggered = 0;
  mSoundPending = 1;
  mSoundFrame = 15.0f * rnd();
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* t = obj(enemy);
  if (mTriggered == 0 && t->isGroupNoticed()) {
    mTriggered = 1;
    t->callFollowers();
  }
  // Counting starts in the same exec that notices the group. The test below is strict, so a delay
  // of 20 passes on the 21st count. Petrification holds back the emergence but not the counter.
  if (mTriggered != 0) ++mCounter;
  if (!enemy->isEvent(EnemyFlagA::kPetrified) && mCounter > mDelay) {
    enemy->setBattleSoundLinked();
    // Once resumed, the motion no longer counts as stopped, which keeps the effect from being
    // created again in later execs.
    if (enemy->isMotionStopped()) {
      t->createAppearEffect();
      enemy->resumeMotion();
    }
  }
  const int k = key(enemy);
  if (k == 2) {
    t->astonishTuffs();
    enemy->setCollisionActive(true);
    enemy->setAlive(true);
    enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  } else if (k == kEnd) {
    transit(enemy, StateID::kWalk, nullptr);
    enemy->restoreMass();
    return;
  }
  // Compares with >= because the frame is a whole number and mSoundFrame is a fraction;
  // mSoundPending limits the sound to one start.
  if (mSoundPending != 0 && !enemy->isMotionStopped() && enemy->getMotionFrameInt() >= mSoundFrame) {
    mSoundPending = 0;
    if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(22805);
  }
}

// Walk: a wobbling walk toward the target.
void StateWalk::init(EnemyBase* enemy, void*) {
  const Parms::ProperParms& p = obj(enemy)->proper();
  enemy->startMotion(2, nullptr);
  obj(enemy)->initWalk();
  mDuration = static_cast<int>(static_cast<float>(p.mWalkMin()) + rnd() * static_cast<float>(p.mWalkMax() - p.mWalkMin()));
  mCounter = 0;
  enemy->setCollisionActive(true);
  enemy->setAlive(true);
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* t = obj(enemy);
  ++mCounter;
  if (enemy->onFloor()) {
    t->walkWobble();
  } else {
    t->steerInAir();
  }
  // Comes after the steering, so this exec ends with zero velocity. The state is left only at the
  // end key, and once the counter is past mDuration the stop repeats until then.
  if (t->isNearTarget(10.0f) || mCounter > mDuration) {
    stop(enemy);
    enemy->finishMotion();
  }
  if (key(enemy) == kEnd) {
    // The new target must be chosen before the transit, since Turn rotates toward it.
    t->setRandomTarget();
    transit(enemy, StateID::kTurn, nullptr);
  }
}

// Turn: on the spot toward the next target.
void StateTurn::init(EnemyBase* enemy, void*) {
  enemy->startMotion(4, nullptr);
  stop(enemy);
}

void StateTurn::exec(EnemyBase* enemy) {
  if (obj(enemy)->turnToTarget()) enemy->finishMotion();
  if (key(enemy) == kEnd) transit(enemy, StateID::kWalk, nullptr);
}

// Wait: a thrown group in the air until its landing hop.
void StateWait::init(EnemyBase* enemy, void*) {
  enemy->startMotion(4, nullptr);
  enemy->setBattleSoundLinked();
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  enemy->setCollisionActive(false);
  obj(enemy)->mBouncePending = 1;
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* t = obj(enemy);
  // Nothing in this state clears mBouncePending; init sets it, and exec waits for the landing to
  // reset it.
  if (t->mBouncePending == 0) {
    enemy->setAlive(true);
    enemy->setCollisionActive(true);
    transit(enemy, StateID::kWalk, nullptr);
  }
  t->steerInAir();
}

// Hide: burrowing at the end of its life; gone without a trace.
void StateHide::init(EnemyBase* enemy, void*) {
  enemy->startMotion(1, nullptr);
  stop(enemy);
  enemy->setZeroMass();
  enemy->setBattleSoundPaused();
  obj(enemy)->createHideEffect();
}

void StateHide::exec(EnemyBase* enemy) {
  if (key(enemy) == kEnd) enemy->kill(nullptr);
}

// Dead: pressed, shaken or bombed; a carcass and the honey step.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->startMotion(0, nullptr);
  stop(enemy);
  enemy->mFlagsA |= EnemyFlagA::kCarcass;
  enemy->deathProcedure();
  enemy->startScaledSe();
  efx::ArgEnemyType bomb(enemy->getCommonEffectPos(), 1, 1.0f);
  efx::TEnemyBomb().create(&bomb);
}

void StateDead::exec(EnemyBase* enemy) {
  if (key(enemy) != kEnd) return;
  // Honey, kill, sound and puff all wait for the end key, while deathProcedure() and the bomb
  // effect already ran in init.
  obj(enemy)->dropHoney();
  enemy->kill(nullptr);
  enemy->startDeathSe();
  efx::ArgEnemyType puff(enemy->getCommonEffectPos(), 1, 1.0f);
  efx::TEnemyDead().create(&puff);
}

}  // namespace Game::TamagoMushi
