// The MiniHoudai's eleven states: death and rebirth, the lost look about,
// the volley, the shake-off, and the turns and walks toward a target,
// home or the next way point. The per-tick states decide every tick and
// finish their motion once they chose; the choice is taken at its end.
#include "Game/CameraMgr.h"
#include "Game/EnemyTargeting.h"
#include "Game/MiniHoudai.h"
#include "Game/RumbleMgr.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::MiniHoudai {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr float kDegree = 0.0055555557f * 3.1415927f;
constexpr float kHeading = 45.0f * kDegree;
constexpr std::uint32_t kDeathSe = 0x596b;

Obj* houdai(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
const EnemyParmsBase::Parms& general(Obj* h) { return h->parms()->mGeneral; }

// A choice this tick (-1: keep).
void choose(Obj* h, int next) {
  // A tick with no choice keeps an earlier one, and a later choice replaces it: if kAttack is
  // chosen and life runs out before the motion ends, kDead is what atEnd takes. The state itself
  // does not change here.
  if (next < 0) return;
  h->mNextState = next;
  h->finishMotion();
}

bool within(float angle, float limit) { return musl_fabsf(angle) <= limit; }

// The end of a motion: the chosen state (or the same motion again).
void atEnd(State* state, Obj* h) {
  if (keyEvent(h) == kEnd) state->transitAtMotionEnd(h, h->mNextState);
}

void footsteps(Obj* h) {
  const int key = keyEvent(h);
  if (key == 0) h->createFootSmoke(true);
  if (key == 2) h->createFootSmoke(false);
}

// The choice between the way point and home when no target is seen.
int wayOrHome(Obj* h) {
  // Inside the home range the way point is the goal, outside it home is. turnStep turns toward the
  // goal and returns the angle left, which picks walking up to 45 degrees off and turning on the
  // spot beyond that.
  if (h->homeDistance() < general(h).mHomeRange()) {
    return within(h->turnStep(h->mWaypointTarget), kHeading) ? StateID::kWalkPath : StateID::kTurnPath;
  }
  return within(h->turnStep(h->mHomePosition), kHeading) ? StateID::kWalkHome : StateID::kTurnHome;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateRebirth());
  registerState(new StateLost());
  registerState(new StateAttack());
  registerState(new StateFlick());
  registerState(new StateTurn());
  registerState(new StateTurnHome());
  registerState(new StateTurnPath());
  registerState(new StateWalk());
  registerState(new StateWalkHome());
  registerState(new StateWalkPath());
}

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->deathProcedure();
  stop(h);
  h->startMotion(Motion::kDead, nullptr);
  h->mDeadLightEffect.create(nullptr);
}

// Driven by the motion's keys alone: the crash at key 2, a smaller one at key 3, and the kill at
// the end. It makes no transition, so nothing here leads out of death.
void StateDead::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const int key = keyEvent(h);
  if (key == 2) {
    h->createDeadEffects();
    h->createDownEffect(h->mPosition, 1.0f);
    if (TSM::EnemyBase* sound = h->getJAIObject()) sound->startSound(kDeathSe);
    if (cameraMgr != nullptr) cameraMgr->startVibration(28, h->mPosition, 2);
    if (rumbleMgr != nullptr) rumbleMgr->startRumble(11, &h->mPosition, 2);
  } else if (key == 3) {
    h->createDownEffect(h->mPosition, 0.75f);
  } else if (key == kEnd) {
    h->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

void StateRebirth::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  h->mTargetCreature = nullptr;
  stop(h);
  h->startMotion(Motion::kRebirth, nullptr);
}

void StateRebirth::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const int key = keyEvent(h);
  if (key == 2) {
    h->shakeOff();
    // The flag is up just between keys 2 and 3. init and cleanup clear it too, so leaving the
    // state between those keys cannot leave it set.
    h->mFlagsA |= EnemyFlagA::kStoneDeferred;
  } else if (key == 3) {
    h->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
    h->createDownEffect(h->mPosition, 0.75f);
  } else if (key == kEnd) {
    transit(h, h->rebirthDecision(), nullptr);
  }
}

void StateRebirth::cleanup(EnemyBase* enemy) { enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred; }

void StateLost::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mTargetCreature = nullptr;
  stop(h);
  h->startMotion(Motion::kLost, nullptr);
}

void StateLost::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  // Neither death nor targets are looked at while this motion plays; decide settles the next state
  // when it ends.
  if (keyEvent(h) == kEnd) transit(h, h->decide(true, true), nullptr);
}

void StateLost::cleanup(EnemyBase*) {}

// Attack: the motion pauses while the gun rises to the target and while
// it comes back; the volley leaves at key 4.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mAlertTimer = 0.0f;
  h->mAttackTimer = 0.0f;
  stop(h);
  h->setBattleSoundLinked();
  h->startMotion(Motion::kAttack, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  ShellLauncher& gun = h->mLauncher;
  // A paused motion would not reach its end, so a dying houdai or one due to shake off must resume
  // before finishMotion can lead to the transition.
  if (h->mLife <= 0.0f || h->isShakeOffTime(false)) {
    if (h->isMotionStopped()) h->resumeMotion();
    h->finishMotion();
  }
  const int key = keyEvent(h);
  if (key == 2) {
    // The timer restarts with the pause. The resume test below needs it above 0, so the motion
    // stays stopped for at least this tick.
    h->mAttackTimer = 0.0f;
    h->stopMotion();
    gun.startAim();
    h->mChargeEffect.create(nullptr);
  } else if (key == 3) {
    h->createRecoilSmoke();
    h->mChargeEffect.fade();
  } else if (key == 4) {
    // Dying in the aiming pause lets the motion run out without a volley.
    if (!(h->isFinishMotion() && h->mLife <= 0.0f)) gun.fire();
  } else if (key == 5) {
    h->mAttackTimer = 0.0f;
    h->stopMotion();
    gun.startReturn();
  } else if (key == kEnd) {
    transit(h, h->decide(true, true), nullptr);
    // The state has been left, so the lines below must not go on steering the gun or the motion
    // for it.
    return;
  }
  // The target is refreshed each tick while the gun rises, so the aim follows mFireTarget as it
  // moves; during the return it is left alone.
  if (gun.isActive() && !gun.isReturning()) gun.setTarget(h->mFireTarget);
  // This one test ends both pauses, since the launcher raises the same flag when the gun has
  // reached the target angle and when it is back at rest.
  if (h->isMotionStopped() && gun.isAimDone() && h->mAttackTimer > 0.0f) {
    h->mAttackTimer = 0.0f;
    h->resumeMotion();
  }
  h->mAttackTimer += frameTime();
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->mAlertTimer = 0.0f;
  stop(h);
  h->setBattleSoundLinked();
  h->startMotion(Motion::kFlick, nullptr);
  // The faster rate is meant for this motion alone; cleanup puts 30 back, or the motions that
  // follow could keep running at 45.
  h->setMotionFrameRate(45.0f);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const int key = keyEvent(h);
  if (key == 2) h->shakeOff();
  if (key == kEnd) transit(h, h->decide(false, true), nullptr);
}

void StateFlick::cleanup(EnemyBase* enemy) {
  enemy->setBattleSoundPaused();
  enemy->setMotionFrameRate(30.0f);
}

// Turn: toward a target, the way point or home, on the spot.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mPathTimer = 0.0f;
  h->mNextState = -1;
  stop(h);
  // Linked here and paused in cleanup. StateAttack, StateFlick and StateWalk keep the same pair;
  // the home and path states have none.
  h->setBattleSoundLinked();
  h->startMotion(Motion::kTurn, nullptr);
}

// The checks run in order of urgency: death, shake-off, a target to fire at, a target to approach,
// then the way point or home. A seen target that is outside the attack angle but not lost leaves
// next at -1, so the turn goes on.
void StateTurn::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else if (h->findFireTarget()) {
    next = StateID::kAttack;
  } else if (Creature* target = h->findTarget()) {
    const float a = h->turnStep(target->getPosition());
    if (h->isTargetLost(target, a)) {
      next = StateID::kLost;
    } else if (within(a, general(h).mAttackAngle() * kDegree)) {
      next = StateID::kWalk;
    }
  } else {
    next = wayOrHome(h);
  }
  choose(h, next);
  atEnd(this, h);
}

void StateTurn::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateTurnHome::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  stop(h);
  h->startMotion(Motion::kTurn, nullptr);
}

void StateTurnHome::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else if (h->findFireTarget()) {
    next = StateID::kAttack;
  } else {
    // The result is not used: a target that is merely seen does not interrupt the turn home, while
    // one to fire at does, by the branch above.
    h->findTarget();
    if (within(h->turnStep(h->mHomePosition), kHeading)) next = StateID::kWalkHome;
  }
  choose(h, next);
  atEnd(this, h);
}

void StateTurnHome::cleanup(EnemyBase*) {}

void StateTurnPath::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  stop(h);
  h->startMotion(Motion::kTurn, nullptr);
}

void StateTurnPath::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->setHomeAhead();
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(true)) {
    next = StateID::kFlick;
  } else if (h->findFireTarget()) {
    next = StateID::kAttack;
  } else if (Creature* target = h->findTarget()) {
    // Unlike in StateTurn, a seen target ends this state either way, with kWalk inside the attack
    // angle and kTurn outside it. No test for a lost target is made here; StateTurn and StateWalk
    // make it on their own ticks.
    next = within(h->turnStep(target->getPosition()), general(h).mAttackAngle() * kDegree) ? StateID::kWalk
                                                                                            : StateID::kTurn;
  } else if (within(h->turnStep(h->mWaypointTarget), kHeading)) {
    next = StateID::kWalkPath;
  }
  choose(h, next);
  atEnd(this, h);
}

void StateTurnPath::cleanup(EnemyBase*) {}

// Walk: after a target, keeping it within the attack angle.
void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  // StateTurn and StateWalk restart mPathTimer, while the walks home and along the path add to it
  // and do not reset it.
  h->mPathTimer = 0.0f;
  h->mNextState = -1;
  h->setBattleSoundLinked();
  h->startMotion(Motion::kWalk, nullptr);
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const EnemyParmsBase::Parms& g = general(h);
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else if (h->homeDistance() > g.mTerritory()) {
    // Beyond the territory the chase is given up before a target is looked for, so no target can
    // draw the houdai further out.
    next = StateID::kLost;
  } else if (h->findFireTarget()) {
    next = StateID::kAttack;
  } else if (Creature* target = h->findTarget()) {
    const float a = h->turnStep(target->getPosition());
    if (h->isTargetLost(target, a)) {
      next = StateID::kLost;
    } else if (!within(a, g.mAttackAngle() * kDegree)) {
      next = StateID::kTurn;
    }
  } else if (h->homeDistance() >= g.mHomeRange()) {
    // With no target in sight the walk ends here, as both branches choose a state. Outside the
    // home range, the edge included, home is the goal; inside it, the way point is.
    next = within(h->turnStep(h->mHomePosition), kHeading) ? StateID::kWalkHome : StateID::kTurnHome;
  } else {
    next = within(h->turnStep(h->mWaypointTarget), kHeading) ? StateID::kWalkPath : StateID::kTurnPath;
  }
  choose(h, next);
  // The walk goes on after a choice, until the motion reaches its end; velocity and footsteps are
  // therefore handled after choose on every tick.
  h->walkVelocity();
  footsteps(h);
  atEnd(this, h);
}

void StateWalk::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

void StateWalkHome::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->startMotion(Motion::kWalk, nullptr);
}

void StateWalkHome::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  const EnemyParmsBase::Parms& g = general(h);
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(false)) {
    next = StateID::kFlick;
  } else {
    const bool near = h->homeDistance() < g.mHomeRange();
    // Steers home before anything is chosen, even inside the home range. The choices below ask
    // angleTo instead, so that the tick has a single turnStep.
    const float toHome = h->turnStep(h->mHomePosition);
    // Near home the state is always left: each of the three branches chooses something. Farther
    // out a target merely seen is ignored, and just a target to fire at or a heading more than 45
    // degrees off home brings a change.
    if (near) {
      if (h->findFireTarget()) {
        next = StateID::kAttack;
      } else if (Creature* target = h->findTarget()) {
        next = within(h->angleTo(target->getPosition()), g.mAttackAngle() * kDegree) ? StateID::kWalk
                                                                                      : StateID::kTurn;
      } else {
        next = within(h->angleTo(h->mWaypointTarget), kHeading) ? StateID::kWalkPath : StateID::kTurnPath;
      }
    } else if (h->findFireTarget()) {
      next = StateID::kAttack;
    } else if (!within(toHome, kHeading)) {
      next = StateID::kTurnHome;
    }
  }
  choose(h, next);
  h->walkVelocity();
  h->mPathTimer += frameTime();
  footsteps(h);
  atEnd(this, h);
}

void StateWalkHome::cleanup(EnemyBase*) {}

void StateWalkPath::init(EnemyBase* enemy, void*) {
  Obj* h = houdai(enemy);
  h->mNextState = -1;
  h->startMotion(Motion::kWalk, nullptr);
}

void StateWalkPath::exec(EnemyBase* enemy) {
  Obj* h = houdai(enemy);
  h->setHomeAhead();
  int next = -1;
  if (h->mLife <= 0.0f) {
    next = StateID::kDead;
  } else if (h->isShakeOffTime(true)) {
    next = StateID::kFlick;
  } else if (h->findFireTarget()) {
    next = StateID::kAttack;
  } else if (Creature* target = h->findTarget()) {
    next = within(h->turnStep(target->getPosition()), general(h).mAttackAngle() * kDegree) ? StateID::kWalk
                                                                                            : StateID::kTurn;
  } else if (!within(h->turnStep(h->mWaypointTarget), kHeading)) {
    next = StateID::kTurnPath;
  }
  choose(h, next);
  h->walkVelocity();
  // Time on the path counts half as much as time on the way home: 10 seconds here add 5, there 10.
  h->mPathTimer += 0.5f * frameTime();
  footsteps(h);
  atEnd(this, h);
}

void StateWalkPath::cleanup(EnemyBase*) {}

}  // namespace Game::MiniHoudai
