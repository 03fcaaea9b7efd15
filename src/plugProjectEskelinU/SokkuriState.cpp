// The Sokkuri's nine states.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Sokkuri.h"
#include "qstl/os/rng.h"
#include "sysVTU/System.h"

namespace Game::Sokkuri {

namespace {

using EnemyTargeting::keyEvent;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Any angle below -10 makes each flicked creature use its own facing.
constexpr float kOwnFacing = -1000.0f;

// The cast is unchecked, so these states may only be registered for an enemy that really is a
// Sokkuri Obj.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
// Scales rand() by 1/32768, so a draw of 16384 gives 0.5.
float random01() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
// Clears the velocity being asked for; mVelocity itself is left alone.
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// The entry every state but the two deaths shares.
void begin(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  s->mStateTimer = 0.0f;
  // -1 stands for no state picked yet. The exec methods fill it in when they ask the motion to
  // finish, and hand it to transitAtMotionEnd at the end key.
  s->mNextState = -1;
  s->updateMoveSpeed();
}

// A life of exactly 0 already counts as dead. On true the transition has been made, so the caller
// must return without doing more of the old state's work.
bool deadCheck(State* state, EnemyBase* enemy) {
  if (enemy->mLife > 0.0f) return false;
  state->transit(enemy, StateID::kDead, nullptr);
  return true;
}

}  // namespace

// Death is tested first, so a creature without life never starts a shake. As with deadCheck, true
// tells exec to return at once. Flick and Disappear call deadCheck alone: Flick would otherwise
// enter itself again, and a fold is not broken off for a shake.
bool State::commonChecks(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return true;
  if (!enemy->isShakeOffTime(false)) return false;
  transit(enemy, StateID::kFlick, nullptr);
  return true;
}

void FSM::init(EnemyBase*) {
  // The count goes in before the registrations. A new state needs its own registerState call here
  // as well as an id, or a transit to that id has no state behind it.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StatePress());
  registerState(new StateStay());
  registerState(new StateAppear());
  registerState(new StateDisappear());
  registerState(new StateWait());
  registerState(new StateMoveGround());
  registerState(new StateMoveWater());
  registerState(new StateFlick());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stop(enemy);
  enemy->setBattleSoundPaused();
  enemy->startMotion(Motion::kDeath, nullptr);
}

// The object outlives its last breath by one motion: kill waits for the end key, so the death
// motion must deliver that key for the body to go.
void StateDead::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->landingEffect(0.5f, 0.55f);
  } else if (key == kEnd) {
    enemy->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// Press: a tuff landed on it.
void StatePress::init(EnemyBase* enemy, void*) {
  // The press kills whatever life was left, so life is zeroed here and deathProcedure runs on a
  // creature that already has none.
  enemy->mLife = 0.0f;
  enemy->deathProcedure();
  stop(enemy);
  enemy->setBattleSoundPaused();
  enemy->startMotion(Motion::kSquashed, nullptr);
  obj(enemy)->landingEffect(0.75f, 0.0f);
}

void StatePress::exec(EnemyBase* enemy) {
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->landingEffect(0.0f, 0.55f);
  } else if (key == kEnd) {
    enemy->kill(nullptr);
  }
}

void StatePress::cleanup(EnemyBase*) {}

// Stay: hidden in its disguise.
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  begin(enemy);
  // The flag, mass and hiding changes made here are taken back in cleanup. Anything added to one
  // needs its counterpart in the other, or it lasts into Appear and the states after it.
  enemy->mFlagsA &= ~EnemyFlagA::kLifeGauge;
  enemy->mFlagsA |= EnemyFlagA::kNoStone;
  s->mIsHidden = true;
  enemy->setBattleSoundOff();
  enemy->setZeroMass();
  enemy->mFlagsA &= ~EnemyFlagA::kFullAnim;
  stop(enemy);
  // Starting the unfold and stopping it at once holds its opening pose as the disguise. Appear
  // starts the same motion again and lets it run.
  enemy->startMotion(Motion::kUnfold, nullptr);
  enemy->stopMotion();
  if (enemy->mWaterBox != nullptr) enemy->fadeWaterEffect();
}

void StateStay::exec(EnemyBase* enemy) {
  // Nearness is the one way out that this exec offers; life and shake-off are first tested in
  // Appear.
  if (obj(enemy)->isSomeoneNear()) transit(enemy, StateID::kAppear, nullptr);
}

void StateStay::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  enemy->mFlagsA |= EnemyFlagA::kLifeGauge;
  obj(enemy)->mIsHidden = false;
  enemy->restoreMass();
  enemy->mFlagsA |= EnemyFlagA::kFullAnim;
  // The water box is read afresh, so the effect depends on where the creature is now, not on
  // whether init faded one.
  if (enemy->mWaterBox != nullptr) enemy->createWaterEffect();
}

// Appear: it unfolds.
void StateAppear::init(EnemyBase* enemy, void*) {
  begin(enemy);
  stop(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kUnfold, nullptr);
  obj(enemy)->landingEffect(0.35f, 0.0f);
}

void StateAppear::exec(EnemyBase* enemy) {
  if (commonChecks(enemy)) return;
  // The ground run follows even in water: its exec sees the water box on the first frame and
  // passes on to MoveWater.
  if (keyEvent(enemy) == kEnd) transit(enemy, StateID::kMoveGround, nullptr);
}

void StateAppear::cleanup(EnemyBase*) {}

// Disappear: it folds away.
void StateDisappear::init(EnemyBase* enemy, void*) {
  begin(enemy);
  stop(enemy);
  enemy->setBattleSoundPaused();
  enemy->startMotion(Motion::kFold, nullptr);
  obj(enemy)->hidingBubbles();
}

void StateDisappear::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->landingEffect(0.35f, 0.0f);
  } else if (key == kEnd) {
    transit(enemy, StateID::kStay, nullptr);
  }
}

void StateDisappear::cleanup(EnemyBase*) {}

// Wait: a pause after a run.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  begin(enemy);
  const Parms::ProperParms& p = s->proper();
  // The timer gets a random head start and exec waits for it to pass the maximum. With pause times
  // of 1 and 3, a draw of 0.5 starts it at 1 and leaves a pause of 2; a draw of 0 leaves the full
  // 3.
  s->mStateTimer = random01() * (p.mPauseTimeMax() - p.mPauseTimeMin());
  stop(enemy);
  enemy->startMotion(Motion::kPause, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  if (commonChecks(enemy)) return;
  Obj* s = obj(enemy);
  // Once the time is up this choice is repeated each frame until the end key, so the last hiding
  // and water tests decide.
  if (s->mStateTimer > s->proper().mPauseTimeMax()) {
    if (s->shouldHide()) {
      s->mNextState = StateID::kDisappear;
    } else {
      s->mNextState = enemy->mWaterBox != nullptr ? StateID::kMoveWater : StateID::kMoveGround;
    }
    enemy->finishMotion();
  }
  s->mStateTimer += frameTime();
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, s->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// MoveGround: a run on land.
void StateMoveGround::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  // The two runs do their own reset instead of calling begin, with pickRun in the place of
  // updateMoveSpeed.
  s->mStateTimer = 0.0f;
  s->mNextState = -1;
  s->pickRun();
  enemy->startMotion(Motion::kRun, nullptr);
  s->landingEffect(0.28f, 0.0f);
}

void StateMoveGround::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  // Comes before the checks, so it also runs on the frame that leaves for Dead or Flick.
  s->moveStep();
  if (commonChecks(enemy)) return;
  const Parms::ProperParms& p = s->proper();
  // Hiding wins over a pause, a pause over water, and water over another run. With a pause chance
  // of 0.3, a draw of 0.2 pauses and 0.5 goes on. The draw is repeated each frame until the end
  // key, and the last one counts.
  if (s->mStateTimer > p.mRunTimeMax()) {
    if (s->shouldHide()) {
      s->mNextState = StateID::kDisappear;
    } else if (random01() < p.mPauseChance()) {
      s->mNextState = StateID::kWait;
    } else if (enemy->mWaterBox != nullptr) {
      stop(enemy);
      s->mNextState = StateID::kMoveWater;
    } else {
      // Naming its own state asks for a fresh run: init zeroes the timer and calls pickRun again.
      s->mNextState = StateID::kMoveGround;
    }
    enemy->finishMotion();
  } else if (enemy->mWaterBox != nullptr) {
    // Meeting water cuts the run short, with no hiding test and no pause draw.
    stop(enemy);
    s->mNextState = StateID::kMoveWater;
    enemy->finishMotion();
  } else {
    const EnemyParmsBase::Parms& g = enemy->parms()->mGeneral;
    enemy->walkToTarget(s->mMoveTarget, s->mMoveSpeed, g.mTurnRate(), g.mMaxTurnAngle());
  }
  s->mStateTimer += frameTime();
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, s->mNextState);
}

void StateMoveGround::cleanup(EnemyBase*) {}

// MoveWater: a swim.
void StateMoveWater::init(EnemyBase* enemy, void*) {
  Obj* s = obj(enemy);
  s->mStateTimer = 0.0f;
  s->mNextState = -1;
  s->pickRun();
  enemy->startMotion(Motion::kSwim, nullptr);
}

void StateMoveWater::exec(EnemyBase* enemy) {
  Obj* s = obj(enemy);
  s->moveStep();
  if (commonChecks(enemy)) return;
  const Parms::ProperParms& p = s->proper();
  // Tested first and on each frame, so hiding can end a swim at once, while the ground run asks
  // only after its time is up.
  if (s->shouldHide()) {
    s->mNextState = StateID::kDisappear;
    enemy->finishMotion();
  } else if (enemy->mWaterBox != nullptr && s->mStateTimer <= p.mRunTimeMax()) {
    enemy->walkToTarget(s->mMoveTarget, s->mMoveSpeed, p.mWaterTurnRate(), p.mWaterMaxTurn());
  } else if (enemy->mWaterBox != nullptr) {
    // Still in water with the time used up, it starts another run inside this state, so the swim
    // motion plays on without a restart.
    s->mStateTimer = 0.0f;
    s->pickRun();
  } else {
    stop(enemy);
    s->mNextState = StateID::kMoveGround;
    enemy->finishMotion();
  }
  s->mStateTimer += frameTime();
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, s->mNextState);
}

void StateMoveWater::cleanup(EnemyBase*) {}

// Flick: shaking off the clinging tuffs.
void StateFlick::init(EnemyBase* enemy, void*) {
  begin(enemy);
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  stop(enemy);
  enemy->startMotion(Motion::kShake, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  Obj* s = obj(enemy);
  // Rewritten each frame, so the state after the shake follows the water box as it is at the end
  // key.
  s->mNextState = enemy->mWaterBox != nullptr ? StateID::kMoveWater : StateID::kMoveGround;
  enemy->finishMotion();
  s->mStateTimer += frameTime();
  const EnemyParmsBase::Parms& g = enemy->parms()->mGeneral;
  const int key = keyEvent(enemy);
  if (key == 2) {
    // The flag stays up from key 2 to key 4, around the flicks at key 3.
    enemy->mFlagsA |= EnemyFlagA::kInstantDamage;
    s->landingEffect(0.6f, 0.55f);
  } else if (key == 3) {
    // Captains and tuffs nearby are chosen by range, the clinging tuffs by rate; force and damage
    // are the same for all three calls.
    EnemyFunc::flickNearbyNavi(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    EnemyFunc::flickNearbyTuff(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kOwnFacing);
    enemy->mInstantDamage = 0.0f;
  } else if (key == 4) {
    enemy->mFlagsA &= ~EnemyFlagA::kInstantDamage;
  } else if (key == kEnd) {
    transitAtMotionEnd(enemy, s->mNextState);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

}  // namespace Game::Sokkuri
