// The Houdai's seven states: lying hidden, rising, waiting, shaking off,
// walking on the walker, the shot sequence with its bursts and pauses,
// and death.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Houdai.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "TSM/EnemyBase.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Houdai {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// The gun aims (and rests after its return) at least this long.
constexpr float kGunSettle = 2.0f;

Obj* houdai(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void clearTarget(EnemyBase* enemy) {
  enemy->mTargetCreature = nullptr;
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}
void vibrate(int id, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(id, at, 2);
}
void rumble(int id, const Vector3f& at) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(id, &at, 2);
}
bool somethingNear(EnemyBase* enemy) {
  const float range = enemy->parms()->mGeneral.mPrivateDistance();
  return EnemyFunc::isThereNavi(enemy, range) || EnemyFunc::isThereTuff(enemy, range);
}
// The landing's own shake-off: everything off, gently.
void landShake(Obj* h) { h->shakeOff(1.0f, 100.0f, 0.0f); }
void emerge(Obj* h) {
  h->setBattleSoundLinked();
  h->createEmergeEffects();
  if (shadowMgr != nullptr) shadowMgr->enableJointShadow(h);
  vibrate(0, h->mPosition);
  rumble(6, h->mPosition);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateLand());
  registerState(new StateWait());
  registerState(new StateFlick());
  registerState(new StateWalk());
  registerState(new StateShot());
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  // The legs are halted and the wanted velocity zeroed, so the death motion plays on the spot; the
  // items and the kill wait for its end in exec.
  h->mLegs.halt();
  h->deathProcedure();
  h->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  h->setBattleSoundPaused();
  h->startMotion(Motion::kDead, nullptr);
  h->createDeathBlast();
  h->createSteamSt();
  h->fadeSteamEffects();
  rumble(7, h->mPosition);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  // Everything below runs once, on the frame the motion ends; kill comes last because the debris,
  // the steam and the vibration still need the object and its position.
  if (keyEvent(h) != kEnd) return;
  h->throwupItem();
  h->fadeSteamSt();
  h->createDeathDebris();
  vibrate(21, h->mPosition);
  h->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// ---- stay ----

void StateStay::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mFlagsA &= ~EnemyFlagA::kFullAnim;
  h->mFlagsA |= EnemyFlagA::kNoStone;
  clearTarget(h);
  // The rise motion is started and stopped at once, so the creature lies in its opening pose;
  // StateLand::init starts the same motion afresh and lets it run.
  h->startMotion(Motion::kLand, nullptr);
  h->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  // Being hit wakes it at any distance, while a navi or a tuff wakes it just inside
  // mPrivateDistance.
  if ((h->mFlagsA & EnemyFlagA::kDamaged) != 0 || somethingNear(h)) transit(h, StateID::kLand, nullptr);
}

void StateStay::cleanup(EnemyBase*) {}

// ---- land ----

void StateLand::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mFlagsA |= EnemyFlagA::kFullAnim | EnemyFlagA::kNoStone;
  clearTarget(h);
  h->startMotion(Motion::kLand, nullptr);
  emerge(h);
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  if (h->isMotionStopped() && somethingNear(h)) {
    h->resumeMotion();
    emerge(h);
  }
  // Keys 2, 4, 5, 6 and the end each shake off, so one shake does not have to cover the whole
  // rise.
  switch (keyEvent(h)) {
    case 2:
      landShake(h);
      h->createSteamSt();
      break;
    case 3:
      h->fadeSteamSt();
      break;
    case 4:
      landShake(h);
      h->createOnHahen2(0);
      break;
    case 5:
      landShake(h);
      h->mGroundCallBack.onFootDown(0, h->mWaterBox);
      h->createOnHahen2(2);
      h->createOnHahen2(1);
      break;
    case 6:
      landShake(h);
      h->createOnHahen1();
      h->createOnHahen2(3);
      break;
    case kEnd:
      landShake(h);
      // Life is looked at just here: a creature beaten during the rise still finishes the motion
      // before it dies.
      if (h->mLife <= 0.0f) {
        transit(h, StateID::kDead, nullptr);
      } else {
        transit(h, h->isShakeOffTime(false) ? StateID::kFlick : StateID::kWait, nullptr);
      }
      break;
    default:
      break;
  }
}

void StateLand::cleanup(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->mFlagsA &= ~EnemyFlagA::kNoStone;
  h->mLegs.startWalking();
  h->createSteamEffects(true);
  h->activateBossSound();
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mStateTimer = 0.0f;
  // Gives a wait between 1.5 and 3 seconds for draws below 32768; a draw of 16384 gives 1.5 + 0.75
  // = 2.25.
  h->mStateTimeLimit = 1.5f + static_cast<float>(qstl::rng::rand()) * 1.5f / 32768.0f;
  clearTarget(h);
  h->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->mStateTimer += frameTime();
  int next = -1;
  // The order is the priority: death, then shaking off, then the shot, then walking when the time
  // is up. It is worked out every frame until the motion ends, so a choice of kWalk becomes kDead
  // if life runs out meanwhile.
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else if (h->isCalmTimeOver()) {
    next = StateID::kShot;
  } else if (h->mStateTimer > h->mStateTimeLimit) {
    next = StateID::kWalk;
  }
  if (next >= 0) {
    h->mNextState = next;
    h->finishMotion();
  }
  if (keyEvent(h) == kEnd) transitAtMotionEnd(h, h->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// ---- flick ----

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mStateTimer = 0.0f;
  clearTarget(h);
  h->startMotion(Motion::kFlick, nullptr);
  h->mLegs.fixOrientation();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  switch (keyEvent(h)) {
    case 2:
      h->createSteamSt();
      break;
    case 3:
      h->shakeOff();
      h->mInstantDamage = 0.0f;
      h->requestFlickBgm();
      break;
    case 4:
      h->fadeSteamSt();
      break;
    case kEnd:
      transit(h, h->mLife > 0.0f ? StateID::kShot : StateID::kDead, nullptr);
      break;
    default:
      break;
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { houdai(enemy)->mLegs.releaseOrientation(); }

// ---- walk ----

void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mStateTimer = 0.0f;
  // Gives 3.5 to 7 seconds of walking for draws below 32768; a draw of 16384 gives 3.5 + 1.75 =
  // 5.25.
  h->mStateTimeLimit = 3.5f + static_cast<float>(qstl::rng::rand()) * 3.5f / 32768.0f;
  clearTarget(h);
  h->mLegs.startStepping();
  h->chooseWalkTarget();
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->chooseWalkTarget();
  h->mStateTimer += frameTime();
  // Neither choice leaves at once: stepping is stopped first and the transit waits for
  // isCycleFinished(), so the legs end their cycle. Shaking off is tested first and wins when both
  // apply.
  if (h->isShakeOffTime(false)) {
    h->mNextState = StateID::kFlick;
    h->mLegs.stopStepping();
  } else if (h->mStateTimer > h->mStateTimeLimit) {
    h->mNextState = StateID::kWait;
    h->mLegs.stopStepping();
  }
  if (h->mLife <= 0.0f) {
    transit(h, StateID::kDead, nullptr);
  } else if (h->mLegs.isCycleFinished()) {
    transitAtMotionEnd(h, h->mNextState);
  }
}

void StateWalk::cleanup(EnemyBase*) {}

// ---- shot ----

void StateShot::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mStateTimer = 0.0f;
  h->chooseAimMode();
  h->mFiring = false;
  h->mFireTimer = 0.0f;
  clearTarget(h);
  h->startMotion(Motion::kShot, nullptr);
  h->mLegs.fixOrientation();
  h->createOpenEffect();
  h->mFireBgmOn = false;
  h->requestShotBgm();
}

void StateShot::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const Parms::ProperParms& p = h->proper();
  // 1: the stops of the sequence: the aim, a pause, the rest after the
  // return.
  if (h->isMotionStopped()) {
    // Stays true for each stop except the rest with the gun back in place, and so decides whether
    // the turning sound plays.
    bool turning = true;
    if (!h->mFiring) {
      if (h->isGunReturning() && h->isGunAimed()) {
        turning = false;
        // Ends the stop made by key 5 and lets the motion run on to its end.
        if (h->mStateTimer > kGunSettle) {
          h->mFiring = false;
          h->mStateTimer = 0.0f;
          h->resumeMotion();
        }
      } else if (!h->isGunReturning() && h->isGunAimed() && h->mStateTimer > kGunSettle) {
        // The gun is on target and enough time has passed since key 2. Zeroing mStateTimer here
        // changes its meaning: from now on it measures the firing time that step 2 compares with
        // mSearchAngle.
        h->mFiring = true;
        h->mFireTimer = 0.0f;
        h->mStateTimer = 0.0f;
        h->resumeMotion();
        h->startFireBgm();
      }
    } else if (h->isFinishMotion() || h->mFireTimer > p.mPauseMax()) {
      // A stop while firing is the pause made by key 4. It ends when mFireTimer passes mPauseMax,
      // or at once when the motion has been asked to finish.
      h->setBurstTimer();
      h->resumeMotion();
    }
    if (turning && h->mSoundObj != nullptr) h->mSoundObj->startSound(Se::kGunTurn);
  }
  // 2: the aim, and the end of the firing after fp15 seconds.
  if (h->isGunActive()) {
    h->updateShotTarget();
    // When the time is up the motion is asked to finish, which also bars keys 3 and 4 from firing
    // or pausing again.
    if (h->mStateTimer > h->parms()->mGeneral.mSearchAngle()) {
      h->mStateTimer = 0.0f;
      h->finishMotion();
    }
  }
  h->mFireTimer += frameTime();
  h->mStateTimer += frameTime();
  if (h->mLife <= 0.0f) {
    // A held motion would never reach kEnd, and the transit to kDead happens there. As this runs
    // each frame, it also frees the stops that keys 2 and 5 make on the way out.
    if (h->isMotionStopped()) h->resumeMotion();
    h->stopFireBgm();
    h->finishMotion();
  }
  switch (keyEvent(h)) {
    case 2:
      h->mStateTimer = 0.0f;
      h->stopMotion();
      h->startGun();
      break;
    case 3:
      if (!h->isFinishMotion()) {
        h->shakeOff();
        h->mInstantDamage = 0.0f;
        h->fireShot();
      }
      break;
    case 4:
      // A pause begins only if the firing time left is longer than the longest pause. With a limit
      // of 10 and an mPauseMax of 2, for example, it may pause at 7.5 but not at 8.5.
      if (!h->isFinishMotion() && h->parms()->mGeneral.mSearchAngle() - h->mStateTimer > p.mPauseMax() &&
          h->mFireTimer > p.mBurstMax()) {
        h->setPauseTimer();
        h->stopMotion();
      }
      break;
    case 5:
      // Back to the branch of step 1 for a gun that is not firing, which holds the motion until
      // the gun has returned and rested.
      h->mFiring = false;
      h->mStateTimer = 0.0f;
      h->stopMotion();
      h->stopGun();
      h->stopFireBgm();
      break;
    case kEnd:
      transit(h, h->mLife > 0.0f ? StateID::kWalk : StateID::kDead, nullptr);
      break;
    default:
      break;
  }
}

void StateShot::cleanup(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->mLegs.releaseOrientation();
  h->stopFireBgm();
}

}  // namespace Game::Houdai
