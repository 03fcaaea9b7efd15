// The ShijimiChou's six states: hovering, flying about, falling, dying,
// leaving and resting on a partner enemy.
#include "Game/ShijimiChou.h"

#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyGeneral.h"
#include "qstl/os/rng.h"

namespace Game::ShijimiChou {

namespace {

// Decides when a butterfly changes behaviour, while the movement itself is done by the step
// methods of Obj. A follower goes from waiting to flying, or to resting if the swarm has a
// partner; a leader waits for a tuff or for its partner to wake. Flying ends in leaving once the
// flight limit is passed. Falling is entered from Obj::doSimulation() when a tuff sticks on, and
// leads to death. Resting followers are sent flying by checkLeaderMoved() when their leader stops
// waiting.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
bool pictureBook() { return gameSystem != nullptr && gameSystem->isMode(kModePictureBook); }
int key(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mVelocity = enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
// The partner is awake: it exists and is neither a resting stone nor
// static.
bool partnerAwake(EnemyBase* partner) {
  return partner != nullptr && !partner->isEvent(EnemyFlagA::kRestingStone) && !partner->isEvent(EnemyFlagA::kStatic);
}

}  // namespace

// Each Obj makes its own FSM and so its own state objects, which is why states can keep counters
// for one butterfly in their members.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateFly());
  registerState(new StateFall());
  registerState(new StateDead());
  registerState(new StateLeave());
  registerState(new StateRest());
}

// Wait: hovering until the swarm sets off.
void StateWait::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  stop(enemy);
  enemy->startMotion(2, nullptr);
  // A random frame keeps the members of a swarm from moving their wings in unison.
  enemy->setMotionFrame(rnd() * enemy->getMotionLastFrame());
  mCounter = 0;
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  ++mCounter;
  // Everyone hovers for the first ten steps, whatever the group mode.
  if (mCounter <= 10) {
    if (s->isLeader()) s->setupLeader();
    s->flyStep();
    return;
  }
  if (s->mGroupMode == GroupMode::kPartner) {
    if (s->isFollower()) {
      transit(enemy, StateID::kRest, nullptr);
    } else if (partnerAwake(s->mPartner)) {
      // When the leader takes off for its awake partner, the followers resting on that partner
      // notice it and go too.
      transit(enemy, StateID::kFly, nullptr);
    } else {
      s->flyStep();
    }
    return;
  }
  if (s->isFollower()) {
    // These followers fly without waiting for a tuff, but their flight time does not run until the
    // leader has left its wait state.
    transit(enemy, StateID::kFly, nullptr);
  } else if (EnemyFunc::getNearestTuff(enemy, 180.0f, 150.0f) != nullptr) {
    transit(enemy, StateID::kFly, nullptr);
  } else {
    s->flyStep();
  }
}

// Fly: about the home for the swarm's flight period.
void StateFly::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  s->setRandomTarget();
  s->mFlightTimer = 0;
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  mCounter = 0;
}

void StateFly::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  if (s->isFlightTimerRunning()) ++s->mFlightTimer;
  // The counter stops at 10, so the effect from birth is faded from the eleventh step on.
  if (mCounter == 10) {
    s->mDownEffect->fade();
  } else {
    ++mCounter;
  }
  if (static_cast<float>(s->mFlightTimer) > s->flightLimit()) {
    transit(enemy, StateID::kLeave, nullptr);
  } else {
    s->flyStep();
  }
}

// Fall: a tuff stuck to it; swaying down under gravity.
void StateFall::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kFlying;
  enemy->mTargetVelocity.y = -20.0f;
  // fallSway() places the butterfly relative to this point, so it must be stored before the first
  // step of the fall.
  s->mFallStart = enemy->mPosition;
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(22807);
  mCounter = 0;
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  s->fallSway();
  // A fall that never meets the ground still ends: the counter reaches 101 on the 102nd step.
  if (s->checkLanded() || mCounter >= 101) transit(enemy, StateID::kDead, nullptr);
  ++mCounter;
}

// Dead: the death motion, then honey, a puff and removal.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->setAlive(false);
  enemy->mFlagsA &= ~EnemyFlagA::kFlying;
  enemy->mFlagsA |= EnemyFlagA::kCarcass;
  stop(enemy);
  enemy->deathProcedure();
  enemy->startMotion(1, nullptr);
  enemy->startScaledSe();
  enemy->createDownEffect(enemy->mPosition, 0.35f);
}

void StateDead::exec(EnemyBase* enemy) {
  // Honey, puff and removal wait for the end of the death motion.
  if (key(enemy) != kEnd) return;
  obj(enemy)->dropHoney();
  enemy->startDeathSe();
  efx::ArgEnemyType puff(enemy->getCommonEffectPos(), 12, 1.0f);
  efx::TEnemyDead().create(&puff);
  enemy->kill(nullptr);
}

// Leave: rising away toward behind the nearest captain.
void StateLeave::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundPaused();
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  // Run once on entry; the leader gets its course from this call alone.
  obj(enemy)->setLeaveTarget();
}

void StateLeave::exec(EnemyBase* enemy) { obj(enemy)->leaveStep(); }

// Rest: a partner swarm's follower resting on the partner's body.
void StateRest::init(EnemyBase* enemy, void*) {
  mFirst = 1;
  mCounter = 0;
  // Gives 30 to 130 steps of free flight before the partner is made the target.
  mLimit = static_cast<int>(100.0f * rnd() + 30.0f);
  mLanded = mStopped = 0;
  mApproachCounter = 0;
  if (pictureBook()) enemy->mFlagsA &= ~EnemyFlagA::kCulling;
}

void StateRest::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  if (mLanded == 0) {
    if (!enemy->isEvent(EnemyFlagA::kRestingStone) && !enemy->isEvent(EnemyFlagA::kStatic)) s->restFlyStep();
    ++mCounter;
    if (mCounter > mLimit && s->mPartner != nullptr) s->mTargetPos = s->mPartner->getPosition();
    ++mApproachCounter;
    // No landing is tried in the first 20 steps. After that a butterfly that happens to be near
    // enough may land even before the limit.
    if (mApproachCounter >= 21 && s->approachPartner()) {
      mFirst = mLanded = 1;
      stop(enemy);
      enemy->setZeroMass();
    }
  } else {
    ++mCounter;
    mApproachCounter = 0;
    if (mStopped == 1) enemy->stopMotion();
    // The first step after landing draws a stay of 50 to 100 steps and lets the flying motion run
    // out.
    if (mFirst == 1) {
      mCounter = 0;
      mLimit = static_cast<int>(50.0f * rnd() + 50.0f);
      mFirst = mStopped = 0;
      enemy->finishMotion();
    } else if (enemy->isFinishMotion() && key(enemy) == kEnd) {
      // The motion is held at frame 0 from the next step on, so the wings are still while it
      // rests.
      mStopped = 1;
      enemy->setMotionFrame(0.0f);
    }
    // Must come before leavePartner(), which measures from the sphere refreshed here.
    s->followPartner();
    if (mCounter >= mLimit) {
      // The counter keeps growing during take-off, so the equality starts the motion just once.
      if (mCounter == mLimit) {
        enemy->startMotion(2, nullptr);
        mStopped = 0;
      }
      if (s->leavePartner()) {
        enemy->restoreMass();
        mFirst = 1;
        mLanded = 0;
        enemy->resumeMotion();
        // A target at its own position counts as reached, so the next restFlyStep() picks a random
        // one.
        s->mTargetPos = enemy->mPosition;
        mCounter = 0;
        // After a rest it roams 600 to 1000 steps before heading for the partner again, much
        // longer than the first time.
        mLimit = static_cast<int>(400.0f * rnd() + 600.0f);
        enemy->startMotion(2, nullptr);
      }
    }
  }
  s->checkLeaderMoved();
}

}  // namespace Game::ShijimiChou
