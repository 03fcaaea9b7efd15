// The Fuefuki's nine states.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/Fuefuki.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Fuefuki {

namespace {

using EnemyTargeting::keyEvent;

// Runs the enemy's cycle of landing, waiting, turning, walking and whistling until it leaps away,
// stays gone for a while and lands again. Most states write a choice to mNextState and finish the
// motion, and the change happens at the motion's end key, so a later choice can still replace an
// earlier one. mStateTimer is restarted by the states that measure time, while mWhistleTimer runs
// on across them. mExposed tells whether a press can throw it into the struggle, and in the leap
// it also separates the ground part from the air part.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kPi = 3.1415927f;
constexpr float kAllRound = -1000.0f;
constexpr float kLeapSpeed = 1500.0f;
constexpr std::uint32_t kWhistleEndSound = 0x596D;
// Enemy flag bits: away, drawn life gauge, petrification put off, and
// immune to it.
constexpr std::uint32_t kAway = EnemyFlagA::kFlying;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
const Parms::ProperParms& proper(EnemyBase* enemy) { return obj(enemy)->fuefukiParms()->mProperParms; }

void stopFlat(EnemyBase* enemy) {
  // The y part is left alone, so stopping on the ground does not disturb vertical movement.
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

void finishTo(Obj* f, int next) {
  f->mNextState = next;
  f->finishMotion();
}

// The checks every state out on the ground makes after its own, later
// ones overwriting earlier ones: whistle, leave, die.
void priorities(Obj* f) {
  // All three tests run each tick, so with several true the last one stands: a dying enemy that is
  // also due to whistle ends in kDead.
  if (f->isWhistleTime()) finishTo(f, StateID::kWhisle);
  if (f->shouldEscape()) finishTo(f, StateID::kJump);
  if (f->mLife <= 0.0f) finishTo(f, StateID::kDead);
}

void timers(Obj* f, bool whistle) {
  f->mStateTimer += frameTime();
  // The whistling state passes false, so the interval to the next call does not run during the
  // call itself.
  if (whistle) f->mWhistleTimer += frameTime();
}

void endOfMotion(State* state, EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) state->transitAtMotionEnd(enemy, obj(enemy)->mNextState);
}

Vector3f leap(EnemyBase* enemy) {
  // A mFaceDir of 0 sends it along z at the full 1500, and a quarter turn along x. The height part
  // is taken over unchanged.
  return Vector3f(sinByTable(enemy->mFaceDir) * kLeapSpeed, enemy->mTargetVelocity.y,
                  cosByTable(enemy->mFaceDir) * kLeapSpeed);
}

void flickAll(EnemyBase* enemy) {
  const EnemyParmsBase::Parms& g = general(enemy);
  // The first two calls work by distance, and the third deals with tuffs clinging to the body, for
  // which mShakeOffRate takes the place of a range.
  EnemyFunc::flickNearbyNavi(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kAllRound);
  EnemyFunc::flickNearbyTuff(enemy, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), kAllRound);
  EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kAllRound);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateLand());
  registerState(new StateJump());
  registerState(new StateWait());
  registerState(new StateTurn());
  registerState(new StateWalk());
  registerState(new StateWhisle());
  registerState(new StateStruggle());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  enemy->mFlagsA &= ~EnemyFlagA::kCulling;
  stopFlat(enemy);
  enemy->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

void StateDead::cleanup(EnemyBase*) {}

// Stay: away and unseen.
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mExposed = false;
  f->resetAppearTimer();
  f->mStateTimer = 0.0f;
  enemy->mFlagsA &= ~(kAway | EnemyFlagA::kCulling | EnemyFlagA::kLifeGauge | EnemyFlagA::kStoneDeferred |
                      EnemyFlagA::kNoStone);
  enemy->mFlagsA |= kAway | EnemyFlagA::kNoStone;
  enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  // The landing motion is started and at once stopped, which keeps it from playing while the enemy
  // is away; StateLand::init starts it afresh.
  enemy->startMotion(Motion::kLand, nullptr);
  enemy->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  f->mStateTimer += frameTime();
  // This is the one way out that the state itself takes: neither life nor nearby creatures are
  // checked while it is away.
  if (f->mStateTimer > proper(f).mAwayTime()) transit(enemy, StateID::kLand, nullptr);
}

void StateStay::cleanup(EnemyBase*) {}

// Land: dropping in round the home.
void StateLand::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mExposed = false;
  // Unlike most states this one begins with a real next state, so a landing in which nothing else
  // is decided leads to kWait.
  f->mNextState = StateID::kWait;
  f->mStateTimer = 0.0f;
  f->resetAppearTimer();
  f->resetWhistleTimer(true);
  // The interval test is strict, so the added frame lets a mFirstWhistle of 0 count as due at the
  // first check. Land does not advance this timer again, so a longer delay runs on in the states
  // that follow.
  f->mWhistleTimer += frameTime();
  f->chooseTargetPoint(true);
  // It is put straight onto the chosen point, which is why chooseTargetPoint has to run first.
  f->mPosition = f->mTargetPoint;
  f->mFaceDir = static_cast<float>(qstl::rng::rand()) * (2.0f * kPi) * (1.0f / 32768.0f);
  f->mRotation.y = f->mFaceDir;
  enemy->mFlagsA &= ~(kAway | EnemyFlagA::kCulling | EnemyFlagA::kStoneDeferred | EnemyFlagA::kNoStone);
  enemy->mFlagsA |= EnemyFlagA::kStoneDeferred;
  stopFlat(enemy);
  const bool plain = proper(f).mPlainLandChance() > static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f);
  enemy->startMotion(plain ? Motion::kLand : Motion::kLand2, nullptr);
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  // Leaving goes before whistling here, as in the other states, but through an else, so just one
  // of them is chosen per tick.
  if (f->shouldEscape()) {
    finishTo(f, StateID::kJump);
  } else if (f->isWhistleTime()) {
    finishTo(f, StateID::kWhisle);
  }
  const int key = keyEvent(enemy);
  if (key == 2) {
    enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
    enemy->mFlagsA |= EnemyFlagA::kLifeGauge;
    f->createLandingEffect(0.85f);
    if (enemy->inWater()) enemy->createWaterEffect();
  } else if (key == 3) {
    // From key 3 on a press can start the struggle; before that pressCallback turns it away.
    f->mExposed = true;
    enemy->mFlagsA |= EnemyFlagA::kCulling;
  } else if (key == kEnd) {
    transitAtMotionEnd(enemy, f->mNextState);
  }
}

void StateLand::cleanup(EnemyBase* enemy) {
  // Repeats what key 2 does to these flags, so they end up right even if the landing is cut short.
  enemy->mFlagsA &= ~(EnemyFlagA::kStoneDeferred | EnemyFlagA::kNoStone);
  enemy->mFlagsA |= EnemyFlagA::kLifeGauge;
  // StateTurn and StateWalk do not pick a point on entry, so one must be ready before they run.
  obj(enemy)->chooseTargetPoint(false);
}

// Jump: leaping away.
void StateJump::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  // Set until key 3, this marks the part still on the ground, where a press or death can stop the
  // leap.
  f->mExposed = true;
  f->mNextState = -1;
  f->mStateTimer = 0.0f;
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  stopFlat(enemy);
  enemy->startMotion(Motion::kJump, nullptr);
}

void StateJump::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  if (f->mExposed) {
    stopFlat(enemy);
    if (enemy->mLife <= 0.0f) {
      transit(enemy, StateID::kDead, nullptr);
      return;
    }
  } else {
    // Once in the air the velocity is renewed each tick, and clinging tuffs are shaken off again
    // and again.
    enemy->mTargetVelocity = leap(enemy);
    EnemyFunc::flickStickTuff(enemy, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), kAllRound);
  }
  // The timer is raised after this test, so with mJumpTime 0 the motion is told to finish on the
  // second tick, not the first.
  if (f->mStateTimer > proper(f).mJumpTime()) enemy->finishMotion();
  f->mStateTimer += frameTime();
  const int key = keyEvent(enemy);
  if (key == 2) {
    enemy->mFlagsA |= EnemyFlagA::kNoStone;
  } else if (key == 3) {
    f->mExposed = false;
    enemy->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kLifeGauge);
    enemy->mFlagsA |= kAway;
    enemy->mTargetVelocity = leap(enemy);
    // Writing the real velocity as well gives the full leap speed at once, without building up to
    // it.
    enemy->mVelocity = enemy->mTargetVelocity;
    flickAll(enemy);
    enemy->mInstantDamage = 0.0f;
    f->createLandingEffect(0.7f);
    if (enemy->inWater()) enemy->fadeWaterEffect();
  } else if (key == kEnd) {
    transit(enemy, StateID::kStay, nullptr);
  }
}

// StateStay::init sets this flag again, so it is dropped here for the sake of a leap that ends in
// another state.
void StateJump::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kNoStone; }

// Wait.
void StateWait::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mNextState = -1;
  f->mStateTimer = 0.0f;
  enemy->setBattleSoundLinked();
  stopFlat(enemy);
  enemy->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  // The timer is still 0 on the first tick and passes this test on the second, so the wait lasts
  // about as long as its motion takes to finish.
  if (f->mStateTimer > 0.0f) finishTo(f, StateID::kTurn);
  priorities(f);
  timers(f, true);
  endOfMotion(this, enemy);
}

void StateWait::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Turn: toward the next point.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mStateTimer = 0.0f;
  f->mNextState = -1;
  enemy->setBattleSoundLinked();
  stopFlat(enemy);
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  // The limit is 30 degrees in radians, on either side. The turn goes on each tick while the
  // motion plays out, so it usually faces the point more closely by the time it walks.
  if (musl_fabsf(f->turnToward(f->mTargetPoint)) <= 0.5235988f) finishTo(f, StateID::kWalk);
  priorities(f);
  timers(f, true);
  endOfMotion(this, enemy);
}

void StateTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Walk: to the next point.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mNextState = -1;
  f->mStateTimer = 0.0f;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  const EnemyParmsBase::Parms& g = general(enemy);
  if (enemy->isFinishMotion()) {
    // Once the motion is finishing it stands still and arrival is not judged again, though
    // priorities can still change the next state.
    stopFlat(enemy);
  } else {
    enemy->walkToTarget(f->mTargetPoint, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    // The time limit frees it from a point it cannot reach.
    if (f->reachedTarget() || f->mStateTimer > 5.0f) {
      // With followers it turns straight to the next point and skips the wait.
      finishTo(f, f->mFollowerCountdown > 0.0f ? StateID::kTurn : StateID::kWait);
    }
  }
  priorities(f);
  timers(f, true);
  endOfMotion(this, enemy);
}

void StateWalk::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  // Picked on leaving, whatever the next state is, so the following turn has a new point across
  // the home.
  obj(enemy)->chooseTargetPoint(false);
}

// Whisle: the call.
void StateWhisle::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  f->mNextState = -1;
  f->mStateTimer = 0.0f;
  f->startWhistle();
  enemy->setBattleSoundLinked();
  stopFlat(enemy);
  enemy->startMotion(Motion::kWhistle, nullptr);
}

void StateWhisle::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  f->whistleStep();
  if (f->mStateTimer > 3.0f) finishTo(f, f->mFollowerCountdown > 0.0f ? StateID::kTurn : StateID::kWait);
  // These checks stand in for priorities, leaving out the whistle interval, which has no place
  // during a call. Their order again lets death win.
  if (f->shouldEscape()) finishTo(f, StateID::kJump);
  if (f->mLife <= 0.0f) finishTo(f, StateID::kDead);
  timers(f, false);
  endOfMotion(this, enemy);
}

void StateWhisle::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  // Done on leaving and not at the end of the motion, so a press that cuts the call short also
  // clears its growth and effects.
  obj(enemy)->stopWhistle();
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(kWhistleEndSound);
}

// Struggle: pressed while out.
void StateStruggle::init(EnemyBase* enemy, void*) {
  Obj* f = obj(enemy);
  // Further presses are turned away while it struggles, so they cannot restart the state and its
  // timer.
  f->mExposed = false;
  f->mNextState = -1;
  f->mStateTimer = 0.0f;
  enemy->setBattleSoundLinked();
  stopFlat(enemy);
  enemy->startMotion(Motion::kStruggle, nullptr);
}

void StateStruggle::exec(EnemyBase* enemy) {
  Obj* f = obj(enemy);
  // With mStruggleTime 8, clinging tuffs can hold it for up to 8, while one with none left breaks
  // free after 3. Death ends the struggle at once, though the motion is still played out.
  if (enemy->mLife <= 0.0f || (enemy->mStuckCount == 0 && f->mStateTimer > 3.0f) ||
      f->mStateTimer > proper(f).mStruggleTime()) {
    enemy->finishMotion();
  }
  timers(f, true);
  if (keyEvent(enemy) == kEnd) transit(enemy, enemy->mLife <= 0.0f ? StateID::kDead : StateID::kJump, nullptr);
}

void StateStruggle::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  // The leap that follows is open to a press until its key 3, so the flag is given back here.
  obj(enemy)->mExposed = true;
}

}  // namespace Game::Fuefuki
