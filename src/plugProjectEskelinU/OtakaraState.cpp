// The treasure runners' machine: standing, fleeing and turning away from
// tufflets and captains, running to a pellet and taking it, the same
// three movements while carrying, the two discharges, the drop and death.
// A later step of a state's exec overrides the choice of an earlier one.
#include "Game/GameSystem.h"
#include "Game/EnemyTargeting.h"
#include "Game/Otakara.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::OtakaraBase {

namespace {

// Drives a runner through three groups of states: empty-handed, carrying an item, and holding a
// bomb. In the waiting, moving and turning states, exec usually writes its choice to mNextState
// and asks the motion to finish; transitNext makes the change once the end key arrives, so a
// choice can still be replaced until then. The flick, take and drop states act on numbered keys
// within their motion and pick the successor at its end. Taking leads to the carrying group and
// dropping leads back, while the bomb states lead only to one another.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// A third of pi, or 60 degrees to either side, so the front is a 120 degree wedge. Walking,
// turning and the choice between them share this limit, which keeps them in agreement about when a
// target is ahead.
constexpr float kFrontAngle = 1.0471976f;

Obj* runner(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// Records the wish without changing state. The last call before the end key wins, so callers put
// their most urgent condition last.
void choose(Obj* o, int next) {
  o->mNextState = next;
  o->finishMotion();
}

// For states that may already have set a walking velocity in the same exec; the runner then stands
// still while its motion runs out.
void chooseAndStop(Obj* o, int next) {
  stop(o);
  choose(o, next);
}

bool inFront(Obj* o, const Vector3f& p) {
  const float a = o->angleTo(p);
  return a >= -kFrontAngle && a <= kFrontAngle;
}

// Speed, turn rate and largest turn are read from the parameters at each call.
void walkTo(Obj* o, const Vector3f& p) {
  const EnemyParmsBase::Parms& g = o->parms()->mGeneral;
  o->walkToTarget(p, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
}

bool shakeOffDue(Obj* o) { return o->isShakeOffTime(false); }

// Applies to versus mode only. In other modes, or without a game system, a life of zero is not by
// itself a reason for the carrying states to drop the item.
bool versusDead(Obj* o) { return gameSystem != nullptr && gameSystem->isVersusMode() && o->mLife <= 0.0f; }

void transitNext(State* s, Obj* o) {
  if (keyEvent(o) == kEnd) s->transit(o, o->mNextState, nullptr);
}

// The empty-handed choice at the end of a flick or a drop.
void transitEmptyHanded(State* s, Obj* o) {
  // Death comes before the search, so a runner without life cannot set off after a new target. A
  // target 45 degrees to the side leads to moving, one at 90 degrees to turning first.
  if (o->mLife <= 0.0f) {
    s->transit(o, StateID::kDead, nullptr);
  } else if (o->findTarget(false)) {
    s->transit(o, inFront(o, o->mTargetPosition) ? StateID::kMove : StateID::kTurn, nullptr);
  } else {
    s->transit(o, StateID::kWait, nullptr);
  }
}

// Ends what the init of both flick states began: the charge flag and the charge effect. Clearing
// the flag also silences the charge sound that StateFlick repeats each frame. The attack timer
// starts again from here.
void discharge(Obj* o) {
  o->mAttackTimer = 0.0f;
  o->mIsCharging = false;
  o->fadeChargeEffect();
  o->createDischargeEffect();
}

void shakeOff(Obj* o) {
  const EnemyParmsBase::Parms& g = o->parms()->mGeneral;
  EnemyFunc::flickStickTuff(o, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
  // The hits gathered so far are spent (the stuck count is the stickers').
  o->mInstantDamage = 0.0f;
}

}  // namespace

void FSM::init(EnemyBase*) {
  // Room for the whole set is made before the first state is registered, so a new state needs both
  // a StateID below kCount and a line here.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateFlick());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateTurn());
  registerState(new StateTake());
  registerState(new StateItemWait());
  registerState(new StateItemMove());
  registerState(new StateItemTurn());
  registerState(new StateItemFlick());
  registerState(new StateItemDrop());
  registerState(new StateBombWait());
  registerState(new StateBombMove());
  registerState(new StateBombTurn());
}

void StateDead::init(EnemyBase* enemy, void*) {
  stop(enemy);
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  enemy->startMotion(Motion::kDead, nullptr);
}
void StateDead::exec(EnemyBase* enemy) {
  // The runner is removed only after the death motion has played out.
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}
void StateDead::cleanup(EnemyBase*) {}

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  // No successor is chosen yet; a number left from the previous state must not be followed.
  o->mNextState = -1;
  o->mStateTimer = 0.0f;
  o->mWalkSoundTimer = 0.0f;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kFlick, nullptr);
  o->mIsCharging = true;
  o->startChargeEffect();
}
void StateFlick::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  // The timer is compared before this frame is added. Once past mFlickTime the request to finish
  // is repeated every frame until the end key comes.
  if (o->mStateTimer > o->proper().mFlickTime()) o->finishMotion();
  o->mStateTimer += o->frameTime();
  if (o->mIsCharging) o->startSe(kChargeSe);
  const int event = keyEvent(o);
  if (event == kEnd) {
    transitEmptyHanded(this, o);
    return;
  }
  // Key 3 lets out the discharge and key 2 throws off the stuck tuffs; each acts on the frame its
  // key is reported.
  if (event == 3) discharge(o);
  if (event == 2) shakeOff(o);
}
void StateFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mWalkSoundTimer = 0.0f;
  stop(o);
  o->mTargetCreature = nullptr;
  o->startMotion(Motion::kWait, nullptr);
}
void StateWait::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  // The checks run from the least to the most urgent: a target, then a shake-off, then death. With
  // all three true in one frame, choose is called for each and mNextState ends as kDead.
  if (o->findTarget(false)) {
    if (inFront(o, o->mTargetPosition)) {
      choose(o, StateID::kMove);
      // Being near replaces the kMove chosen just above, so the runner takes the item without
      // walking first.
      if (o->isNearTarget()) chooseAndStop(o, StateID::kTake);
    } else {
      choose(o, StateID::kTurn);
    }
  }
  if (shakeOffDue(o)) choose(o, StateID::kFlick);
  if (o->mLife <= 0.0f) choose(o, StateID::kDead);
  transitNext(this, o);
}
void StateWait::cleanup(EnemyBase*) {}

void StateMove::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->setBattleSoundLinked();
  o->startMotion(Motion::kMove, nullptr);
}
void StateMove::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->findTarget(false)) {
    if (inFront(o, o->mTargetPosition)) {
      // Walking goes on while the target is ahead, even if another state has been chosen; the
      // stopping calls below therefore have to come after it.
      walkTo(o, o->mTargetPosition);
      if (o->isNearTarget()) chooseAndStop(o, StateID::kTake);
    } else {
      chooseAndStop(o, StateID::kTurn);
    }
  } else {
    chooseAndStop(o, StateID::kWait);
  }
  // Stops as well as choosing, because walkTo may have set a velocity earlier in this exec. The
  // waiting and turning states need no such stop, as their init has already made one.
  if (shakeOffDue(o)) chooseAndStop(o, StateID::kFlick);
  if (o->mLife <= 0.0f) chooseAndStop(o, StateID::kDead);
  o->updateWalkSound();
  transitNext(this, o);
}
void StateMove::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kTurn, nullptr);
}
void StateTurn::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->findTarget(false)) {
    // The returned angle decides when the turn is enough: within 60 degrees either way the runner
    // goes on to move, or to take if it is already near.
    const float a = o->turnToward(o->mTargetPosition);
    if (a >= -kFrontAngle && a <= kFrontAngle) {
      choose(o, StateID::kMove);
      if (o->isNearTarget()) chooseAndStop(o, StateID::kTake);
    }
  } else {
    choose(o, StateID::kWait);
  }
  if (shakeOffDue(o)) choose(o, StateID::kFlick);
  if (o->mLife <= 0.0f) choose(o, StateID::kDead);
  o->updateWalkSound();
  transitNext(this, o);
}
void StateTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateTake::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mWalkSoundTimer = 0.0f;
  o->setBattleSoundLinked();
  o->startMotion(Motion::kTake, nullptr);
}
void StateTake::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  // No new search is made here, so the runner keeps closing in on the position found by the state
  // before.
  walkTo(o, o->mTargetPosition);
  const int event = keyEvent(o);
  if (event == kEnd) {
    // The motion can end with nothing in hand, or with a treasure already broken. Both go through
    // the drop state, which leads back to the empty-handed group.
    if (o->mCarriedPellet == nullptr || o->isTreasureBroken()) {
      transit(o, StateID::kItemDrop, nullptr);
    } else {
      // A shake-off that fell due during the take is served before the carrying run starts.
      transit(o, shakeOffDue(o) ? StateID::kItemFlick : StateID::kItemMove, nullptr);
    }
    return;
  }
  // The pickup happens in mid-motion, so by the end key mCarriedPellet shows whether it worked.
  if (event == 2) o->takeItem();
}
void StateTake::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateItemWait::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mWalkSoundTimer = 0.0f;
  stop(o);
  o->startMotion(Motion::kItemWait, nullptr);
}
void StateItemWait::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->findTarget(true)) choose(o, inFront(o, o->mTargetPosition) ? StateID::kItemMove : StateID::kItemTurn);
  if (shakeOffDue(o)) choose(o, StateID::kItemFlick);
  // Placed last so that losing the treasure outranks both the target and a due shake-off.
  if (o->isTreasureBroken() || versusDead(o)) choose(o, StateID::kItemDrop);
  transitNext(this, o);
}
void StateItemWait::cleanup(EnemyBase*) {}

void StateItemMove::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemMove, nullptr);
}
void StateItemMove::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->findTarget(true)) {
    if (inFront(o, o->mTargetPosition)) {
      walkTo(o, o->mTargetPosition);
    } else {
      // The target has slipped out of the front wedge: the runner halts and turns on the spot
      // instead of walking in a curve.
      chooseAndStop(o, StateID::kItemTurn);
    }
  } else {
    chooseAndStop(o, StateID::kItemWait);
  }
  if (shakeOffDue(o)) chooseAndStop(o, StateID::kItemFlick);
  if (o->isTreasureBroken() || versusDead(o)) chooseAndStop(o, StateID::kItemDrop);
  o->updateWalkSound();
  transitNext(this, o);
}
void StateItemMove::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateItemTurn::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemTurn, nullptr);
}
void StateItemTurn::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->findTarget(true)) {
    const float a = o->turnToward(o->mTargetPosition);
    // The same limit as inFront, so StateItemMove does not send the runner straight back unless
    // the target has moved again.
    if (a >= -kFrontAngle && a <= kFrontAngle) choose(o, StateID::kItemMove);
  } else {
    choose(o, StateID::kItemWait);
  }
  if (shakeOffDue(o)) choose(o, StateID::kItemFlick);
  if (o->isTreasureBroken() || versusDead(o)) choose(o, StateID::kItemDrop);
  o->updateWalkSound();
  transitNext(this, o);
}
void StateItemTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateItemFlick::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mStateTimer = 0.0f;
  o->mWalkSoundTimer = 0.0f;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemFlick, nullptr);
  o->mIsCharging = true;
  o->startChargeEffect();
}
void StateItemFlick::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (o->mStateTimer > o->proper().mItemFlickTime()) o->finishMotion();
  o->mStateTimer += o->frameTime();
  const int event = keyEvent(o);
  if (event == kEnd) {
    // A broken treasure is dropped before any new target is looked for.
    if (o->isTreasureBroken()) {
      transit(o, StateID::kItemDrop, nullptr);
    } else if (o->findTarget(true)) {
      transit(o, inFront(o, o->mTargetPosition) ? StateID::kItemMove : StateID::kItemTurn, nullptr);
    } else {
      transit(o, StateID::kItemWait, nullptr);
    }
    return;
  }
  if (event == 3) discharge(o);
  if (event == 2) shakeOff(o);
}
void StateItemFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateItemDrop::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mWalkSoundTimer = 0.0f;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemDrop, nullptr);
}
void StateItemDrop::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  const int event = keyEvent(o);
  if (event == kEnd) {
    // Tested in order of urgency. Unlike the end of StateFlick, a due shake-off is considered here
    // too, between death and the search for a target.
    if (o->mLife <= 0.0f) {
      transit(o, StateID::kDead, nullptr);
    } else if (shakeOffDue(o)) {
      transit(o, StateID::kFlick, nullptr);
    } else if (o->findTarget(false)) {
      transit(o, inFront(o, o->mTargetPosition) ? StateID::kMove : StateID::kTurn, nullptr);
    } else {
      transit(o, StateID::kWait, nullptr);
    }
    return;
  }
  // The item is let go at key 2, while the choice of the next state waits for the end of the
  // motion.
  if (event == 2) o->releaseItem(true);
}
void StateItemDrop::cleanup(EnemyBase* enemy) {
  // Done in cleanup, so the catch timer starts from zero whichever state follows the drop.
  runner(enemy)->mCatchTimer = 0.0f;
  enemy->setBattleSoundPaused();
}

// Without its bomb the bomb runner is gone at once; true when it was.
bool bombGone(Obj* o) {
  // After a true result the runner has been killed, so callers return at once and neither move it
  // nor change its state.
  if (o->mHeldItem != nullptr) return false;
  o->kill(nullptr);
  return true;
}

void StateBombWait::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->mCatchTimer = 0.0f;
  stop(o);
  o->startMotion(Motion::kItemWait, nullptr);
}
void StateBombWait::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (bombGone(o)) return;
  // An alert cuts the waiting short, but the target search below still waits for the end key.
  if (o->isBombAlerted()) o->finishMotion();
  if (keyEvent(o) != kEnd) return;
  Creature* t = o->searchBombTarget();
  if (t == nullptr) {
    // Entering the same state again runs init once more, which restarts the waiting motion and
    // clears the catch timer.
    transit(o, StateID::kBombWait, nullptr);
  } else {
    transit(o, inFront(o, t->getPosition()) ? StateID::kBombMove : StateID::kBombTurn, nullptr);
  }
}
void StateBombWait::cleanup(EnemyBase*) {}

void StateBombMove::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemMove, nullptr);
}
void StateBombMove::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (bombGone(o)) return;
  // The fuse is updated while moving and turning, before the target is looked for, and not in
  // StateBombWait.
  o->updateBombFuse();
  if (Creature* t = o->searchBombTarget()) {
    if (inFront(o, t->getPosition())) {
      walkTo(o, t->getPosition());
    } else {
      chooseAndStop(o, StateID::kBombTurn);
    }
  } else {
    chooseAndStop(o, StateID::kBombWait);
  }
  o->updateWalkSound();
  transitNext(this, o);
}
void StateBombMove::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateBombTurn::init(EnemyBase* enemy, void*) {
  Obj* o = runner(enemy);
  o->mNextState = -1;
  stop(o);
  o->setBattleSoundLinked();
  o->startMotion(Motion::kItemTurn, nullptr);
}
void StateBombTurn::exec(EnemyBase* enemy) {
  Obj* o = runner(enemy);
  if (bombGone(o)) return;
  o->updateBombFuse();
  if (Creature* t = o->searchBombTarget()) {
    // The target is searched for anew each frame, so the turn follows whichever creature the
    // search returns now.
    const float a = o->turnToward(t->getPosition());
    if (a >= -kFrontAngle && a <= kFrontAngle) choose(o, StateID::kBombMove);
  } else {
    choose(o, StateID::kBombWait);
  }
  o->updateWalkSound();
  transitNext(this, o);
}
void StateBombTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::OtakaraBase
