// The PanModoki's eleven states: coming up, the walk, the approach and the
// grab, the drag home and the tug of war, backing into the nest, the time
// underground, the wait, the hits, the lift with a sucked pellet and death.
#include "Game/PanModoki.h"

#include "Game/EnemyTargeting.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletState.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::PanModokiBase {

namespace {

// Runs the thief's theft cycle as a state machine: the walk leads to the approach and grab, the
// haul home, the backing in, the time underground and up again to the walk. Init sets the motion
// and clears what the state counts on, exec runs a tick and reads the key events that pace it, and
// transit hands over. The thief carries the shared data: its target, its life and mNextState,
// where -1 means no exit is chosen yet and another value is often acted on only when the motion
// ends. While hauling, losing the claim leads to the pulled state, and regaining it leads back. A
// hit goes through damage to the wait or to death.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* thief(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stopMoving(EnemyBase* enemy) {
  enemy->mVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
}
// A parameter of 1.5 gives a rate of 45. The carry and pull motions use it too, so one parameter
// paces all the thief's steps.
float walkRate(Obj* t) { return 30.0f * t->proper().mWalkAnimSpeed(); }
// Life gone: to the dead state; whether it went.
bool deadCheck(State* state, Obj* t) {
  // Exactly 0 life counts as dead. Callers return at once on true, since the state has already
  // been left.
  if (t->mLife > 0.0f) return false;
  state->transit(t, StateID::kDead, nullptr);
  return true;
}
// The frame of the motion's first key event, when it has one.
void toFirstKeyFrame(Obj* t) {
  // Without an animator, a current motion or a key event the motion stays at the frame it is on.
  if (t->mAnimator == nullptr) return;
  SysShape::AnimInfo* info = t->mAnimator->getAnimator().mCurrentAnim;
  SysShape::KeyEvent* key = info != nullptr ? info->getFirstEvent() : nullptr;
  if (key != nullptr) t->setMotionFrame(static_cast<float>(key->mFrame));
}
// Height is left out, so a pellet on a slope is measured as on flat ground: offsets of 3 in x and
// 4 in z give 5, whatever the y.
float horizontal(const Vector3f& a, const Vector3f& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return musl_sqrtf(dx * dx + dz * dz);
}

}  // namespace

void FSM::init(EnemyBase*) {
  // Room for the states is made first, then each is registered. Counters and entry points are
  // members of these state objects, not of the thief, so each init has to set them afresh.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWalk());
  registerState(new StateBack());
  registerState(new StatePulled());
  registerState(new StateAppear());
  registerState(new StateHide());
  registerState(new StateDamage());
  registerState(new StateWait());
  registerState(new StateStick());
  registerState(new StateSucked());
  registerState(new StateCarryEnd());
}

// Dead: lets go, plays its death and is removed at its end.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  // The target is released before the death procedure, so the corpse doesn't keep hold of a
  // pellet.
  if (t->mTargetCreature != nullptr) t->letGoOfTarget();
  t->startMotion(Motion::kDead, nullptr);
  t->setMotionFrameRate(30.0f);
  t->deathProcedure();
  stopMoving(t);
  t->detachNest();
}
void StateDead::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  const int key = keyEvent(t);
  if (key == kEnd) {
    t->kill(nullptr);
  } else if (key == 2) {
    t->createPanDownEffect();
  }
}
void StateDead::cleanup(EnemyBase*) {}

// Walk: along the route, looking for a pellet.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  if (t->getCurrAnimIndex() != Motion::kWalk) t->startMotion(Motion::kWalk, nullptr);
  t->setMotionFrameRate(walkRate(t));
  t->mNextState = -1;
  t->mTargetCreature = nullptr;
}
void StateWalk::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  // A point reached picks the next way point, also when the thief has just
  // turned to the pellet there; the approach then takes over the tick.
  if (t->checkReach(t->mGrabRadius)) {
    t->chooseNextWayPoint(false);
    if (t->getCurrStateID() != StateID::kWalk) return;
  }
  // Once an exit is chosen the steps stop, but the walk motion still plays to its end before the
  // change below.
  if (t->mNextState < 0) t->walkStep();
  if (keyEvent(t) == kEnd) transit(t, t->mNextState < 0 ? StateID::kWalk : t->mNextState, nullptr);
}
void StateWalk::cleanup(EnemyBase*) {}

// Back: dragging the pellet home along the path.
void StateBack::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  // Read before startMotion, which replaces the current motion. Coming from the pull, the carry
  // starts at its first key frame instead of frame 0.
  const bool fromPull = t->getCurrAnimIndex() == Motion::kPull;
  if (t->getCurrAnimIndex() != Motion::kCarry) t->startMotion(Motion::kCarry, nullptr);
  t->setMotionFrameRate(walkRate(t));
  if (fromPull) toFirstKeyFrame(t);
  stopMoving(t);
  if (Pellet* p = t->getHeldPellet()) p->setVelocity(Vector3f(0.0f, 0.0f, 0.0f));
  // The path is only asked for here; exec polls it each tick and hauls with carryStep once
  // pollPath reports true.
  t->planPathHome(false);
  t->mNextState = -1;
}
void StateBack::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  if (t->mNextState < 0) {
    if (t->pollPath()) {
      // The wait motion can be playing while the path is pending, so the carry motion and its rate
      // are put back before the haul goes on.
      if (t->getCurrAnimIndex() == Motion::kWait) {
        t->startMotion(Motion::kCarry, nullptr);
        t->setMotionFrameRate(walkRate(t));
      }
      t->carryStep(1.0f);
    }
    if (!t->canKeepClaim()) transit(t, StateID::kPulled, nullptr);
    if (t->followPathHome()) {
      stopMoving(t);
      transit(t, StateID::kCarryEnd, nullptr);
    } else {
      t->checkLostPellet();
    }
  }
  if (keyEvent(t) == kEnd && t->mNextState >= 0) transit(t, t->mNextState, nullptr);
}
void StateBack::cleanup(EnemyBase*) {}

// Pulled: the tufflets' claim is stronger for now.
void StatePulled::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  // Mirrors the entry of the back state: the old motion is noted before it is replaced, so that a
  // swap between carry and pull joins at a key frame.
  const bool fromCarry = t->getCurrAnimIndex() == Motion::kCarry;
  t->startMotion(Motion::kPull, nullptr);
  t->setMotionFrameRate(walkRate(t));
  if (fromCarry) toFirstKeyFrame(t);
  t->createSmokeEffect();
  stopMoving(t);
  t->mNextState = -1;
}
void StatePulled::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  if (t->isLarge() && keyEvent(t) == 0 && t->mSoundObj != nullptr) t->mSoundObj->startSound(kPullSound);
  if (t->mNextState < 0) {
    Pellet* p = t->getHeldPellet();
    // With no target left the motion is asked to finish and the walk is only noted; the change
    // comes at the motion's end.
    if (t->mTargetCreature == nullptr) {
      t->finishMotion();
      t->mNextState = StateID::kWalk;
    } else if (t->canKeepClaim()) {
      // Regaining the claim isn't enough: the pellet must still be held, alive and not yet in its
      // goal state, else the thief stays here.
      if (p != nullptr && p->getStateID() != PELSTATE_Goal && p->isAlive()) transit(t, StateID::kBack, nullptr);
    } else if (t->checkLostPellet()) {
      return;
    }
  }
  t->carryStep(1.0f);
  if (keyEvent(t) == kEnd && t->mNextState >= 0) transit(t, t->mNextState, nullptr);
  t->checkPelletAtGoal();
}
// Pairs with the smoke made in init, so the smoke fades whichever way the state is left.
void StatePulled::cleanup(EnemyBase* enemy) { thief(enemy)->fadeSmokeEffect(); }

// Appear: up out of the nest, weightless until the motion ends.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->startMotion(Motion::kAppear, nullptr);
  t->setMotionFrameRate(30.0f);
  t->initHomeWayPoint();
  t->onAppearStart();
  t->createAppearEffect();
  // The mass stays zero until exec sees the motion's end and restores it.
  t->setZeroMass();
}
void StateAppear::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (keyEvent(t) != kEnd) return;
  transit(t, StateID::kWalk, nullptr);
  t->restoreMass();
}
void StateAppear::cleanup(EnemyBase*) {}

// Hide: into the nest with the loot, healed, unpetrifiable, then up again.
void StateHide::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->startMotion(Motion::kHide, nullptr);
  t->setMotionFrameRate(30.0f);
  t->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mCounter = 0;
}
void StateHide::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  const int key = keyEvent(t);
  if (key == kEnd) {
    t->fadeHideEffect();
    // Life returns to the full parameter value only when the motion ends, together with the taking
    // of the pellet, so a thief that is still sinking isn't healed yet.
    t->mLife = t->parms()->mGeneral.mLife();
    t->absorbHeldPellet();
    t->mFlagsA |= EnemyFlagA::kNoStone;
  } else if (key == 2) {
    t->createHideEffect();
    t->onHideEffect();
  }
  // Ticks with a target still set don't count toward the time underground.
  if (t->mTargetCreature != nullptr) return;
  // The counter rises before the test: with a hide time of 100 the thief comes up on the 101st
  // counted tick.
  if (static_cast<float>(++mCounter) > t->proper().mHideTime()) {
    transit(t, StateID::kAppear, nullptr);
    t->mFlagsA &= ~EnemyFlagA::kNoStone;
  }
}
void StateHide::cleanup(EnemyBase*) {}

// Damage: the press or the container's hit.
void StateDamage::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->startMotion(Motion::kDamage, nullptr);
  t->setMotionFrameRate(30.0f);
  t->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  if (t->getHeldPellet() != nullptr) t->letGoOfTarget();
  float damage = t->proper().mPressDamage();
  // The container's damage replaces the press damage, it isn't added to it.
  if (t->mContainerHit) {
    damage = t->proper().mContainerDamage();
    t->shakeOnContainerHit();
    if (t->isLarge() && t->mSoundObj != nullptr) t->mSoundObj->startSound(kContainerSound);
  }
  t->addDamage(damage, 1.0f);
  t->createPanDownEffect();
}
void StateDamage::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  // Death is decided only here, so even a fatal hit plays its motion out first.
  if (keyEvent(t) == kEnd) transit(t, t->mLife <= 0.0f ? StateID::kDead : StateID::kWait, nullptr);
}
void StateDamage::cleanup(EnemyBase*) {}

// Wait: a pause, then the walk.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->startMotion(Motion::kWait, nullptr);
  t->setMotionFrameRate(30.0f);
  t->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  mCounter = 0;
  t->mNextState = StateID::kWalk;
}
void StateWait::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  // With a wait time of 60 the 61st tick asks the motion to finish. The isFinishMotion test keeps
  // that from being asked again on later ticks, and the change itself waits for the end key.
  if (static_cast<float>(++mCounter) > t->proper().mWaitTime() && !t->isFinishMotion()) t->finishMotion();
  if (keyEvent(t) == kEnd) transit(t, t->mNextState, nullptr);
}
void StateWait::cleanup(EnemyBase*) {}

// Stick: the approach to a pellet and the grab.
namespace {
// The null test comes first, so targetPellet's result can be passed straight in. Asked on entry
// and again at the grab, as another carrier may have taken the slot meanwhile.
bool grabbable(Obj* t, Pellet* p) { return p != nullptr && t->canGrab(p) && p->isSlotFree(kHoldSlot); }
// The cast is made only after isPellet agrees; no target and a target of another kind both give
// null.
Pellet* targetPellet(Obj* t) {
  return t->mTargetCreature != nullptr && t->mTargetCreature->isPellet() ? static_cast<Pellet*>(t->mTargetCreature)
                                                                          : nullptr;
}
}  // namespace

void StateStick::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  if (t->getCurrAnimIndex() != Motion::kWalk) {
    t->startMotion(Motion::kWalk, nullptr);
    t->setMotionFrameRate(walkRate(t));
  }
  stopMoving(t);
  if (grabbable(t, targetPellet(t))) {
    mCounter = 0;
    // The way out when the approach is given up in exec.
    t->mNextState = StateID::kWalk;
  } else {
    transit(t, StateID::kWalk, nullptr);
  }
}
void StateStick::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  Pellet* p = targetPellet(t);
  if (p == nullptr) {
    transit(t, StateID::kWalk, nullptr);
    return;
  }
  PelletConfig* config = p->getConfig();
  // With a grab radius of 20 and a pellet radius of 10 the reach is 24 + 10 = 34. A pellet without
  // a config counts as radius 0.
  const float reach = 1.2f * t->mGrabRadius + (config != nullptr ? config->mParms.mRadius.mData : 0.0f);
  if (horizontal(p->getPosition(), t->mPosition) < reach) {
    if (grabbable(t, p)) {
      stopMoving(t);
      // The slot is taken before the pellet's carry motion and the grab, and all of it before the
      // change, because the back state's init already works with the held pellet.
      t->startStickSlot(p, kHoldSlot);
      p->startCarryMotion();
      t->grabPellet();
      transit(t, StateID::kBack, nullptr);
    } else {
      transit(t, StateID::kWalk, nullptr);
    }
    return;
  }
  const Parms::ProperParms& pp = t->proper();
  t->walkToTarget(p->getPosition(), 0.5f * t->parms()->mGeneral.mSpeed(), pp.mSharpTurnRate(), pp.mSharpTurnMax());
  t->turnToFace(p->getPosition(), pp.mSharpTurnRate(), pp.mSharpTurnMax());
  ++mCounter;
  // Gives up after 200 ticks, when the pellet is too far or when it can't be grabbed any more. For
  // a grab radius of 20 the limit is 50, so with the reach of 34 above the approach goes on
  // between 34 and 50.
  if (mCounter > 200 || horizontal(p->getPosition(), t->mPosition) > 2.5f * t->mGrabRadius || !t->canGrab(p)) {
    transit(t, t->mNextState, nullptr);
  }
}
void StateStick::cleanup(EnemyBase*) {}

// Sucked: lifted with a pellet that reached the goal; the landing hurts.
void StateSucked::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->startMotion(Motion::kWait, nullptr);
  t->setMotionFrameRate(30.0f);
  if (t->isStickTo()) t->endStick();
  t->mTargetCreature = nullptr;
  // Makes the damage state pick the container's damage and shake; exec sets it again each tick.
  t->mContainerHit = true;
}
void StateSucked::exec(EnemyBase* enemy) { thief(enemy)->mContainerHit = true; }
void StateSucked::cleanup(EnemyBase*) {}

// Carry end: backing onto the nest with the pellet in the mouth.
void StateCarryEnd::init(EnemyBase* enemy, void*) {
  Obj* t = thief(enemy);
  t->setZeroMass();
  // Where the backing began. Exec keeps the thief facing this point while it moves to the nest, so
  // it goes in tail first. No motion is started here: the one already playing supplies the key
  // events.
  mEntryX = t->mPosition.x;
  mEntryZ = t->mPosition.z;
}
void StateCarryEnd::exec(EnemyBase* enemy) {
  Obj* t = thief(enemy);
  if (deadCheck(this, t)) return;
  const Vector3f d = t->mHomePosition - t->mPosition;
  const int key = keyEvent(t);
  if (musl_fabsf(d.x) < 2.0f && musl_fabsf(d.z) < 2.0f) {
    // Snaps the last bit, since the easing below never quite arrives. Key 1 then allows an early
    // hide; otherwise the motion's end does it, near the nest or not.
    t->onSetPosition(t->mHomePosition);
    if (key == 1) {
      transit(t, StateID::kHide, nullptr);
      return;
    }
  } else {
    const EnemyParmsBase::Parms& g = t->parms()->mGeneral;
    t->turnToFace(Vector3f(mEntryX, t->mPosition.y, mEntryZ), g.mTurnRate(), g.mMaxTurnAngle());
    // Covers 5% of the remaining way each tick: 100 units off becomes 95, then 90.25, and falls
    // below 2 after 77 ticks.
    t->onSetPosition(t->mPosition + d * 0.05f);
  }
  if (key == kEnd) transit(t, StateID::kHide, nullptr);
}
void StateCarryEnd::cleanup(EnemyBase*) {}

}  // namespace Game::PanModokiBase
