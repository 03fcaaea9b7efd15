// The frogs' ten states: sitting and looking about, turning toward prey,
// the leap (take-off, the hang at the top, the drop and the landing), the
// failed leap, the way home and death.
#include "Game/Frog.h"

#include "Game/EnemyTargeting.h"
#include "efx/efxEnemyFamily.h"
#include "musl_math.h"
#include "qstl/os/rng.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Frog {

namespace {

// Drives the frog as a state machine in which each state's init sets flags, motion and velocity,
// exec reads the motion's key events, and cleanup undoes flags and may leave a leap target. States
// talk to each other through fields on the object: mNextState holds a decision until the motion
// ends, mTargetPosition carries the leap's goal, and mJumpTimer and mCrushArmed follow the flight.
// A leap runs kJump, kJumpWait, kFall, kAttack, and from there to kWait, kTurnToHome or kDead. The
// turning and homeward states store their choice and finish the motion, while the others mostly
// transit directly.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
// Turns degrees into radians: the first factor is 1/180, so 90 degrees becomes about 1.5708.
constexpr float kDegree = 0.0055555557f * 3.1415927f;

Obj* frog(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
float rnd() { return static_cast<float>(qstl::rng::rand()) / 32768.0f; }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }
void stopMoving(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

// Where a decided state goes once its motion has played out: shaking off
// clinging tuffs with a leap, dying.
void decideCommon(Obj* f) {
  // Callers run this after their own decision, so a leap or death found here replaces what they
  // put in mNextState. Death is tested last and therefore wins when both hold in the same tick.
  if (f->isShakeOffTime(false)) {
    f->mNextState = StateID::kJump;
    f->finishMotion();
  }
  if (f->mLife <= 0.0f) {
    f->mNextState = StateID::kDead;
    f->finishMotion();
  }
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateTurn());
  registerState(new StateJump());
  registerState(new StateJumpWait());
  registerState(new StateFall());
  registerState(new StateAttack());
  registerState(new StateFail());
  registerState(new StateTurnToHome());
  registerState(new StateGoHome());
}

// Dead: the death motion, a thud at its key 2, gone at its end.
void StateDead::init(EnemyBase* enemy, void*) {
  // Both flags are cleared here because death can be entered from several states that leave them
  // set differently.
  enemy->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  stopMoving(enemy);
  enemy->deathProcedure();
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  const int key = keyEvent(f);
  if (key == 2) f->landSmall(f->getDownSmokeScale());
  if (key == kEnd) f->kill(nullptr);
}

// Wait: an idle, then a look about; prey in reach is leapt at, other prey
// turned toward.
void StateWait::init(EnemyBase* enemy, void*) {
  stopMoving(enemy);
  enemy->mTargetCreature = nullptr;
  // A fresh draw is made on each entry, including when the state re-enters itself. A draw of 6553
  // gives 0.19998 and picks kIdle2, while 6554 gives 0.20001 and picks kIdle, so about one idle in
  // five is the second one.
  enemy->startMotion(0.2f > rnd() ? Motion::kIdle2 : Motion::kIdle, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // Death and shaking off are tested on every tick, ahead of the key event, so they cut the idle
  // short. Prey is looked for once the idle has played to its end.
  if (f->mLife <= 0.0f) {
    transit(f, StateID::kDead, nullptr);
    return;
  }
  if (f->isShakeOffTime(false)) {
    // This leap has no prey, so the frog's own position is the goal handed to adjustJumpTarget.
    f->mTargetPosition = f->mPosition;
    f->adjustJumpTarget();
    transit(f, StateID::kJump, nullptr);
    return;
  }
  if (keyEvent(f) != kEnd) return;
  Creature* prey = f->findPrey();
  if (prey == nullptr) {
    // Re-entering the same state restarts the idle through init, which is what brings about the
    // next look for prey.
    transit(f, StateID::kWait, nullptr);
    return;
  }
  f->mTargetCreature = prey;
  f->mAlertTimer = 0.0f;
  if (f->inReach(prey)) {
    f->mTargetPosition = prey->getPosition();
    f->adjustJumpTarget();
    transit(f, StateID::kJump, nullptr);
    return;
  }
  // Prey straight ahead but out of reach gives nothing to turn toward, so the frog idles again.
  // Both states clear mTargetCreature in init, and the prey found here is looked up anew.
  transit(f, f->nearlyFacing(prey) ? StateID::kWait : StateID::kTurn, nullptr);
}

// Turn: toward the prey until it is in reach or straight ahead.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* f = frog(enemy);
  // The value -1 means nothing is decided yet. Clearing mTargetCreature as well lets cleanup tell
  // a leap at prey from a leap that merely shakes off tuffs.
  f->mNextState = -1;
  f->mTargetCreature = nullptr;
  stopMoving(f);
  f->setBattleSoundLinked();
  f->startMotion(Motion::kTurn, nullptr);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // The search runs on every tick, also after finishMotion, so the decision can still change until
  // the end key arrives. Prey that vanishes after a leap was chosen turns kJump back into kWait.
  Creature* prey = f->findPrey();
  if (prey == nullptr) {
    f->mNextState = StateID::kWait;
    f->finishMotion();
  } else {
    f->mAlertTimer = 0.0f;
    // Reach and facing are judged before this tick's turn.
    const bool reach = f->inReach(prey);
    const bool facing = f->nearlyFacing(prey);
    f->turnToward(prey->getPosition());
    if (reach) {
      f->mTargetCreature = prey;
      f->mNextState = StateID::kJump;
      f->finishMotion();
    } else if (facing) {
      f->mNextState = StateID::kWait;
      f->finishMotion();
    }
  }
  // This has to follow the prey checks, or they would overwrite a leap or death chosen here.
  decideCommon(f);
  if (keyEvent(f) == kEnd) transitAtMotionEnd(f, f->mNextState);
}

void StateTurn::cleanup(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  f->setBattleSoundPaused();
  // The leap's goal is worked out on leaving, so it uses where the prey stands now and not where
  // it stood when the leap was decided. Without a target creature the leap was chosen by
  // decideCommon and aims at the frog's own position.
  if (f->mNextState != StateID::kJump) return;
  f->mTargetPosition = f->mTargetCreature != nullptr ? f->mTargetCreature->getPosition() : f->mPosition;
  f->adjustJumpTarget();
}

// Jump: the take-off at key 2; with tuffs clinging it may fail at once.
void StateJump::init(EnemyBase* enemy, void*) {
  Obj* f = frog(enemy);
  f->mFlagsA &= ~EnemyFlagA::kCulling;
  stopMoving(f);
  f->setBattleSoundLinked();
  // The random draw is made just when tuffs cling. With a rate of 0.3, a draw of 0.25 fails the
  // leap and 0.3 does not. The return keeps the take-off effect and motion from starting over
  // those of kFail.
  if (f->mStuckCount > 0 && f->proper().mFailRate() > rnd()) {
    transit(f, StateID::kFail, nullptr);
    return;
  }
  efx::Arg at(f->mPosition);
  f->mPotaEffect.create(&at);
  f->startMotion(Motion::kJump, nullptr);
}

void StateJump::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  const int key = keyEvent(f);
  if (key == 2) f->startJump();
  if (key == kEnd) transit(f, StateID::kJumpWait, nullptr);
}

void StateJump::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
  // The flag does not carry over from here: StateJumpWait::init sets kFlying again for its own
  // stay in the air.
  enemy->mFlagsA &= ~EnemyFlagA::kFlying;
}

// Jumpwait: in the air until the air time is over.
void StateJumpWait::init(EnemyBase* enemy, void*) {
  enemy->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kHold, nullptr);
}

void StateJumpWait::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // Nothing in this state advances mJumpTimer, it is just compared. The hang motion is then played
  // out, so the drop begins at its end key, somewhat after the air time itself has passed.
  if (f->mJumpTimer > f->proper().mAirTime()) f->finishMotion();
  if (keyEvent(f) == kEnd) transit(f, StateID::kFall, nullptr);
}

void StateJumpWait::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
}

// Fall: straight down, crushing what stands below, until it lands.
void StateFall::init(EnemyBase* enemy, void*) {
  Obj* f = frog(enemy);
  // Crushing is armed for the drop alone. Both cleanup and StateAttack::init disarm it, so it also
  // ends when the fall is left for another state.
  f->mCrushArmed = true;
  stopMoving(f);
  f->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kCulling);
  f->setBattleSoundLinked();
  f->startMotion(Motion::kDrop, nullptr);
  // The speed is written to mVelocity directly, since stopMoving has just zeroed the target
  // velocity. A mDropSpeed of 400 gives a y of -400 with no sideways part.
  f->mVelocity = Vector3f(0.0f, -f->proper().mDropSpeed(), 0.0f);
}

void StateFall::exec(EnemyBase* enemy) {
  // Touching the floor ends this state, not a key event, so the length of the drop motion does not
  // matter.
  if (enemy->onFloor()) transit(enemy, StateID::kAttack, nullptr);
}

void StateFall::cleanup(EnemyBase* enemy) {
  frog(enemy)->mCrushArmed = false;
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
}

// Attack: the landing; too far from home it turns back.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* f = frog(enemy);
  f->mCrushArmed = false;
  f->land();
  f->mAlertTimer = 0.0f;
  f->mFlagsA &= ~EnemyFlagA::kCulling;
  f->setBattleSoundLinked();
  stopMoving(f);
  f->startMotion(Motion::kLand, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  if (keyEvent(f) != kEnd) return;
  // Death goes before the distance check, so a frog killed far from home does not set off on the
  // way back. A distance exactly equal to mTerritory still counts as inside.
  if (f->mLife <= 0.0f) {
    transit(f, StateID::kDead, nullptr);
  } else if (f->homeDistance() > general(f).mTerritory()) {
    transit(f, StateID::kTurnToHome, nullptr);
  } else {
    transit(f, StateID::kWait, nullptr);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  frog(enemy)->fadePota();
  enemy->mFlagsA |= EnemyFlagA::kCulling;
  enemy->setBattleSoundPaused();
}

// Fail: the leap that did not come off.
void StateFail::init(EnemyBase* enemy, void*) {
  enemy->mInstantDamage = 0.0f;
  stopMoving(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kFail, nullptr);
}

void StateFail::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  if (keyEvent(f) != kEnd) return;
  // The order decides between conditions that hold together: death, then another try at shaking
  // off, then the way home. A renewed leap passes through StateJump::init and can fail again while
  // tuffs still cling.
  if (f->mLife <= 0.0f) {
    transit(f, StateID::kDead, nullptr);
  } else if (f->isShakeOffTime(false)) {
    transit(f, StateID::kJump, nullptr);
  } else if (f->homeDistance() > general(f).mTerritory()) {
    transit(f, StateID::kTurnToHome, nullptr);
  } else {
    transit(f, StateID::kWait, nullptr);
  }
}

void StateFail::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Turntohome: toward home until it lies within the attack angle.
void StateTurnToHome::init(EnemyBase* enemy, void*) {
  frog(enemy)->mNextState = -1;
  stopMoving(enemy);
  enemy->startMotion(Motion::kTurn, nullptr);
}

void StateTurnToHome::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // The angle is taken before this tick's turn, so a turn that brings home within the limit is
  // noticed one tick later. A mAttackAngle of 15 allows about 0.262 radians to either side.
  const float before = musl_fabsf(f->angleTo(f->mHomePosition));
  f->turnToward(f->mHomePosition);
  if (before <= general(f).mAttackAngle() * kDegree) {
    f->mNextState = StateID::kGoHome;
    f->finishMotion();
  }
  decideCommon(f);
  if (keyEvent(f) == kEnd) transitAtMotionEnd(f, f->mNextState);
}

void StateTurnToHome::cleanup(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // Here kJump can come just from decideCommon, so the leap is for shaking off and goes up from
  // where the frog stands.
  if (f->mNextState == StateID::kJump) f->mTargetPosition = f->mPosition;
}

// Gohome: hops toward home, airborne between its keys 2 and 3; after
// 7.5 s without arriving the spot ahead becomes home.
void StateGoHome::init(EnemyBase* enemy, void*) {
  Obj* f = frog(enemy);
  f->mNextState = -1;
  f->mHopInAir = false;
  // The timer that measures air time in a leap counts the time spent on the way home here, so it
  // has to start from zero.
  f->mJumpTimer = 0.0f;
  f->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  stopMoving(f);
  f->startMotion(Motion::kHop, nullptr);
}

void StateGoHome::exec(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  const EnemyParmsBase::Parms& g = general(f);
  if (f->mHopInAir) {
    f->walkToTarget(f->mHomePosition, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    const float dx = f->mHomePosition.x - f->mPosition.x;
    const float dz = f->mHomePosition.z - f->mPosition.z;
    // Distance is measured flat, without height: offsets of 30 and 40 give 50, which counts as
    // arrived for a mHomeRange of 60. Arrival is tested first, so home is not moved once it has
    // been reached.
    if (musl_sqrtf(dx * dx + dz * dz) < g.mHomeRange()) {
      f->mNextState = StateID::kWait;
      f->finishMotion();
    } else if (f->mJumpTimer > kGiveUpHome) {
      f->setHomeAhead();
    }
  } else {
    // Between hops the frog stands on the ground, and without this it would slide on with the
    // speed of the last hop.
    stopMoving(f);
  }
  decideCommon(f);
  f->mJumpTimer += frameTime();
  switch (keyEvent(f)) {
    case 2:
      f->mHopInAir = true;
      f->mFlagsA |= EnemyFlagA::kStoneDeferred;
      break;
    case 3:
      f->mHopInAir = false;
      f->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
      f->landSmall(0.5f);
      break;
    case kEnd:
      transitAtMotionEnd(f, f->mNextState);
      break;
    default:
      break;
  }
}

void StateGoHome::cleanup(EnemyBase* enemy) {
  Obj* f = frog(enemy);
  // The state can be left between keys 2 and 3, before key 3 has cleared the flag.
  f->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  if (f->mNextState != StateID::kJump) return;
  const float dx = f->mHomePosition.x - f->mPosition.x;
  const float dz = f->mHomePosition.z - f->mPosition.z;
  const float d = musl_sqrtf(dx * dx + dz * dz);
  const float reach = general(f).mAttackRange();
  // A leap chosen on the way goes toward home, cut to mAttackRange. With home 180 and 240 away, d
  // is 300, and a reach of 100 puts the goal 60 and 80 ahead. The second test keeps the division
  // from running with a zero distance.
  if (d < reach || d <= 0.0f) {
    f->mTargetPosition = f->mHomePosition;
  } else {
    f->mTargetPosition = Vector3f(f->mPosition.x + dx / d * reach, f->mPosition.y, f->mPosition.z + dz / d * reach);
  }
}

}  // namespace Game::Frog
