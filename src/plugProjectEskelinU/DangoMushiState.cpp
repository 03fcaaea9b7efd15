// The DangoMushi's nine states.
#include "Game/DangoMushi.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/GameSystem.h"
#include "Game/ShadowMgr.h"
#include "TSM/EnemyBase.h"
#include "TSM/EnemyBoss.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeModel.h"
#include "sysVTU/System.h"

namespace Game::DangoMushi {

namespace {

using EnemyTargeting::keyEvent;

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kBlendEnd = 2000;
constexpr std::uint32_t kNoticeSound = 0x597D;
constexpr std::uint32_t kRollSound = 0x5180;
constexpr std::uint32_t kClawWallSound = 0x5982;
constexpr float kPi = 3.1415927f;
// 30 degrees in radians.
constexpr float kWanderAngle = 0.5235988f;
// A change that carries an argument blends into its motion.
int kBlend = 1;

// An unchecked cast: these states may only be run on enemies that really are an Obj.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
// Without a game system the answer is false, so the enemy behaves as in normal play.
bool pictureBook() { return gameSystem != nullptr && gameSystem->mMode == kModePictureBook; }
void sound(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* s = enemy->getJAIObject()) s->startSound(id);
}
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
// Clears what the previous state left behind: -1 means no next state is chosen yet, and the timer
// counts from this entry. States that compare mStateTimer or hand mNextState to
// transitAtMotionEnd() rely on it being called in their init.
void begin(EnemyBase* enemy) {
  obj(enemy)->mNextState = -1;
  obj(enemy)->mStateTimer = 0.0f;
}
// Key event 2000 in every state but stay: the blended-to motion goes on.
void blendEnd(EnemyBase* enemy, int key) {
  if (key == kBlendEnd) enemy->endBlendMotion();
}

}  // namespace

void FSM::init(EnemyBase*) {
  // The table is sized by kCount before any state is registered, so a new state needs both a
  // StateID and a registration here.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateAppear());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateAttack());
  registerState(new StateTurn());
  registerState(new StateRecover());
  registerState(new StateFlick());
}

// Dead.
void StateDead::init(EnemyBase* enemy, void* arg) {
  Obj* d = obj(enemy);
  d->mIsCurled = false;
  enemy->deathProcedure();
  stop(enemy);
  enemy->setBattleSoundPaused();
  // Only whether the argument is null matters here; the value it points to is not read. Wait and
  // Move pass &kBlend and so get a blended start.
  d->startMotionBlended(Motion::kDeath, arg != nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  if (enemy->getMotionFrameInt() > 50.0f) d->shake(6, -1);
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  // Null when there is no stomach joint. The two effects that follow the joint are then left out,
  // while the shake and the kill still happen.
  const Matrix34* m = d->mStomach != nullptr ? d->mStomach->getWorldMatrix() : nullptr;
  efx::Arg at(enemy->mPosition);
  if (key == 2) {
    efx::TDangoDeadSmoke smoke(m);
    if (m != nullptr) smoke.create(&at);
  } else if (key == 3) {
    efx::TDangoDead dead(m);
    if (m != nullptr) dead.create(&at);
    d->shake(26, 14);
  } else if (key == kEnd) {
    // The enemy is killed only when the motion ends, so the effects on keys 2 and 3 have their
    // turn first.
    enemy->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

// Stay: hidden underground.
void StateStay::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsCurled = false;
  enemy->mFlagsA |= EnemyFlagA::kNoStone | EnemyFlagA::kInvincible;
  enemy->setZeroMass();
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  stop(enemy);
  // The emerging motion is started and halted at once, which holds the hidden body in that motion
  // until Appear starts it again.
  enemy->startMotion(Motion::kEmerge, nullptr);
  enemy->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  // A ratio of exactly zero means nobody has come near yet. The first step below makes it
  // non-zero, so the shadow and the notice sound are triggered once, and from then on the count
  // goes on even if the visitor walks away.
  if (d->mAppearRatio == 0.0f) {
    const float r = enemy->parms()->mGeneral.mPrivateDistance();
    if (!EnemyFunc::isThereNavi(enemy, r) && !EnemyFunc::isThereTuff(enemy, r)) return;
    if (shadowMgr != nullptr) shadowMgr->enableShadow(enemy);
    sound(enemy, kNoticeSound);
  }
  // At 0.6 per unit of frame time the ratio goes from 0 to 1 in about 1.67 units, and then Appear
  // takes over.
  d->mAppearRatio += 0.6f * frameTime();
  if (d->mAppearRatio >= 1.0f) {
    d->mAppearRatio = 1.0f;
    transit(enemy, StateID::kAppear, nullptr);
  }
}

void StateStay::cleanup(EnemyBase*) {}

// Appear: it climbs out.
void StateAppear::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsCurled = false;
  enemy->mFlagsA |= EnemyFlagA::kNoStone | EnemyFlagA::kInvincible;
  enemy->setZeroMass();
  // Undoes the hiding done by Stay; the motion below then plays from its start with the body
  // drawn.
  enemy->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  stop(enemy);
  enemy->startMotion(Motion::kEmerge, nullptr);
}

void StateAppear::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  if (key == 2) {
    efx::TDangoFly fly;
    efx::Arg at(enemy->mPosition);
    fly.create(&at);
    d->shake(27, 15);
  } else if (key == 3) {
    if (TSM::EnemyBoss* boss = TSM::EnemyBoss::of(enemy->getJAIObject())) boss->setActive(true);
  } else if (key == 4) {
    d->shake(15, 11);
  } else if (key == kEnd) {
    Creature* target = d->findTarget();
    // Having no target, or being in the picture book, leads to Wait, so the picture book never
    // goes straight from here to an attack.
    if (target == nullptr || pictureBook()) {
      transit(enemy, StateID::kWait, nullptr);
    } else if (d->inStrikingPosition(target)) {
      transit(enemy, StateID::kAttack, nullptr);
    } else {
      // Move does not choose a wander point in its own init, yet walks to mWanderTarget whenever
      // it has no target, so one must be picked before the change. Wait does the same in its init.
      d->pickWanderTarget();
      transit(enemy, StateID::kMove, nullptr);
    }
  }
}

// Lifts the stone protection and the zero mass that Stay and Appear set. kInvincible is left on,
// and Turn is the state that takes it off for a while.
void StateAppear::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  enemy->restoreMass();
}

// Wait.
void StateWait::init(EnemyBase* enemy, void* arg) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->pickWanderTarget();
  d->mIsCurled = false;
  enemy->mFlagsA |= EnemyFlagA::kInvincible;
  stop(enemy);
  d->startMotionBlended(Motion::kWait, arg != nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  // Death does not wait for the motion to end: it cuts in at once, and the non-null argument makes
  // the death motion blend from the current pose.
  if (enemy->mLife <= 0.0f) {
    d->mNextState = StateID::kDead;
    transit(enemy, StateID::kDead, &kBlend);
    return;
  }
  // The choice is made anew each frame until the motion has ended. A target first seen out of
  // reach sets kMove, but if it comes within reach before kEnd arrives, kAttack replaces it.
  // finishMotion() only asks for the end; the change itself happens on kEnd.
  if (Creature* target = d->findTarget()) {
    d->mNextState = d->inStrikingPosition(target) ? StateID::kAttack : StateID::kMove;
    enemy->finishMotion();
  } else if (d->mStateTimer > 3.0f) {
    d->mNextState = StateID::kMove;
    enemy->finishMotion();
  }
  d->mStateTimer += frameTime();
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  if (key == kEnd) transitAtMotionEnd(enemy, d->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// Move: walking toward its target or about home.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsCurled = false;
  enemy->mFlagsA |= EnemyFlagA::kInvincible;
  stop(enemy);
  enemy->startMotion(Motion::kWalk, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  if (enemy->mLife <= 0.0f) {
    d->mNextState = StateID::kDead;
    transit(enemy, StateID::kDead, &kBlend);
    return;
  }
  const EnemyParmsBase::Parms& g = enemy->parms()->mGeneral;
  if (Creature* target = d->findTarget()) {
    if (d->inStrikingPosition(target)) {
      d->mNextState = StateID::kAttack;
      enemy->finishMotion();
    } else {
      const float angle = d->turnToward(target->getPosition(), g.mTurnRate(), g.mMaxTurnAngle());
      // The parameter is in degrees, and 0.0055555557 is 1/180. An attack angle of 30 gives 30 /
      // 180 * pi, about 0.524 radians. With a wider angle left the enemy turns on the spot instead
      // of walking off in the wrong direction.
      if (musl_fabsf(angle) <= g.mAttackAngle() * 0.0055555557f * kPi) {
        d->forward(g.mSpeed());
      } else {
        d->stopMoving();
      }
    }
  } else if (d->wanderTargetReached() || d->mStateTimer > 10.0f) {
    // Reached either at the wander point or after more than 10 units of time, so a point it cannot
    // get to does not keep it walking forever.
    d->mNextState = StateID::kWait;
    enemy->finishMotion();
  } else {
    const float angle = d->turnToward(d->mWanderTarget, g.mTurnRate(), g.mMaxTurnAngle());
    if (musl_fabsf(angle) <= kWanderAngle) {
      d->forward(g.mSpeed());
    } else {
      d->stopMoving();
    }
  }
  // Comes after the steering so that it overrides a forward() from this same frame: once the
  // motion is finishing, the enemy stands still.
  if (enemy->isFinishMotion()) d->stopMoving();
  d->mStateTimer += frameTime();
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  if (key == 2) {
    d->shake(3, 11);
  } else if (key == kEnd) {
    transitAtMotionEnd(enemy, d->mNextState);
  }
}

void StateMove::cleanup(EnemyBase*) {}

// Attack: the rolling ball.
void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  // The ball is curled from the start but does not roll until key 4, and until then exec() keeps
  // its target velocity at zero.
  d->mIsRolling = false;
  d->mIsCurled = true;
  enemy->mFlagsA |= EnemyFlagA::kNoStone | EnemyFlagA::kInvincible;
  enemy->setBattleSoundLinked();
  stop(enemy);
  enemy->startMotion(Motion::kRoll, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  if (d->mStateTimer > 15.0f) {
    d->mNextState = StateID::kWait;
    enemy->finishMotion();
  }
  if (d->mIsRolling) {
    d->rollStep();
    d->shake(25, -1);
    sound(enemy, kRollSound);
  } else {
    stop(enemy);
  }
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  switch (key) {
    case 1:
      // Key 1 matters only once the motion has been asked to finish. Before that the roll simply
      // carries on through it.
      if (enemy->isFinishMotion()) {
        d->mIsRolling = false;
        d->mIsCurled = false;
        d->mRunEffect.fade();
      }
      break;
    case 2:
      d->landingSmoke();
      break;
    case 3:
      d->bossEvent(8);
      d->landingSmoke();
      d->shake(15, 14);
      break;
    case 4:
      // The guard keeps a repeated key 4 from creating the run effect again while the ball is
      // already rolling.
      if (!d->mIsRolling) {
        d->mIsRolling = true;
        efx::Arg at(enemy->mPosition);
        d->mRunEffect.create(&at);
      }
      break;
    case 5:
      d->landingSmoke();
      d->shake(25, 14);
      break;
    case kEnd:
      transitAtMotionEnd(enemy, d->mNextState);
      break;
    default:
      break;
  }
}

// Repeats the uncurling and the fade of key 1, because the state can be left before that key has
// come.
void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  enemy->mFlagsA &= ~EnemyFlagA::kNoStone;
  enemy->setBattleSoundPaused();
  d->mIsRolling = false;
  d->mIsCurled = false;
  d->mRunEffect.fade();
  d->bossEvent(1);
}

// Turn: on its back after the crash.
void StateTurn::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsCurled = false;
  enemy->mFlagsA |= EnemyFlagA::kStoneDeferred | EnemyFlagA::kInvincible;
  stop(enemy);
  enemy->startMotion(Motion::kOnBack, nullptr);
  // Done in init, so rocks and egg drop once for each time it lands on its back.
  d->dropRocksAndEgg();
  d->shake(27, 15);
}

void StateTurn::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  // Lack of life is tested before the time limit, so death wins when both hold. Unlike in Wait and
  // Move, the motion is allowed to finish before Dead begins.
  if (enemy->mLife <= 0.0f) {
    d->mNextState = StateID::kDead;
    enemy->finishMotion();
  } else if (d->mStateTimer > d->proper().mOnBackTime()) {
    d->mNextState = StateID::kRecover;
    enemy->finishMotion();
  }
  d->mStateTimer += frameTime();
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  switch (key) {
    case 0:
      // Opens the body to damage. Once kInvincible is cleared, further key 0 events find nothing
      // to do until the flag is set again.
      if (enemy->isEvent(EnemyFlagA::kInvincible)) {
        enemy->mFlagsA &= ~(EnemyFlagA::kInvincible | EnemyFlagA::kStoneDeferred);
        d->shutBody(false);
      }
      break;
    case 2:
      d->landingSmoke();
      d->shake(21, 14);
      break;
    case 3:
      // Closes the body again: from here to the end of the motion it takes no damage.
      enemy->mFlagsA |= EnemyFlagA::kInvincible;
      d->shutBody(true);
      d->shake(15, 11);
      break;
    case 4: {
      efx::TDangoTurn turn;
      efx::ArgRotY arg(enemy->mPosition, enemy->mFaceDir);
      turn.create(&arg);
      d->shake(25, 14);
      break;
    }
    case kEnd:
      transitAtMotionEnd(enemy, d->mNextState);
      break;
    default:
      break;
  }
}

// Whatever moment the state is left at, this throws off the Tuff still sticking to it and restores
// the closed, invincible body, even if key 3 never came.
void StateTurn::cleanup(EnemyBase* enemy) {
  EnemyFunc::flickStickTuff(enemy, 1.0f, 10.0f, 0.0f, -1000.0f);
  enemy->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  enemy->mFlagsA |= EnemyFlagA::kInvincible;
  obj(enemy)->shutBody(true);
}

// Recover: it rights itself.
void StateRecover::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsCurled = false;
  stop(enemy);
  enemy->startMotion(Motion::kRecover, nullptr);
}

void StateRecover::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  if (key == 2) {
    d->landingSmoke();
    d->shake(15, 11);
    d->bossEvent(4);
  } else if (key == kEnd) {
    // Turns the heading by half a circle, with wrapAngle() keeping the sum in range. mRotation.y
    // is set to the same value so that the drawn body and the heading agree when Flick starts.
    enemy->mFaceDir = wrapAngle(enemy->mFaceDir + kPi);
    enemy->mRotation.y = enemy->mFaceDir;
    transit(enemy, StateID::kFlick, nullptr);
  }
}

void StateRecover::cleanup(EnemyBase*) {}

// Flick: the claw swipe.
void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* d = obj(enemy);
  begin(enemy);
  d->mIsClawActive = false;
  d->mIsCurled = false;
  enemy->setBattleSoundLinked();
  stop(enemy);
  enemy->startMotion(Motion::kClaw, nullptr);
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* d = obj(enemy);
  // Tested before the key events and returns early, so a claw that hits the wall ends the swipe in
  // that frame. Wait is entered with a blend because the motion is cut off partway.
  if (d->isClawInWall()) {
    efx::Arg at(enemy->mPosition);
    d->mWallBreakEffect.create(&at);
    d->mClawEffect.fade();
    sound(enemy, kClawWallSound);
    d->shake(25, 14);
    transit(enemy, StateID::kWait, &kBlend);
    return;
  }
  const int key = keyEvent(enemy);
  blendEnd(enemy, key);
  if (key == 2) {
    d->mIsClawActive = true;
    // Not without the arm it follows.
    if (enemy->getMotionFrameInt() < 30.0f && d->mClawEffect.mMtx != nullptr) {
      efx::Arg at(enemy->mPosition);
      d->mClawEffect.create(&at);
    }
  } else if (key == 3) {
    d->mIsClawActive = false;
    d->shake(15, 11);
  } else if (key == kEnd) {
    transit(enemy, StateID::kWait, nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  // Needed for the wall exit, which leaves before key 3 can switch the claw off.
  obj(enemy)->mIsClawActive = false;
  enemy->setBattleSoundPaused();
}

}  // namespace Game::DangoMushi
