// The OniKurage's twelve states: the Kurage's, with the drop it takes
// after snatching a captain, the rest on the floor that ends in spitting
// the captains out, and a death that spits them out too.
#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/MapMgr.h"
#include "Game/OniKurage.h"
#include "Game/RumbleMgr.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::OniKurage {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kLoopEnd = 1;

Obj* bag(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f; }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
void stop(EnemyBase* enemy) { enemy->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f); }
void rumble(EnemyBase* enemy, int number) {
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(number, &enemy->mPosition, 2);
}
void vibrate(EnemyBase* enemy, int type) {
  if (cameraMgr != nullptr) cameraMgr->startVibration(type, enemy->mPosition, 2);
}
int alive(EnemyBase* enemy, int next) { return enemy->mLife <= 0.0f ? StateID::kDead : next; }

void decideOnTarget(Obj* k, Creature* target, float height) {
  k->mNextState = k->isAttackable(height, target) ? StateID::kAttack : StateID::kChase;
  k->finishMotion();
}

int afterAirMotion(Obj* k, float height) {
  const int forced = k->getStickStateID();
  if (forced != -1) return forced;
  return k->isAttackable(height, nullptr) ? StateID::kAttack : StateID::kWait;
}

Vector3f floorBelow(Obj* k, float height) { return k->mPosition - Vector3f(0.0f, height, 0.0f); }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateChase());
  registerState(new StateAttack());
  registerState(new StateFall());
  registerState(new StateDrop());
  registerState(new StateLand());
  registerState(new StateGround());
  registerState(new StateTakeOff());
  registerState(new StateFlyFlick());
  registerState(new StateGroundFlick());
}

// ---- wait ----

void StateWait::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mFlagsA |= EnemyFlagA::kFlying;
  stop(k);
  k->mStateTimer = 0.0f;
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  if (Creature* t = k->searchTarget(h)) {
    decideOnTarget(k, t, h);
  } else if (k->mStateTimer > 3.0f) {
    k->mNextState = StateID::kMove;
    k->finishMotion();
  }
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateWait::cleanup(EnemyBase*) {}

// ---- move ----

void StateMove::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->setRandTarget();
  k->mFlagsA |= EnemyFlagA::kFlying;
  stop(k);
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  if (Creature* t = k->searchTarget(h)) {
    decideOnTarget(k, t, h);
  } else {
    const float dx = k->mMoveTarget.x - k->mPosition.x;
    const float dz = k->mMoveTarget.z - k->mPosition.z;
    if (k->mStateTimer > 10.0f || dx * dx + dz * dz < 625.0f) {
      k->mNextState = StateID::kWait;
      k->finishMotion();
    } else {
      const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
      k->walkToTarget(k->mMoveTarget, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
    }
  }
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  if (k->isFinishMotion()) stop(k);
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateMove::cleanup(EnemyBase*) {}

// ---- chase ----

void StateChase::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->mNextState = -1;
  k->setBattleSoundLinked();
  stop(k);
  k->mFloatingPhase = 3.5f;
  k->startMotion(Motion::kFloat, nullptr);
}

void StateChase::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float h = k->setHeightVelocity(k->getFloatingOffset(), 0.0f);
  Creature* t = k->searchTarget(h);
  if (t == nullptr) {
    k->mNextState = StateID::kMove;
    k->finishMotion();
  } else if (k->isAttackable(h, t)) {
    k->mNextState = StateID::kAttack;
    k->finishMotion();
  } else {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    k->walkToTarget(t, g.mSpeed(), g.mTurnRate(), g.mMaxTurnAngle());
  }
  const int forced = k->getStickStateID();
  if (forced != -1) {
    transit(k, forced, nullptr);
    return;
  }
  if (k->isFinishMotion()) stop(k);
  if (keyEvent(k) == kEnd) transitAtMotionEnd(k, k->mNextState);
}

void StateChase::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- attack ----

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mSuckCount = 0;
  k->mIsSucking = false;
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  k->mFlagsA |= EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kSuck, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const Parms::ProperParms& p = k->proper();
  // Without captains only the two time limits end the suction.
  if (k->mLife <= 0.0f || k->isNaviSettled()) {
    if (k->hasNavi() || k->mStateTimer > p.mSuckTime() || k->mStickTimer > p.mShakeTime()) k->finishMotion();
  }
  const float h = k->setHeightVelocity(k->getAttackHeightOffset(), 0.0f);
  if (k->mIsSucking) {
    if (k->suckTuff(h)) {
      if (k->isNaviSettled()) k->finishMotion();
    } else if (!k->isFinishMotion()) {
      k->suckNavi(h);
    }
    k->setSuckEffectPosition(floorBelow(k, h));
    k->settleNavi();
  }
  k->mStateTimer += frameTime();
  const int key = keyEvent(k);
  if (key == kLoopEnd && k->isFinishMotion()) {
    k->fadeSuckEffect();
    k->mIsSucking = false;
    k->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  } else if (key == kEnd) {
    int next;
    if (k->mLife <= 0.0f) {
      next = StateID::kDead;
    } else if (k->hasNavi()) {
      next = StateID::kDrop;
    } else {
      next = afterAirMotion(k, h);
    }
    transit(k, next, nullptr);
  } else if (key == 2) {
    k->createSuckEffect(floorBelow(k, h));
    k->mIsSucking = true;
    // Stone waits while captains are being taken.
    k->mFlagsA |= EnemyFlagA::kStoneDeferred;
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  k->mIsSucking = false;
  k->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  k->mFlagsA |= EnemyFlagA::kCulling;
  k->setBattleSoundPaused();
}

// ---- fall ----

void StateFall::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mFlagsA |= EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFall, nullptr);
}

void StateFall::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  if (k->isFlying()) {
    const float t = k->mStateTimer;
    k->setHeightVelocity(k->getFallHeightOffset(t), 0.0f);
    if (30.0f * t > 65.0f) {
      Vector3f v = k->getVelocity();
      v.y -= 100.0f;
      k->setVelocity(v);
      k->mFlagsA &= ~EnemyFlagA::kFlying;
      k->finishMotion();
    }
  }
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transit(k, alive(k, StateID::kLand), nullptr);
}

void StateFall::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- drop ----

void StateDrop::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFall, nullptr);
  k->requestSound(Se::kDrop);
}

void StateDrop::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(k->mPosition) : 0.0f;
  if (k->mPosition.y - floor < 25.0f || k->getVelocity().y > 0.0f || k->mStateTimer > 3.0f) k->finishMotion();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transit(k, alive(k, StateID::kLand), nullptr);
}

void StateDrop::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- land ----

void StateLand::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kLand, nullptr);
  k->createLandEffect();
  vibrate(k, 6);
  rumble(k, 9);
}

void StateLand::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) transit(enemy, alive(enemy, StateID::kGround), nullptr);
}

void StateLand::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- ground ----

void StateGround::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kGround, nullptr);
}

void StateGround::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const int stuck = k->mStuckCount;
  if (k->mLife <= 0.0f || stuck == 0 || k->mStateTimer > k->proper().mGroundTime()) k->finishMotion();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) {
    const bool flick = stuck != 0 || k->hasNavi();
    transit(k, alive(k, flick ? StateID::kGroundFlick : StateID::kTakeOff), nullptr);
  }
}

void StateGround::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- takeoff ----

void StateTakeOff::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kTakeOff, nullptr);
}

void StateTakeOff::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  if (k->isFlying()) k->setHeightVelocity(k->getTakeOffHeightOffset(), 0.0f);
  const int key = keyEvent(k);
  if (key == kEnd) {
    transit(k, alive(k, StateID::kWait), nullptr);
  } else if (key == 2) {
    k->mFlagsA |= EnemyFlagA::kFlying;
  }
}

void StateTakeOff::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- flyflick ----

void StateFlyFlick::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->mNextState = -1;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFlyFlick, nullptr);
  k->createFlickEffect();
}

void StateFlyFlick::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float h = k->setHeightVelocity(k->getFlyFlickHeightOffset(), 0.0f);
  const int key = keyEvent(k);
  if (key == kEnd) {
    transit(k, afterAirMotion(k, h), nullptr);
  } else if (key == 2) {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    k->mInstantDamage = 0.0f;
    rumble(k, 12);
  }
}

void StateFlyFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- groundflick ----

void StateGroundFlick::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  stop(k);
  k->setBattleSoundLinked();
  k->startMotion(Motion::kGroundFlick, nullptr);
  k->createFlickEffect();
}

void StateGroundFlick::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  if (k->getMotionFrameInt() > 25.0f) k->ejectNavi(false);
  const int key = keyEvent(k);
  if (key == kEnd) {
    transit(k, alive(k, StateID::kTakeOff), nullptr);
  } else if (key == 3) {
    const EnemyParmsBase::Parms& g = k->parms()->mGeneral;
    EnemyFunc::flickNearbyNavi(k, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    EnemyFunc::flickNearbyTuff(k, g.mShakeOffRange(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    EnemyFunc::flickStickTuff(k, g.mShakeOffRate(), g.mShakeOffForce(), g.mShakeOffDamage(), -1000.0f);
    k->mInstantDamage = 0.0f;
  } else if (key == 2) {
    rumble(k, 12);
  }
}

void StateGroundFlick::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- dead ----

void StateDead::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mFlagsA &= ~(EnemyFlagA::kDamageAnim | EnemyFlagA::kCulling);
  stop(k);
  k->startMotion(k->isFlying() ? Motion::kDeadAir : Motion::kDeadGround, nullptr);
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->createDeathEffect();
  k->startDeadEffect();
  k->startScaledSe();
  if (k->mSoundObj != nullptr) k->mSoundObj->bossDeath();
}

void StateDead::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float f = k->getMotionFrameInt();
  if (f > 30.0f) k->ejectNavi(true);
  if (f > 65.0f) k->setHireLifeTime(static_cast<int>((f - 65.0f) / -30.0f * 19.0f + 20.0f));
  const int key = keyEvent(k);
  if (key == kEnd) {
    k->kill(nullptr);
  } else if (key == 3) {
    k->deathProcedure();
    k->finishDeadEffect();
    k->createBombEffect();
    k->requestSound(Se::kBurst);
    vibrate(k, 6);
    rumble(k, 10);
  } else if (key == 2) {
    EnemyFunc::flickStickTuff(k, 1.0f, 100.0f, 0.0f, -1000.0f);
  }
}

void StateDead::cleanup(EnemyBase*) {}

}  // namespace Game::OniKurage
