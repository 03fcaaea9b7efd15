// The long-legged bosses' shared states: hanging hidden, the landing,
// standing, shaking off and death.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "Game/Tuff.h"
#include "Game/WalkerBoss.h"
#include "TSM/EnemyBoss.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::WalkerBoss {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* boss(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// The y part of the target velocity is left as it was; StateDead::init, by contrast, zeroes all
// three parts.
void clearTarget(EnemyBase* enemy) {
  enemy->mTargetCreature = nullptr;
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}
bool shakeOffDue(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }
// The two managers are tested separately, so one effect still plays when the other's manager is
// absent.
void shake(int vibration, int rumble, const Vector3f& at) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(vibration, at, 2);
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(rumble, &at, 2);
}

// Targetable tuffs only.
struct Targetable : EnemyFunc::Condition {
  // The isTuff test has to come first: the cast to Tuff is valid only once it has passed, and &&
  // stops before the cast otherwise.
  bool satisfy(Creature* creature) override {
    return creature->isTuff() && static_cast<Tuff*>(creature)->isTargetable();
  }
};

}  // namespace

// ---- stay ----

void StateStay::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mNextState = -1;
  d->mFlagsA |= EnemyFlagA::kNoStone | EnemyFlagA::kNotDrawn;
  clearTarget(d);
  // Started and stopped at once, so the hidden boss holds the landing motion; StateLand::init
  // starts it again to let it run.
  d->startMotion(Motion::kLand, nullptr);
  d->stopMotion();
}

void StateStay::exec(EnemyBase* enemy) {
  const float range = enemy->parms()->mGeneral.mPrivateDistance();
  Targetable targetable;
  // A navi in range is enough by itself. Tuffs are searched for only when there is none, and only
  // targetable ones count.
  if (EnemyFunc::isThereNavi(enemy, range) || EnemyFunc::isThereTuff(enemy, range, &targetable)) {
    transit(enemy, StateID::kLand, nullptr);
  }
}

void StateStay::cleanup(EnemyBase*) {}

// ---- land ----

void StateLand::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mNextState = -1;
  // The shadow starts just above zero, and exec grows it from there.
  d->mShadowScale = 0.001f;
  d->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kNotDrawn);
  d->mFlagsA |= EnemyFlagA::kNoStone;
  d->setBattleSoundLinked();
  clearTarget(d);
  d->startMotion(Motion::kLand, nullptr);
  if (shadowMgr != nullptr) {
    shadowMgr->enableJointShadow(d);
    shadowMgr->setForceVisible(d, true);
  }
}

void StateLand::exec(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  if (d->mShadowScale < 1.0f) {
    // Growth is twice the frame time. At 1/30 per frame each step adds about 0.067, so the
    // fifteenth step passes 1 and is clamped.
    d->mShadowScale += 2.0f * frameTime();
    if (d->mShadowScale > 1.0f) d->mShadowScale = 1.0f;
  }
  const int key = keyEvent(d);
  if (key == 2) {
    // Key 2 is the touchdown: the kNoStone flag set in init ends here, and each leg reports its
    // foot down with the current water box.
    d->mFlagsA &= ~EnemyFlagA::kNoStone;
    for (int n = 0; n < LegSystem::kLegs; ++n) d->getGroundCallBack()->onFootDown(n, d->mWaterBox);
    shake(15, 15, d->mPosition);
  } else if (d->onLandKey(key)) {
    // The kind took the key.
  } else if (key == kEnd) {
    // Death is tested before shaking off, so a boss that lost its life while landing goes straight
    // to kDead even when a shake-off is also due.
    const int next = d->mLife <= 0.0f ? StateID::kDead : shakeOffDue(d) ? StateID::kFlick : StateID::kWait;
    transit(d, next, nullptr);
  }
}

// Settles what the landing may have left half done: if the state ends before the growth in exec is
// over, the shadow still ends at full scale, and the culling switched off in init comes back.
void StateLand::cleanup(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  d->mLegSystem->startWalking();
  if (TSM::EnemyBoss* b = d->boss()) b->setActive(true);
  d->mFlagsA |= EnemyFlagA::kCulling;
  d->mShadowScale = 1.0f;
  if (shadowMgr != nullptr) shadowMgr->setForceVisible(d, false);
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mNextState = -1;
  d->mStateTimer = 0.0f;
  d->onWaitStart();
  clearTarget(d);
  d->startMotion(Motion::kWait, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  d->mStateTimer += frameTime();
  // A choice is only noted here and the motion asked to finish; the change of state waits for the
  // end key. The tests run again each frame until then, so a boss that had chosen kWalk but loses
  // its life before the key leaves for kDead.
  if (d->mLife <= 0.0f) {
    d->mNextState = StateID::kDead;
    d->finishMotion();
  } else if (shakeOffDue(d)) {
    d->mNextState = StateID::kFlick;
    d->finishMotion();
  } else if (d->mStateTimer > d->getWaitTime()) {
    d->mNextState = StateID::kWalk;
    d->finishMotion();
  }
  if (keyEvent(d) == kEnd) transitAtMotionEnd(d, d->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// ---- flick ----

void StateFlick::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mNextState = -1;
  d->mStateTimer = 0.0f;
  clearTarget(d);
  d->startMotion(Motion::kFlick, nullptr);
  // Paired with releaseOrientation in cleanup, so the legs are let go however the state ends.
  d->mLegSystem->fixOrientation();
  d->onFlickStart();
}

void StateFlick::exec(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  const int key = keyEvent(d);
  if (key == 2) {
    const EnemyParmsBase::Parms& g = d->parms()->mGeneral;
    EnemyFunc::flickStickTuff(d, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    // The damage gathered so far is cleared right after the tuffs are thrown off.
    d->mInstantDamage = 0.0f;
    d->onFlickKey();
  } else if (key == kEnd) {
    // A surviving boss goes on to walk, not back to wait.
    transit(d, d->mLife <= 0.0f ? StateID::kDead : StateID::kWalk, nullptr);
  }
}

void StateFlick::cleanup(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  d->mLegSystem->releaseOrientation();
  d->onFlickEnd();
}

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mLegSystem->halt();
  d->createDeadEffects();
  d->deathProcedure();
  // Culling stays off for the rest of this state, since cleanup does not restore it.
  d->mFlagsA &= ~EnemyFlagA::kCulling;
  d->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  d->setBattleSoundPaused();
  d->startMotion(Motion::kDead, nullptr);
  shake(0, 10, d->mPosition);
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  // Runs on every frame, before the key is looked at, so it also runs on the frame that ends in
  // kill.
  d->onDeadFrame();
  const int key = keyEvent(d);
  // The keys order the end: drops at 2, the fade from 3 on, and the removal when the motion is
  // over.
  if (key == 2) {
    d->dropOnDeath();
  } else if (key == 3) {
    d->mIsDeadFade = true;
  } else if (key == kEnd) {
    d->kill(nullptr);
  }
}

void StateDead::cleanup(EnemyBase*) {}

}  // namespace Game::WalkerBoss
