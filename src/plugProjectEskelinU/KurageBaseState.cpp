// The floating bags' shared states: hovering and wandering, the chase, the
// fall under clinging tuffs, the landing, the take-off, the shake-offs in
// the air and on the floor, and death.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/KurageBase.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::KurageBase {

namespace {

// Runs the behaviour that the floating bags share, from hovering to death. Wait, move and chase
// steer the height, look for a target, note the next state and ask the motion to finish; the
// change itself comes when the motion ends. Clinging tuffs or lost life cut those three short
// through getStickStateID, while the other states play their motion out. kFlying is shared by all
// of them: it tells whether the bag is held up by the height control, and fall, land and take-off
// switch it. State numbers come from mKind, so one set of states serves different kinds.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

// An unchecked cast: these states may be registered only on the machine of a bag.
Obj* bag(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }

// What wait and move decide from a target: attack when it is attackable,
// else chase; the motion finishes either way.
void decideOnTarget(Obj* k, Creature* target, float height) {
  // Runs again on each frame that has a target until the motion ends, so the latest choice is the
  // one carried out.
  k->mNextState = k->isAttackable(height, target) ? k->mKind.ids.attack : k->mKind.ids.chase;
  k->finishMotion();
}

}  // namespace

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  // Nothing is chosen on entry; exec fills this in before it asks the motion to finish.
  k->mNextState = -1;
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->stop();
  k->mStateTimer = 0.0f;
  // Just past half a turn, where the sine is slightly negative and falling, so the wave begins by
  // sinking.
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  k->onFloating();
  // The returned height above the floor sets how far down the search below reaches.
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  if (Creature* t = k->searchTarget(h)) {
    decideOnTarget(k, t, h);
  } else if (k->mStateTimer > 3.0f) {
    k->mNextState = k->mKind.ids.move;
    k->finishMotion();
  }
  // Overrides whatever was chosen above and does not wait for the motion's end. The return
  // matters: the state has been left, so the rest must not act for it.
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// ---- move ----

void StateMove::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  // One point per visit to this state; exec walks towards it and never draws another.
  k->setRandTarget();
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->stop();
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  k->onFloating();
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  if (Creature* t = k->searchTarget(h)) {
    decideOnTarget(k, t, h);
  } else {
    const float dx = k->mMoveTarget.x - k->mPosition.x;
    const float dz = k->mMoveTarget.z - k->mPosition.z;
    // 625 is 25 squared, so the bag has arrived within 25 units horizontally. The ten-second limit
    // ends the walk when the point can't be reached.
    if (k->mStateTimer > 10.0f || dx * dx + dz * dz < 625.0f) {
      k->mNextState = k->mKind.ids.wait;
      k->finishMotion();
    } else {
      const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
      k->walkToTarget(k->mMoveTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    }
  }
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  // Once a next state is chosen, this cancels the walking speed left from earlier frames, so the
  // bag doesn't slide while the motion plays out.
  if (k->isFinishMotion()) k->stop();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateMove::cleanup(EnemyBase*) {}

// ---- chase ----

void StateChase::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->mNextState = -1;
  k->setBattleSoundLinked();
  k->stop();
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateChase::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  Creature* t = k->searchTarget(h);
  // The target is searched anew each frame, so the chase may change tuffs, and it ends when none
  // is found or the bag has left its territory.
  if (t == nullptr) {
    k->mNextState = k->mKind.ids.move;
    k->finishMotion();
  } else if (k->isAttackable(h, t)) {
    k->mNextState = k->mKind.ids.attack;
    k->finishMotion();
  } else {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    k->walkToTarget(t, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  if (k->isFinishMotion()) k->stop();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

// Pairs with setBattleSoundLinked in init; a state that links the battle sound has to pause it on
// leaving.
void StateChase::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- fall ----

void StateFall::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFall, nullptr);
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  // The fall has two parts. While the flag is set the curve guides the bag down; once it is
  // cleared this block is skipped and the bag drops freely.
  if (k->isFlying()) {
    const float t = k->mStateTimer;
    k->setHeightVelocity(k->getFallHeightOffset(t), k->mKind.climbRise);
    // Frame 65 at 30 frames per second is passed after about 2.17 seconds. The downward push is
    // given once, because the flag that lets the code in here is cleared with it.
    if (30.0f * t > 65.0f) {
      Vector3f v = k->getVelocity();
      v.y -= 100.0f;
      k->setVelocity(v);
      k->mFlagsA &= ~EnemyFlagA::kFlying;
      k->finishMotion();
    }
  }
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transit(k, k->aliveOr(k->mKind.ids.land), nullptr);
}

void StateFall::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- land ----

void StateLand::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  // Keeps the height control from counting the bag as airborne, whichever state led here.
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kLand, nullptr);
  // Smoke, camera shake and rumble belong to the impact, so they come on entry and not at a key
  // event.
  k->createLandEffect();
  if (cameraMgr != nullptr) cameraMgr->startVibration(k->mKind.landVibration, k->mPosition, 2);
  k->rumble(9);
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  if (keyEvent(k) == kEnd) transit(k, k->aliveOr(k->mKind.ids.ground), nullptr);
}

void StateLand::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- takeoff ----

void StateTakeOff::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  // The bag counts as grounded until key event 2, even when it comes here from stone in mid-air.
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kTakeOff, nullptr);
}

void StateTakeOff::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  // Skipped until the flag is set, so the bag gets no lift during the first part of the motion.
  // The flag is set further down, so lift begins on the following frame.
  if (k->isFlying()) k->setHeightVelocity(k->getTakeOffHeightOffset(), k->mKind.climbRise);
  const int key = keyEvent(k);
  if (key == kEnd) {
    transit(k, k->aliveOr(k->mKind.ids.wait), nullptr);
  } else if (key == 2) {
    k->mFlagsA |= EnemyFlagA::kFlying;
  }
}

void StateTakeOff::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- flyflick ----

void StateFlyFlick::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->mNextState = -1;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFlyFlick, nullptr);
  k->createFlickEffect();
}

void StateFlyFlick::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  // The height is kept because the choice at the motion's end needs it to look for tuffs in reach.
  const float h = k->setHeightVelocity(k->getFlyFlickHeightOffset(), k->mKind.airRise);
  const int key = keyEvent(k);
  if (key == kEnd) {
    // Tuffs that still cling may force a fall or another shake-off here; otherwise the bag attacks
    // or waits.
    transit(k, k->getAirMotionEndState(h), nullptr);
  } else if (key == 2) {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    // Thrown off at the key event and not on entry, so that it matches the movement.
    EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    k->mInstantDamage = 0.0f;
    k->rumble(k->mKind.flickRumble);
  }
}

void StateFlyFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- groundflick ----

void StateGroundFlick::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kGroundFlick, nullptr);
  k->createFlickEffect();
}

void StateGroundFlick::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  k->onGroundFlickFrame();
  const int key = keyEvent(k);
  if (key == kEnd) {
    transit(k, k->aliveOr(k->mKind.ids.takeOff), nullptr);
  } else if (key == 3) {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    // Three separate calls: those standing near are chosen by range, the clinging tuffs by the
    // shake-off rate.
    EnemyFunc::flickNearbyNavi(k, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    EnemyFunc::flickNearbyTuff(k, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    k->mInstantDamage = 0.0f;
  } else if (key == 2) {
    k->rumble(k->mKind.flickRumble);
  }
}

void StateGroundFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  // Dropping kCulling also silences the sounds that doUpdate requests under that flag.
  k->mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCulling);
  k->stop();
  // Has to come before the flag is set on the next line, or a bag that dies on the floor would
  // play the air motion.
  k->startMotion(k->isFlying() ? Motion::kDeadAir : Motion::kDeadGround, nullptr);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->createDeathEffect();
  k->startDeadEffect();
  k->startScaledSe();
  if (k->mSoundObj != nullptr) k->mSoundObj->bossDeath();
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  // Passes the motion frame on, so a kind of bag can tie its own fading to it.
  k->onDeadFrame(k->getMotionFrameInt());
  const int key = keyEvent(k);
  // Key event 2 throws off the clinging tuffs, 3 bursts the body, and the object is killed at the
  // motion's end.
  if (key == kEnd) {
    k->kill(nullptr);
  } else if (key == 3) {
    k->deathProcedure();
    k->finishDeadEffect();
    k->createBombEffect();
    k->onDeadBurst();
  } else if (key == 2) {
    // Fixed values replace the tunable ones: full rate and no damage, so a dying bag lets its
    // tuffs go without hurting them.
    EnemyFunc::flickStickTuff(k, 1.0f, 100.0f, 0.0f, -1000.0f);
  }
}

void StateDead::cleanup(EnemyBase*) {}

}  // namespace Game::KurageBase
