// The Sarai's eleven states: wandering and hovering, the swoop and its
// catch, carrying and dropping its catch, shaking off clinging tuffs or
// falling under them, struggling on the floor, taking off, and death.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/RumbleMgr.h"
#include "Game/Sarai.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Sarai {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* sarai(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// Clears the wanted velocity alone; the vertical speed that updateFlightHeight writes into
// mVelocity is left as it is.
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
float flatDistance(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}
// Where a flight goes on when nothing else decides: carrying or not.
int flightState(Obj* s) { return s->getHeldNum() > 0 ? StateID::kCatchFly : StateID::kMove; }

// High enough, or long enough in the state: clinging tuffs decide now.
// True when it changed state.
bool shakeOffNow(State* state, Obj* s, float height) {
  // Gives it time to climb before the tuffs can bring it down: with a limit of 50, at height 30
  // and 2 seconds nothing is decided yet. After a true result the caller must return at once,
  // since its state has been left.
  if (!(height > s->proper().mDecideHeight() || s->mStateTimer > 3.0f)) return false;
  const int next = s->decideShakeOff();
  if (next < 0) return false;
  state->transit(s, next, nullptr);
  return true;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateFall());
  registerState(new StateDamage());
  registerState(new StateTakeOff());
  registerState(new StateFlick());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateAttack());
  registerState(new StateFail());
  registerState(new StateCatchFly());
  registerState(new StateFallMeck());
}

// Dead: lets go of its catch and is gone at the motion's end.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->deathProcedure();
  stopMoving(s);
  s->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  // The catch is let go at the start of the death motion, well before the kill at its end.
  s->flickHeldCreatures();
  s->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Fall: spins down to the floor.
void StateFall::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stopMoving(s);
  s->mFlagsA &= ~EnemyFlagA::kFlying;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kFall, nullptr);
  s->flickHeldCreatures();
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // The time limit ends the fall even if the floor is never reported as near.
  if (s->mPosition.y - s->floorHeight() < 10.0f || s->mStateTimer > 1.0f) s->finishMotion();
  if (!s->isFinishMotion()) {
    // A fixed step per call, not scaled by the frame time: about 23 calls make a full turn. It
    // stops once the motion has been asked to finish.
    s->mFaceDir = wrapAngle(s->mFaceDir - 0.275f);
    s->mRotation.y = s->mFaceDir;
  }
  s->mStateTimer += frameTime();
  const int key = keyEvent(s);
  if (key == 2) {
    s->createFallDownEffect();
    if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &s->mPosition, 2);
  } else if (key == kEnd) {
    // Life is judged at the landing's end, so damage taken during the fall can still turn it into
    // death.
    transit(s, s->mLife > 0.0f ? StateID::kDamage : StateID::kDead, nullptr);
  }
}

void StateFall::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Damage: struggles on the floor while tuffs cling, at most fp23.
void StateDamage::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stopMoving(s);
  s->mFlagsA &= ~EnemyFlagA::kFlying;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kDamage, nullptr);
  s->flickHeldCreatures();
}

void StateDamage::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // Death, time or the last tuff letting go each end the struggle. Held creatures were flicked in
  // init, and getClingNum leaves out any still in the mouths.
  if (s->mLife <= 0.0f || s->mStateTimer > s->proper().mStruggleTime() || s->getClingNum() == 0) s->finishMotion();
  s->mStateTimer += frameTime();
  if (keyEvent(s) == kEnd) transit(s, s->mLife > 0.0f ? StateID::kTakeOff : StateID::kDead, nullptr);
}

void StateDamage::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Takeoff: climbs until past fp03 above the floor.
void StateTakeOff::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kTakeOff, nullptr);
}

void StateTakeOff::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float height = s->updateFlightHeight();
  if (s->mLife <= 0.0f || height > s->proper().mDecideHeight()) s->finishMotion();
  if (keyEvent(s) != kEnd) return;
  const int next = s->decideShakeOff();
  // A dead one needs no case of its own: decideShakeOff answers kFall when life is gone, and the
  // fall leads on to Dead.
  transit(s, next >= 0 ? next : flightState(s), nullptr);
}

void StateTakeOff::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Flick: shakes the clinging tuffs off at key 2.
void StateFlick::init(EnemyBase* enemy, void*) {
  // kStoneDeferred stays on for the whole shake and is taken off in cleanup, so each way out of
  // the state clears it.
  enemy->mFlagsA |= EnemyFlagA::kFlying | EnemyFlagA::kStoneDeferred;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kFlick, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // Called every frame so that it holds its height while shaking; the vertical speed is not
  // renewed otherwise.
  s->updateFlightHeight();
  const int key = keyEvent(s);
  if (key == 2) {
    const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
    EnemyFunc::flickStickTuff(s, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    s->mInstantDamage = 0.0f;
  } else if (key == kEnd) {
    // Without life it must fall first, as Dead is entered from the floor states. Otherwise it goes
    // on carrying or wandering, by whether its mouths still hold something.
    transit(s, s->mLife <= 0.0f ? StateID::kFall : flightState(s), nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  enemy->setBattleSoundPaused();
}

// Wait: hovers until a tuff is seen or fp06 is up.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stopMoving(s);
  s->mTargetCreature = nullptr;
  s->mFlagsA |= EnemyFlagA::kFlying;
  // Half of the waits use the moving animation in place; the behaviour is the same for both.
  s->startMotion(rnd() < 0.5f ? Motion::kWait : Motion::kMove, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const float height = s->updateFlightHeight();
  // Searched afresh every frame and kept in a local. A sighting ends the motion early, but the
  // tuff must still be found in the frame of the end key; if it has slipped away, the state goes
  // to Move.
  Creature* target = s->searchTarget();
  if (target != nullptr || s->mStateTimer > s->proper().mWaitTime()) s->finishMotion();
  // Comes before the timer and the key, so clinging tuffs take precedence over an attack that is
  // ready to begin.
  if (shakeOffNow(this, s, height)) return;
  s->mStateTimer += frameTime();
  if (keyEvent(s) != kEnd) return;
  if (target != nullptr) {
    s->mTargetCreature = target;
    transit(s, StateID::kAttack, nullptr);
  } else {
    transit(s, StateID::kMove, nullptr);
  }
}

// Move: flies to a wander point beyond home.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  // Picked once for each entry, from where it is now; exec flies to this same point throughout.
  s->chooseWanderTarget();
  s->mTargetCreature = nullptr;
  s->mFlagsA |= EnemyFlagA::kFlying;
  s->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  const float height = s->updateFlightHeight();
  Creature* target = s->searchTarget();
  // Within 25 of the point counts as arrived, height ignored. The 10 seconds end a flight that
  // cannot reach it.
  if (target != nullptr || s->mStateTimer > 10.0f || flatDistance(s->mWanderTarget, s->mPosition) < 25.0f) {
    stopMoving(s);
    s->finishMotion();
  } else {
    s->walkToTarget(s->mWanderTarget, s->proper().mMoveSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  if (shakeOffNow(this, s, height)) return;
  s->mStateTimer += frameTime();
  if (keyEvent(s) != kEnd) return;
  if (target != nullptr) {
    s->mTargetCreature = target;
    transit(s, StateID::kAttack, nullptr);
  } else {
    // With nothing found, Move and Wait take turns, and each return to Move picks a new point.
    transit(s, StateID::kWait, nullptr);
  }
}

// Attack: turns to the target, dives at it catching what its mouths
// reach, and climbs back.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  stopMoving(s);
  s->mFlagsA |= EnemyFlagA::kFlying | EnemyFlagA::kStoneDeferred;
  // Culling is off for the whole attack and comes back in cleanup.
  s->mFlagsA &= ~EnemyFlagA::kCulling;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kAttack, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // Wait and Move store the target just before the transition, and cleanup clears it. Entered
  // without one, the state goes straight back to Move.
  Creature* target = s->mTargetCreature;
  if (target == nullptr) {
    transit(s, StateID::kMove, nullptr);
    return;
  }
  // The motion's frame picks the phase: up to 10 it hovers and turns, up to 30 it dives, and after
  // that it climbs while its sideways speed fades.
  const float m = s->getMotionFrameInt();
  if (m <= 10.0f) {
    s->updateFlightHeight();
    s->turnToward(target->getPosition());
  } else if (m <= 30.0f) {
    if (s->onFloor()) {
      // This state does not count time, so the timer serves as a mark here: once the floor is
      // touched, the dive is not steered again for the rest of the phase.
      s->mStateTimer = kDiveLanded;
    } else if (s->mStateTimer < kDiveLanded) {
      // The gap over the frame time is the speed that would close it in one frame; the gain takes
      // a share of that. From 100 above the target at 30 frames a second with a gain of 0.3: (17.5
      // - 100) * 30 * 0.3 = -742.5. It aims 17.5 above the target's position.
      float dive = (target->getPosition().y + 17.5f - s->mPosition.y) / frameTime() * s->proper().mDiveGain();
      if (dive < -2500.0f) dive = -2500.0f;
      if (dive > 1000.0f) dive = 1000.0f;
      s->mVelocity.y = dive;
      // The mouths catch from after frame 16 until it lands or the phase ends, so the first part
      // of the dive takes nothing.
      if (m > 16.0f) s->catchTarget();
      s->turnToward(target->getPosition());
    }
  } else {
    s->updateFlightHeight();
    s->mTargetVelocity = s->mTargetVelocity * s->proper().mAfterDiveDamp();
  }
  switch (keyEvent(s)) {
    case 2: {
      const Vector3f d = target->getPosition() - s->mPosition;
      const float length = musl_sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
      // At the very spot of the target the length is 0; the zero vector is then kept, which avoids
      // a division by zero.
      const Vector3f u = length > 0.0f ? d * (1.0f / length) : d;
      // At 30 frames a second this is 2, so a target 100 away on the level gives (100 - 25) * 2 =
      // 150 units a second, aimed 25 short of it. Shorter frames give a higher speed.
      const float perTick = 1.0f / 15.0f / frameTime();
      const Vector3f v((d.x - 25.0f * u.x) * perTick, 0.0f, (d.z - 25.0f * u.z) * perTick);
      // The vertical part is 0 and this runs after the phases above, so it replaces the dive speed
      // just set for this one frame. The wanted velocity gets the same value, which the last phase
      // then damps.
      s->mVelocity = v;
      s->mTargetVelocity = v;
      break;
    }
    case 3:
      s->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case 4:
      // Empty mouths cut the attack short here. With a catch the motion plays to its end, and
      // flightState leads to CatchFly.
      if (s->getHeldNum() == 0) transit(s, StateID::kFail, nullptr);
      break;
    case kEnd:
      transit(s, flightState(s), nullptr);
      break;
    default:
      break;
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  // The next state begins without a target, so no pointer to this tuff outlives the attack here.
  enemy->mTargetCreature = nullptr;
  enemy->setBattleSoundPaused();
}

// Fail: the dive that caught nothing, slowing down.
void StateFail::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kFail, nullptr);
}

void StateFail::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  s->updateFlightHeight();
  // Applied once per call: at 0.95 about half the speed is left after 14 calls.
  s->mTargetVelocity = s->mTargetVelocity * s->proper().mAfterDiveDamp();
  if (keyEvent(s) == kEnd) transit(s, flightState(s), nullptr);
}

void StateFail::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
}

// Catchfly: carries its catch toward a point near home.
void StateCatchFly::init(EnemyBase* enemy, void*) {
  Obj* s = sarai(enemy);
  s->mStateTimer = 0.0f;
  // Must come with the catch already in the mouths, since chooseWanderTarget then keeps the point
  // within the home range.
  s->chooseWanderTarget();
  s->mTargetCreature = nullptr;
  s->mFlagsA |= EnemyFlagA::kFlying;
  s->setBattleSoundLinked();
  s->startMotion(Motion::kCatchFly, nullptr);
}

void StateCatchFly::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  const EnemyParmsBase::Parms& g = s->parms()->mGeneral;
  const float height = s->updateFlightHeight();
  if (s->mStateTimer > 10.0f || flatDistance(s->mWanderTarget, s->mPosition) < 25.0f) {
    // Arriving or running out of time ends the carrying motion; the drop waits for its end key
    // below.
    stopMoving(s);
    s->finishMotion();
  } else {
    s->walkToTarget(s->mWanderTarget, s->proper().mHoldSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  // Its catch was shaken loose meanwhile.
  if (s->getHeldNum() == 0) {
    // Tested before the shake-off and the end key, so it does not go on to FallMeck with nothing
    // to drop.
    transit(s, StateID::kMove, nullptr);
    return;
  }
  if (shakeOffNow(this, s, height)) return;
  s->mStateTimer += frameTime();
  if (keyEvent(s) == kEnd) transit(s, StateID::kFallMeck, nullptr);
}

void StateCatchFly::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Fallmeck: lets its catch fall at key 3.
void StateFallMeck::init(EnemyBase* enemy, void*) {
  // Starts with the flag off; key 2 turns it on and key 4 off again, so it covers the drop at key
  // 3.
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  enemy->mTargetCreature = nullptr;
  stopMoving(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kFallMeck, nullptr);
}

void StateFallMeck::exec(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  s->updateFlightHeight();
  switch (keyEvent(s)) {
    case 2:
      s->mFlagsA |= EnemyFlagA::kStoneDeferred;
      break;
    case 3:
      s->fallMeckHeldCreatures();
      break;
    case 4:
      s->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      break;
    case kEnd:
      transit(s, StateID::kMove, nullptr);
      break;
    default:
      break;
  }
}

void StateFallMeck::cleanup(EnemyBase* enemy) {
  Obj* s = sarai(enemy);
  // Needed as well as key 4, for when the state is left between the two keys.
  s->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  s->setSearchTimer(0.0f);
  s->setBattleSoundPaused();
}

}  // namespace Game::Sarai
