// The KumaKovodizo's seven states.
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/KumaKovodizo.h"
#include "TSM/EnemyBase.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"

namespace Game::KumaKovodizo {

namespace {

using EnemyTargeting::keyEvent;
using EnemyTargeting::kDegree;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kWaitSound = 0x596A;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
const EnemyParmsBase::Parms& general(EnemyBase* enemy) { return enemy->parms()->mGeneral; }

// Every state but dead and press starts its step with this.
bool deadCheck(State* state, EnemyBase* enemy) {
  // True from here means the state has already changed, so the caller must return at once and do
  // nothing more of its own step.
  if (enemy->mLife > 0.0f) return false;
  state->transit(enemy, StateID::kDead, nullptr);
  return true;
}

// mFollowPoint is read as it stands, so computeFollowPoint must have succeeded in the same step;
// otherwise this measures to an old point.
bool followPointNear(Obj* cub) {
  const float dx = cub->mFollowPoint.x - cub->mPosition.x;
  const float dz = cub->mFollowPoint.z - cub->mPosition.z;
  const float home = general(cub).mHomeRange();
  return dx * dx + dz * dz < home * home;
}

// The velocity along the facing, its height kept.
void alongFacing(EnemyBase* enemy, float speed) {
  // Facing 0 points along +z, matching the atan2Radian(dx, dz) used for turning, so sine goes to x
  // and cosine to z.
  enemy->mTargetVelocity.x = sinByTable(enemy->mFaceDir) * speed;
  enemy->mTargetVelocity.z = cosByTable(enemy->mFaceDir) * speed;
}

void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StatePress());
  registerState(new StateWait());
  registerState(new StateAttack());
  registerState(new StateFlick());
  registerState(new StateWalk());
  registerState(new StateWalkPath());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void*) {
  enemy->deathProcedure();
  stop(enemy);
  enemy->startMotion(Motion::kDeath, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Press: squashed flat at once.
void StatePress::init(EnemyBase* enemy, void*) {
  // A press can come with life left, so it is emptied here. exec leaves out deadCheck, which would
  // switch to kDead and start a second death motion.
  enemy->mLife = 0.0f;
  enemy->deathProcedure();
  stop(enemy);
  enemy->startMotion(Motion::kPressed, nullptr);
}

void StatePress::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Wait.
void StateWait::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->mFlagsA |= EnemyFlagA::kRestingStone;
  stop(enemy);
  enemy->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  Obj* cub = obj(enemy);
  if (enemy->isShakeOffTime(false)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  if (Creature* target = cub->findTarget()) {
    // Nothing switches here: the choice is stored and the motion asked to finish, and the transit
    // follows at its end. The choice is made again each step until then, so the latest one counts.
    cub->mNextState = cub->inBitingPosition(target) ? StateID::kAttack : StateID::kWalk;
    enemy->finishMotion();
  } else if (cub->computeFollowPoint()) {
    cub->mNextState = StateID::kWalkPath;
    enemy->finishMotion();
  }
  // Once finishing, the wait plays at 60 instead of 30 so that the cub reacts sooner; cleanup sets
  // the rate back.
  if (enemy->isFinishMotion()) enemy->setMotionFrameRate(60.0f);
  const int key = keyEvent(enemy);
  if (key == 2) {
    if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(kWaitSound);
  } else if (key == kEnd) {
    transitAtMotionEnd(enemy, cub->mNextState);
  }
}

void StateWait::cleanup(EnemyBase* enemy) {
  // The flag set in init is taken back here, so it does not outlast the wait, whichever way that
  // ends.
  enemy->mFlagsA &= ~EnemyFlagA::kRestingStone;
  enemy->setMotionFrameRate(30.0f);
}

// Attack.
void StateAttack::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  stop(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kBite, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  Obj* cub = obj(enemy);
  const int key = keyEvent(enemy);
  if (key == 2) {
    cub->bite();
  } else if (key == 3) {
    // The bite at key 2 comes first, then the stuck tuffs are killed with the poison damage passed
    // along. Should life run out, deadCheck ends the attack on the next step.
    EnemyFunc::killStickTuff(enemy, cub->cubParms()->mProperParms.mPoisonDamage());
  } else if (key == kEnd) {
    transit(enemy, cub->chooseNext(), nullptr);
  }
}

// Pausing in cleanup covers the early exits too, such as deadCheck or a press.
void StateAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// Flick.
void StateFlick::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  stop(enemy);
  enemy->startMotion(Motion::kShake, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  const int key = keyEvent(enemy);
  if (key == 2) {
    obj(enemy)->shakeOff();
  } else if (key == kEnd) {
    transit(enemy, obj(enemy)->chooseNext(), nullptr);
  }
}

// Walk: toward the target in sight.
void StateWalk::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateWalk::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  Obj* cub = obj(enemy);
  if (enemy->isShakeOffTime(false)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = general(enemy);
  float speed = g.mSpeed();
  if (Creature* target = cub->findTarget()) {
    // The angle is taken before turnToward changes the facing, so the slowdown below judges the
    // facing the step began with, while inBitingPosition sees the new one.
    const float angle = EnemyTargeting::targetAngle(enemy, target);
    cub->turnToward(target->getPosition());
    if (cub->inBitingPosition(target)) {
      cub->mNextState = StateID::kAttack;
      enemy->finishMotion();
      enemy->setMotionFrameRate(60.0f);
    } else if (musl_fabsf(angle) > g.mAttackAngle() * kDegree) {
      // A target outside the attack angle halves the pace, which leaves more time to turn: a speed
      // of 40 becomes 20.
      speed = g.mSpeed() / 2.0f;
    }
  } else {
    if (cub->computeFollowPoint()) {
      cub->mNextState = followPointNear(cub) ? StateID::kWait : StateID::kWalkPath;
    } else {
      cub->mNextState = StateID::kWait;
    }
    enemy->finishMotion();
  }
  // The finish may have been asked for a few lines up; the speed then falls to 0 in this very
  // step, so it does not slide while the motion runs out.
  alongFacing(enemy, enemy->isFinishMotion() ? 0.0f : speed);
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, cub->mNextState);
}

void StateWalk::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

// WalkPath: to its place beside the parent.
void StateWalkPath::init(EnemyBase* enemy, void*) {
  obj(enemy)->mNextState = -1;
  enemy->startMotion(Motion::kWalk, nullptr);
  // The motion plays half again as fast as the usual 30; cleanup undoes it.
  enemy->setMotionFrameRate(45.0f);
}

void StateWalkPath::exec(EnemyBase* enemy) {
  if (deadCheck(this, enemy)) return;
  Obj* cub = obj(enemy);
  if (enemy->isShakeOffTime(true)) {
    transit(enemy, StateID::kFlick, nullptr);
    return;
  }
  if (Creature* target = cub->findTarget()) {
    if (cub->inBitingPosition(target)) {
      cub->mNextState = StateID::kAttack;
      enemy->finishMotion();
      enemy->setMotionFrameRate(60.0f);
    } else {
      cub->mNextState = StateID::kWalk;
      enemy->finishMotion();
    }
  } else if (!cub->computeFollowPoint() || followPointNear(cub)) {
    // Without a parent the near test is not reached, so an outdated mFollowPoint is not measured.
    // Both cases end in waiting.
    cub->mNextState = StateID::kWait;
    enemy->finishMotion();
  } else {
    cub->turnToward(cub->mFollowPoint);
  }
  // The pace of this walk comes from mSearchHeight, not from mSpeed as in StateWalk, so tuning one
  // leaves the other alone.
  alongFacing(enemy, enemy->isFinishMotion() ? 0.0f : general(enemy).mSearchHeight());
  if (keyEvent(enemy) == kEnd) transitAtMotionEnd(enemy, cub->mNextState);
}

void StateWalkPath::cleanup(EnemyBase* enemy) { enemy->setMotionFrameRate(30.0f); }

}  // namespace Game::KumaKovodizo
