// The balloon blowers' twelve shared states: waiting, wandering, the chase
// and its retreat toward home, the blow, shaking stuck creatures off in the
// air, falling under them, the floor and its shake-off, taking off, and
// death.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/FusenBase.h"
#include "Game/MapMgr.h"
#include "Game/Tuff.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::FusenBase {

namespace {

// Moves the enemy from state to state, with init setting flags and motion, exec working frame by
// frame and cleanup undoing what must not outlast the state. In the air it waits, wanders, chases
// and blows; under clinging creatures it falls, lands, rests, shakes them off and takes off again.
// Most changes wait for the motion's end event, so a state that is done calls finishMotion and
// leaves when that event arrives. The flying flag decides in fall and takeoff whether
// updateFloating steers the height. mTargetCreature passes the prey from the searches to the
// chase, and mStateTimer is shared, so a state that uses it resets it in init.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kAction = 2;

Obj* hana(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
void setFlying(EnemyBase* enemy) { enemy->mFlagsA |= EnemyFlagA::kFlying; }
void clearFlying(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kFlying; }
float flatDistance2(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return dx * dx + dz * dz;
}
// The target velocity's x and z toward the point at the flying speed.
void headFor(Obj* h, const Vector3f& point) {
  // The angle is measured from the z axis, so x takes the sine and z the cosine. The speed does
  // not drop near the point; callers test the distance themselves.
  const float a = atan2ByTable(point.x - h->mPosition.x, point.z - h->mPosition.z);
  const float speed = h->parms()->mGeneral.mSpeed();
  h->mTargetVelocity.x = sinByTable(a) * speed;
  h->mTargetVelocity.z = cosByTable(a) * speed;
}

// Stuck creatures decide first; else the end event leads on.
void stickEnding(State* state, Obj* h, int followUp) {
  // Covers death too, since getStickReactionState answers kDead when life is gone; states that end
  // here need no lifeEnding. An answer of -1 leaves the choice to the motion's end.
  const int s = h->getStickReactionState();
  if (s >= 0) {
    state->transit(h, s, nullptr);
  } else if (keyEvent(h) == kEnd) {
    state->transit(h, followUp, nullptr);
  }
}

// Death first; else the state's key event, or -1.
int lifeEnding(State* state, Obj* h) {
  if (h->mLife <= 0.0f) {
    state->transit(h, StateID::kDead, nullptr);
    // Keeps the caller from acting on a key event in the same frame and replacing the change to
    // death.
    return -1;
  }
  return keyEvent(h);
}

void flickStuck(Obj* h) {
  const EnemyParmsBase::Parms& g = h->parms()->mGeneral;
  EnemyFunc::flickStickTuff(h, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  h->mInstantDamage = 0.0f;
}

}  // namespace

void FSM::registerSharedStates() {
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateChase());
  registerState(new StateChaseInside());
  registerState(new StateAttack());
  registerState(new StateFall());
  registerState(new StateLand());
  registerState(new StateGround());
  registerState(new StateTakeOff());
  registerState(new StateFlyFlick());
  registerState(new StateGroundFlick());
}

// Dead: no gravity; the shadow shrinks late in the motion and the pellets
// drop from high above at its end.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCulling);
  stopMoving(h);
  h->deathProcedure();
  // The motion has to be chosen before setFlying below, or a death on the floor would be taken for
  // one in the air.
  h->startMotion(h->isFlying() ? Motion::kDeadFlying : Motion::kDeadGround, nullptr);
  setFlying(h);
  h->startDeadEffect();
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  const float frame = h->getMotionFrameInt();
  if (h->isDeathShadowShrinking(frame)) h->shrinkShadow();
  if (keyEvent(h) == kEnd) {
    // The items go first and kill comes last, while the body still has its position to release
    // them from.
    h->throwupItem();
    h->fadeEffects();
    h->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// Wait: floats until a tufflet is seen or in front, or fp03 is up.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->mStateTimer = 0.0f;
  stopMoving(h);
  h->mTargetCreature = nullptr;
  setFlying(h);
  h->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  Tuff* t = h->findTuffInSight();
  // Tried second, this search can still find a tufflet that the first passes over, as it asks for
  // neither a bounce triangle nor the sight angle.
  if (t == nullptr) t = h->findTuffInFront();
  if (t != nullptr) {
    h->mTargetCreature = t;
    transit(h, StateID::kChase, nullptr);
  } else if (h->mStateTimer > h->proper().mAirWaitTime()) {
    transit(h, StateID::kMove, nullptr);
  }
  // Added after the test, so the first frame is compared with 0. The clinging creatures are looked
  // at last, even when prey has just been found.
  h->mStateTimer += frameTime();
  stickEnding(this, h, StateID::kWait);
}

void StateWait::cleanup(EnemyBase*) {}

// Move: wanders to a point between home range and territory.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  // The point is drawn once on entry and kept for the whole trip. No motion is started here.
  h->chooseWanderTarget();
  h->mStateTimer = 0.0f;
  h->mTargetCreature = nullptr;
  setFlying(h);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  if (Tuff* t = h->findTuffInSight()) {
    h->mTargetCreature = t;
    transit(h, StateID::kChase, nullptr);
  } else if (flatDistance2(h->mPosition, h->mTargetPosition) < 10000.0f || h->mStateTimer > 7.5f) {
    stopMoving(h);
    h->finishMotion();
  } else {
    const EnemyParmsBase::Parms& g = h->parms()->mGeneral;
    h->walkToTarget(h->mTargetPosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  h->mStateTimer += frameTime();
  stickEnding(this, h, StateID::kWait);
}

void StateMove::cleanup(EnemyBase*) {}

// Chase: closes to the attack distance of its target.
void StateChase::init(EnemyBase* enemy, void*) {
  enemy->setBattleSoundLinked();
  setFlying(enemy);
}

void StateChase::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  // Once the motion has been asked to finish, steering and searching stop and only the ending
  // below is awaited.
  if (!h->isFinishMotion()) {
    const EnemyParmsBase::Parms& g = h->parms()->mGeneral;
    if (Creature* target = h->mTargetCreature) {
      const Vector3f at = target->getPosition();
      Vector3f v(h->mPosition.x - at.x, 0.0f, h->mPosition.z - at.z);
      normalise(v);
      // The goal lies on the line from the target to the body, mAttackRange away from the target.
      // With the target at 0, the body at 300 and a range of 80, it is at 80; a body that is too
      // close backs away to it.
      const Vector3f approach(at.x + v.x * g.mAttackRange(), at.y, at.z + v.z * g.mAttackRange());
      h->turnToward(target);
      // 225 is 15 squared. Within 15 of the goal the body stops, which keeps it from darting back
      // and forth across the point.
      if (flatDistance2(h->mPosition, approach) > 225.0f) {
        headFor(h, approach);
      } else {
        stopMoving(h);
      }
      // Leaving the territory is tested before losing the target, so a body too far from home
      // turns back even with its prey in view.
      if (flatDistance2(h->mPosition, h->mHomePosition) > g.mTerritory() * g.mTerritory()) {
        transit(h, StateID::kChaseInside, nullptr);
      } else if (h->isTargetLost()) {
        // A lost target is replaced by another in sight where there is one; only without one does
        // the chase give way to waiting.
        if (Tuff* t = h->findTuffInSight()) {
          h->mTargetCreature = t;
        } else {
          transit(h, StateID::kWait, nullptr);
        }
      }
    }
    if (Tuff* t = h->findTuffInFront()) {
      // Whatever stands in the attack circle becomes the target, even if another was being chased.
      // With the motion finishing and a target set, the ending below leads to the attack.
      h->mTargetCreature = t;
      stopMoving(h);
      h->finishMotion();
    }
  }
  stickEnding(this, h, h->mTargetCreature != nullptr ? StateID::kAttack : StateID::kWait);
}

void StateChase::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Chaseinside: back toward home, facing its target.
void StateChaseInside::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  // Picks a point on the line from the target through home, at sight distance from the target.
  // With home at 0, the target at 500 and a sight distance of 200, the body goes to 300. The point
  // is fixed on entry and does not follow the target.
  if (Creature* target = h->mTargetCreature) {
    const Vector3f at = target->getPosition();
    Vector3f w(h->mHomePosition.x - at.x, 0.0f, h->mHomePosition.z - at.z);
    normalise(w);
    const float back = h->parms()->mGeneral.mSightDistance();
    h->mTargetPosition = Vector3f(at.x + w.x * back, at.y, at.z + w.z * back);
  } else {
    // Without a target there is no line to measure along, so home itself is the goal.
    h->mTargetPosition = h->mHomePosition;
  }
  setFlying(h);
}

void StateChaseInside::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  if (flatDistance2(h->mPosition, h->mTargetPosition) < 10000.0f) {
    transit(h, StateID::kChase, nullptr);
  } else {
    // Facing and flight are separate: the body keeps looking at its target while headFor carries
    // it backward.
    if (h->mTargetCreature != nullptr) h->turnToward(h->mTargetCreature);
    headFor(h, h->mTargetPosition);
  }
  stickEnding(this, h, StateID::kWait);
}

void StateChaseInside::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Attack: inhales, then blows from the action point to the motion's end.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mTargetCreature = nullptr;
  h->mFlagsA &= ~EnemyFlagA::kCulling;
  setFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kAttack, nullptr);
  h->onAttackStart();
  // Reset after onAttackStart, so values set there for these two fields would not last. A ramp of
  // 0 makes the blow grow from its origin.
  h->mIsBlowing = false;
  h->mBlowRamp = 0.0f;
  h->startSuckEffect();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  // Runs before the key event is read, so the first blow comes the frame after the action point,
  // when startBlowEffect has already placed the impact.
  if (h->mIsBlowing) h->blowFrame();
  // Asks only about life, so clinging creatures do not cut a blow short.
  const int key = lifeEnding(this, h);
  if (key == kEnd) {
    transit(h, h->getAttackEndState(), nullptr);
  } else if (key == kAction) {
    h->mIsBlowing = true;
    h->startBlowEffect();
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  // Gives back the flag that init cleared. The blow and its effects are ended here rather than at
  // the end event, so that death in the middle of a blow stops them as well.
  h->mFlagsA |= EnemyFlagA::kCulling;
  h->mIsBlowing = false;
  h->mBlowRamp = 0.0f;
  h->fadeEffects();
  h->setBattleSoundPaused();
}

// Fall: drops under gravity after 0.75 s.
void StateFall::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mStateTimer = 0.0f;
  h->mTargetCreature = nullptr;
  setFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kFall, nullptr);
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  // For the first 0.75 seconds the body still hovers; once the flag is cleared below, the next
  // frame takes the other branch.
  if (h->isFlying()) {
    h->updateFloating();
  } else {
    // Less than 50 above the floor, or already moving upward, counts as having come down. The
    // motion then finishes and its end leads to landing.
    if (h->mPosition.y - h->floorHeight() < 50.0f || h->getVelocity().y > 0.0f) h->finishMotion();
    h->raiseShadowOffset();
  }
  if (h->mStateTimer > 0.75f) clearFlying(h);
  h->mStateTimer += frameTime();
  if (lifeEnding(this, h) == kEnd) transit(h, StateID::kLand, nullptr);
}

void StateFall::cleanup(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  // The offset rises one unit a frame, so a short fall may not get all the way; this sets the
  // rest.
  h->mShadowOffset = h->mShadow.lift;
  h->setBattleSoundPaused();
}

// Land: the landing smoke.
void StateLand::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mStateTimer = 0.0f;
  h->mTargetCreature = nullptr;
  clearFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kLand, nullptr);
  h->createLandEffect();
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  if (lifeEnding(this, h) == kEnd) transit(h, StateID::kGround, nullptr);
}

void StateLand::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Ground: on the floor while creatures cling, at most family fp10.
void StateGround::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mStateTimer = 0.0f;
  h->mTargetCreature = nullptr;
  clearFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kGround, nullptr);
}

void StateGround::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  // Finishes early once nobody clings, otherwise after the ground time, 3 seconds by default.
  if (h->mStuckCount == 0 || h->mStateTimer > h->proper().mGroundTime()) h->finishMotion();
  h->mStateTimer += frameTime();
  // The count is read again at the end event, not when the finish was asked for: if the last
  // creature lets go in between, the body takes off without a shake-off.
  if (lifeEnding(this, h) == kEnd) transit(h, h->mStuckCount != 0 ? StateID::kGroundFlick : StateID::kTakeOff, nullptr);
}

void StateGround::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Takeoff: rises from the action point on.
void StateTakeOff::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mTargetCreature = nullptr;
  // The body stays down until the action point sets the flag again; floating and the shadow's
  // return start the frame after that.
  clearFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kTakeOff, nullptr);
}

void StateTakeOff::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  if (h->isFlying()) {
    h->updateFloating();
    h->lowerShadowOffset();
  }
  const int key = lifeEnding(this, h);
  if (key == kEnd) {
    transit(h, StateID::kWait, nullptr);
  } else if (key == kAction) {
    setFlying(h);
  }
}

void StateTakeOff::cleanup(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  // Completes the way back when the motion ends before the steps of one unit have reached the
  // airborne value.
  h->mShadowOffset = -h->mShadow.lift;
  h->setBattleSoundPaused();
}

// Flyflick: shakes the stuck ones off in the air.
void StateFlyFlick::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mTargetCreature = nullptr;
  setFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kFlyFlick, nullptr);
}

void StateFlyFlick::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  const int key = lifeEnding(this, h);
  if (key == kEnd) {
    // The stuck timer is reset only when nobody clings. If some hold on through the shake, waiting
    // finds the time still exceeded and sends the body back here, or lets it fall if there are
    // enough of them.
    transit(h, StateID::kWait, nullptr);
  } else if (key == kAction) {
    flickStuck(h);
  }
}

void StateFlyFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Groundflick: knocks away captains and tufflets near it and the stuck
// ones.
void StateGroundFlick::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mTargetCreature = nullptr;
  clearFlying(h);
  stopMoving(h);
  h->startMotion(Motion::kGroundFlick, nullptr);
}

void StateGroundFlick::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  const int key = lifeEnding(this, h);
  if (key == kEnd) {
    transit(h, StateID::kTakeOff, nullptr);
  } else if (key == kAction) {
    const EnemyParmsBase::Parms& g = h->parms()->mGeneral;
    // At the action point the captains and tufflets within the shake-off range are struck first,
    // then those clinging to the body. Unlike flickStuck, these two calls take a range and no
    // rate.
    EnemyFunc::flickNearbyNavi(h, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    EnemyFunc::flickNearbyTuff(h, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    flickStuck(h);
  }
}

void StateGroundFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::FusenBase
