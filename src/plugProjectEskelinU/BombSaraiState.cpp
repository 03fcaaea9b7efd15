// The BombSarai's thirteen states: hovering and wandering, producing a
// bomb, flying at prey with it and letting it go, shaking clinging tuffs
// off or falling under them, struggling on the floor, taking off, death.
#include "Game/BombSarai.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/MapMgr.h"
#include "Game/RumbleMgr.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::BombSarai {

namespace {

// Each state sets flags and motion in init, reads motion keys in exec, and undoes its holds in
// cleanup. Ordinary changes are made in two steps: a choice is stored in mNextState and the motion
// told to finish, then the transition follows at the end key. Clinging tuffs and stone requests
// cut in with an immediate transition, after which exec must return. The usual round runs from
// waiting or moving through supply and bombmove to release and back to wait, while a fall leads
// through damage to a takeoff or to death. Timers, the chosen state and the bomb live in the Obj,
// so they outlast a single state.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Turns degrees into radians, as 1/180 times pi.
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kStateTimeLimit = 5.0f;

Obj* sarai(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// Only the target velocity is zeroed; height control writes mVelocity.y on its own, so a stopped
// enemy still holds its height.
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
// Nothing changes state here. The choice is used at the end key, and a later call before then
// replaces it.
void choose(Obj* s, int next) {
  s->mNextState = next;
  s->finishMotion();
}
void holdFlags(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kFlying | EnemyFlagA::kStoneDeferred; }
// Leaves kFlying set, so this is not the full reverse of holdFlags.
void releaseHold(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }
bool stonePending(EnemyBase* enemy) { return (enemy->mFlagsA & EnemyFlagA::kStoneRequested) != 0; }
void rumble(int id, EnemyBase* enemy) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(id, &enemy->mPosition, 2);
}
void cameraShake(EnemyBase* enemy) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(0, enemy->mPosition, 2);
}
void flyToward(Obj* s, const Vector3f& p) {
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  s->walkToTarget(p, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
}
// The distance stays squared, so compare it with a squared limit.
float flatDistance2(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}
// Within the 3D release range and angle.
bool inReleaseReach(Obj* s, Creature* c) {
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  const Vector3f cp = c->getPosition();
  const Vector3f d = cp - s->mPosition;
  const float range = g.mAttackRange();
  if (!(d.x * d.x + d.y * d.y + d.z * d.z < range * range)) return false;
  const float heading = wrapAngle(atan2ByTable(cp.x - s->mPosition.x, cp.z - s->mPosition.z));
  // The angle parameter is in degrees and applies to each side of the facing direction: 30 accepts
  // prey up to 30 degrees left or right.
  return musl_fabsf(angleDifference(heading, s->mFaceDir)) <= g.mAttackAngle() * kDegree;
}
// Or beneath it: within the horizontal release range.
bool inFlatReach(Obj* s, Creature* c) {
  // Height and facing play no part, so prey straight below or behind counts too.
  const float range = s->parms()->mGeneral.mAttackHitRange();
  return flatDistance2(c->getPosition(), s->mPosition) < range * range;
}
bool releaseTest(Obj* s, Creature* c) { return inReleaseReach(s, c) || inFlatReach(s, c); }
// The forced change clinging tuffs make; true when the state changed.
bool stickCheck(State* state, Obj* s, float h) {
  // A low enemy gets time to climb before the tuffs decide its fate. With a limit of 50, a height
  // of exactly 50 does not pass; after five seconds on the state timer height no longer matters,
  // so tuffs holding it down cannot put the decision off forever.
  if (!(h > s->proper().mDecideHeight() || s->mStateTimer > kStateTimeLimit)) return false;
  const int g = s->getStickStateID();
  if (g < 0) return false;
  state->transit(s, g, nullptr);
  return true;
}
// For use at the end of a motion: it always changes state, with no test of height or time.
void transitStuckOr(State* state, Obj* s, int otherwise) {
  const int g = s->getStickStateID();
  state->transit(s, g >= 0 ? g : otherwise, nullptr);
}

}  // namespace

// A new state needs its StateID below kCount and a line here, or transitions to it have no state
// to enter.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateDamage());
  registerState(new StateWait());
  registerState(new StateBombWait());
  registerState(new StateMove());
  registerState(new StateBombMove());
  registerState(new StateSupply());
  registerState(new StateRelease());
  registerState(new StateFall());
  registerState(new StateTakeOff1());
  registerState(new StateTakeOff2());
  registerState(new StateFlick());
  registerState(new StateBombFlick());
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->deathProcedure();
  stop(s);
  s->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  s->startMotion(Motion::kDead, nullptr);
  if (s->mSoundObj != nullptr) s->mSoundObj->startSound(Se::kDead);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const int key = keyEvent(s);
  // Keys 2 to 6 burst balloons 0 to 4, one per key.
  if (key >= 2 && key <= 6) {
    s->createDeadEffect(key - 2);
  } else if (key == 7) {
    cameraShake(s);
    rumble(11, s);
    s->createDownEffect(0.9f);
  } else if (key == kEnd) {
    // The enemy is removed only here, so the death motion has to play through to its end key.
    s->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// ---- damage ----

void StateDamage::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stop(s);
  s->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kStoneDeferred);
  s->setBattleSoundLinked();
  s->startMotion(Motion::kDamage, nullptr);
  rumble(8, s);
}

void StateDamage::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // The struggle ends on death, when the last tuff is off, or when the time is up. This only asks
  // the motion to finish; the next state is picked at the end key.
  if (s->mLife <= 0.0f || s->mStuckCount <= 0 || s->mStateTimer > s->proper().mStruggleTime()) s->finishMotion();
  s->mStateTimer += frameTime();
  const int key = keyEvent(s);
  if (key == kEnd) {
    // Death is tested first, so the division below sees only an enemy that still has life.
    if (s->mLife <= 0.0f) {
      transit(s, StateID::kDead, nullptr);
    } else {
      transit(s, s->mLife / s->parms()->mGeneral.mLife() > 0.5f ? StateID::kTakeOff1 : StateID::kTakeOff2, nullptr);
    }
  } else if (key == 3) {
    releaseHold(s);
    s->createDownEffect(0.8f);
    rumble(8, s);
  } else if (key == 2) {
    // Key 2 opens the span in which turning to stone is deferred and key 3 closes it; cleanup
    // closes it as well if the motion is cut short.
    s->mFlagsA |= EnemyFlagA::kStoneDeferred;
  }
}

void StateDamage::cleanup(EnemyBase* enemy) {
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mFlagsA |= EnemyFlagA::kFlying;
  s->mNextState = -1;
  s->mStateTimer = 0.0f;
  stop(s);
  s->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float h = s->setHeightVelocity(false);
  // Once a choice has been made, searching and timing stop, so the stored state stands until the
  // motion ends.
  if (!s->isFinishMotion()) {
    if (s->searchTarget() != nullptr) {
      choose(s, StateID::kSupply);
    } else {
      s->mStateTimer += frameTime();
      if (s->mStateTimer > 3.0f) choose(s, StateID::kMove);
    }
  }
  // Comes before the end key so that a forced change wins over the stored one, and returns so that
  // two transitions never happen in one frame.
  if (stickCheck(this, s, h)) return;
  if (keyEvent(s) == kEnd) transitAtMotionEnd(s, s->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// ---- bombwait ----

void StateBombWait::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  holdFlags(s);
  s->mNextState = -1;
  s->mStateTimer = 0.0f;
  stop(s);
  s->setBattleSoundLinked();
  s->startMotion(Motion::kBombWait, nullptr);
}

void StateBombWait::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float h = s->setHeightVelocity(false);
  Creature* c = s->searchTarget();
  // Tested in order of urgency: a bomb held too long is let go even with no prey in sight. These
  // tests go on after the motion is told to finish, so the latest match decides the next state.
  if (s->mBombHoldTimer > kBombHoldLimit) {
    choose(s, StateID::kRelease);
  } else if (c != nullptr) {
    choose(s, releaseTest(s, c) ? StateID::kRelease : StateID::kBombMove);
  } else if (s->mStateTimer > 3.0f) {
    choose(s, StateID::kBombMove);
  }
  // A stone request is answered with a fall, whose motion throws the bomb away before the deferral
  // is lifted.
  if (stonePending(s)) {
    transit(s, StateID::kFall, nullptr);
    return;
  }
  if (stickCheck(this, s, h)) return;
  s->mStateTimer += frameTime();
  // This timer is not reset in init, so it adds up across the bomb-carrying states that advance
  // it; StateSupply's cleanup sets it back to zero.
  s->mBombHoldTimer += frameTime();
  if (keyEvent(s) == kEnd) transitAtMotionEnd(s, s->mNextState);
}

void StateBombWait::cleanup(EnemyBase* enemy) {
  // Runs however the state is left, including forced exits, so the deferral from init cannot leak
  // into the next state.
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

// ---- move ----

void StateMove::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mFlagsA |= EnemyFlagA::kFlying;
  s->mNextState = -1;
  s->mStateTimer = 0.0f;
  s->setRandTarget();
  stop(s);
  s->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float h = s->setHeightVelocity(false);
  // After a choice it stops steering and waits for the end key, while height control above keeps
  // running.
  if (s->isFinishMotion()) {
    stop(s);
  } else if (s->searchTarget() != nullptr) {
    choose(s, StateID::kSupply);
  } else {
    s->mStateTimer += frameTime();
    // Arrival means within 25 units on the ground plane, as 25 * 25 = 625. The five-second limit
    // covers a point it cannot reach.
    if (s->mStateTimer > kStateTimeLimit || flatDistance2(s->mPosition, s->mMoveTarget) < 625.0f) {
      choose(s, StateID::kWait);
    }
    flyToward(s, s->mMoveTarget);
  }
  if (stickCheck(this, s, h)) return;
  if (keyEvent(s) == kEnd) transitAtMotionEnd(s, s->mNextState);
}

void StateMove::cleanup(EnemyBase*) {}

// ---- bombmove ----

void StateBombMove::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  holdFlags(s);
  s->mNextState = -1;
  s->mStateTimer = 0.0f;
  s->setRandTarget();
  s->setBattleSoundLinked();
  stop(s);
  s->startMotion(Motion::kBombMove, nullptr);
}

void StateBombMove::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float h = s->setHeightVelocity(false);
  Creature* c = s->searchTarget();
  // A branch that leaves p at zero must also finish the motion, as the release choices do;
  // otherwise flyToward would head for the world origin.
  Vector3f p(0.0f, 0.0f, 0.0f);
  if (s->mBombHoldTimer > kBombHoldLimit) {
    choose(s, StateID::kRelease);
  } else if (c != nullptr) {
    if (inReleaseReach(s, c)) {
      choose(s, StateID::kRelease);
    } else {
      // Prey outside the 3D reach is still chased, and is then tested for being underneath.
      p = c->getPosition();
      if (inFlatReach(s, c)) choose(s, StateID::kRelease);
    }
  } else {
    p = s->mMoveTarget;
    if (s->mStateTimer > kStateTimeLimit || flatDistance2(s->mPosition, s->mMoveTarget) < 625.0f) {
      choose(s, StateID::kBombMove);
    }
  }
  if (s->isFinishMotion()) {
    stop(s);
  } else {
    flyToward(s, p);
  }
  if (stonePending(s)) {
    transit(s, StateID::kFall, nullptr);
    return;
  }
  if (stickCheck(this, s, h)) return;
  s->mStateTimer += frameTime();
  s->mBombHoldTimer += frameTime();
  if (keyEvent(s) == kEnd) transitAtMotionEnd(s, s->mNextState);
}

void StateBombMove::cleanup(EnemyBase* enemy) {
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

// ---- supply ----

void StateSupply::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  holdFlags(s);
  s->mNextState = -1;
  // The bomb is made as the motion starts, so it rides on the bite joint throughout.
  s->createBomb();
  s->setBattleSoundLinked();
  stop(s);
  s->startMotion(Motion::kSupply, nullptr);
  s->startSupplyEffect();
}

void StateSupply::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // The returned height is ignored and stickCheck is not called: tuffs that cling during
  // production have their effect only at the end key.
  s->setHeightVelocity(false);
  if (keyEvent(s) == kEnd) transitStuckOr(this, s, StateID::kBombMove);
}

void StateSupply::cleanup(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  releaseHold(s);
  // Zeroed on the way out, so the hold limit counts from the end of production and not from the
  // bomb's birth.
  s->mBombHoldTimer = 0.0f;
  s->setBattleSoundPaused();
}

// ---- release ----

void StateRelease::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  holdFlags(s);
  s->mNextState = -1;
  stop(s);
  s->setBattleSoundLinked();
  s->startMotion(Motion::kRelease, nullptr);
}

void StateRelease::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  s->setHeightVelocity(false);
  const int key = keyEvent(s);
  if (key == kEnd) {
    // The bomb is normally gone by now, so clinging tuffs lead to kFlick or kFall and not to
    // kBombFlick.
    transitStuckOr(this, s, StateID::kWait);
  } else if (key == 2) {
    // Tosses the bomb 50 forward and 100 up; facing 0 gives (0, 100, 50).
    s->releaseBomb(Vector3f(50.0f * sinByTable(s->mFaceDir), 100.0f, 50.0f * cosByTable(s->mFaceDir)));
    // With the bomb gone, the deferral has no more use and ends before the motion does.
    releaseHold(s);
  }
}

void StateRelease::cleanup(EnemyBase* enemy) {
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

// ---- fall ----

void StateFall::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stop(s);
  s->mFlagsA &= ~EnemyFlagA::kFlying;
  // Stone stays deferred until key 2 has thrown the bomb.
  s->mFlagsA |= EnemyFlagA::kStoneDeferred;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kFall, nullptr);
  cameraShake(s);
  rumble(11, s);
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // Finishes within 35 of the floor, or after one second if the floor is not reached.
  // setHeightVelocity is not called in this state, so nothing here holds the body up.
  if (s->mPosition.y - s->floorHeight() < 35.0f || s->mStateTimer > 1.0f) s->finishMotion();
  s->mStateTimer += frameTime();
  const int key = keyEvent(s);
  if (key == 2) {
    // A stronger throw than in StateRelease, 100 forward and 300 up. Without a bomb the call has
    // no effect.
    s->releaseBomb(Vector3f(100.0f * sinByTable(s->mFaceDir), 300.0f, 100.0f * cosByTable(s->mFaceDir)));
    releaseHold(s);
  } else if (key >= 3 && key <= 7) {
    // The balloon keys start one later than in StateDead, so 3 to 7 map to 0 to 4.
    s->createDeadEffect(key - 3);
  } else if (key == 8) {
    rumble(11, s);
    s->createDownEffect(0.9f);
  } else if (key == kEnd) {
    // Life is read only at the end, so damage taken during the fall still decides between
    // struggling and dying.
    transit(s, s->mLife > 0.0f ? StateID::kDamage : StateID::kDead, nullptr);
  }
}

void StateFall::cleanup(EnemyBase* enemy) {
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

// ---- takeoff1 and takeoff2 ----

namespace {

void takeOffInit(Obj* s, int motion) {
  s->mInstantDamage = 0.0f;
  s->mFlagsA &= ~EnemyFlagA::kFlying;
  s->setBattleSoundLinked();
  s->startMotion(motion, nullptr);
}

// Shared by both takeoffs, which differ in the frame of lift-off and in the climb gain. With a
// flight height of 90, starting at floor level, the fast rise asks for 6 * 90 = 540 upward against
// 1.5 * 90 = 135 with nothing clinging.
void takeOffExec(State* state, Obj* s, float liftFrame, bool fastRise) {
  float h = 0.0f;
  // Until this frame has passed h stays 0, so the height test below cannot succeed on the ground.
  if (s->getMotionFrameInt() > liftFrame) {
    s->mFlagsA |= EnemyFlagA::kFlying;
    h = s->setHeightVelocity(fastRise);
  }
  // Lost life is acted on even before lift-off: getStickStateID then gives kFall, and the return
  // skips the rest. A living enemy gets this far only once high enough, and finishes the motion if
  // nothing clings.
  if (s->mLife <= 0.0f || h > s->proper().mDecideHeight()) {
    const int g = s->getStickStateID();
    if (g >= 0) {
      state->transit(s, g, nullptr);
      return;
    }
    s->finishMotion();
  }
  // The end key leads to kMove even if the deciding height was never reached.
  if (keyEvent(s) == kEnd) state->transit(s, StateID::kMove, nullptr);
}

}  // namespace

void StateTakeOff1::init(EnemyBase* enemy, void*) { takeOffInit(sarai(enemy), Motion::kTakeOff1); }

void StateTakeOff1::exec(EnemyBase* enemy) { takeOffExec(this, sarai(enemy), 45.0f, false); }

void StateTakeOff1::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateTakeOff2::init(EnemyBase* enemy, void*) { takeOffInit(sarai(enemy), Motion::kTakeOff2); }

void StateTakeOff2::exec(EnemyBase* enemy) { takeOffExec(this, sarai(enemy), 21.0f, true); }

void StateTakeOff2::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- flick and bombflick ----

namespace {

// Both flick states call this at key 2, so the tuffs are thrown at one set moment of the motion.
void shakeOff(Obj* s) {
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  EnemyFunc::flickStickTuff(s, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  s->mInstantDamage = 0.0f;
}

}  // namespace

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mFlagsA |= EnemyFlagA::kFlying;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kFlick, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  s->setHeightVelocity(false);
  const int key = keyEvent(s);
  if (key == kEnd) {
    // Tuffs still clinging after the shake cause a new roll, which may bring another flick or a
    // fall.
    transitStuckOr(this, s, StateID::kMove);
  } else if (key == 2) {
    shakeOff(s);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateBombFlick::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  holdFlags(s);
  s->setBattleSoundLinked();
  s->startMotion(Motion::kBombFlick, nullptr);
}

void StateBombFlick::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  s->setHeightVelocity(false);
  // The bomb is still held here, so a stone request goes through kFall, where key 2 throws it.
  if (stonePending(s)) {
    transit(s, StateID::kFall, nullptr);
    return;
  }
  const int key = keyEvent(s);
  if (key == kEnd) {
    // Returns to carrying the bomb. The hold timer does not advance during the flick, so shaking
    // uses up none of the carrying time.
    transitStuckOr(this, s, StateID::kBombMove);
  } else if (key == 2) {
    shakeOff(s);
  }
}

void StateBombFlick::cleanup(EnemyBase* enemy) {
  releaseHold(enemy);
  enemy->setBattleSoundPaused();
}

}  // namespace Game::BombSarai
