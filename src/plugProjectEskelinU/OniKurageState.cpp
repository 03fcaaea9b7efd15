// The OniKurage's twelve states: the floating bags' shared ones under its
// numbers, with its suction that takes captains too, the drop it takes
// after snatching one, and the rest on the floor that ends in spitting the
// captains out.
#include "Game/EnemyTargeting.h"
#include "Game/MapMgr.h"
#include "Game/OniKurage.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::OniKurage {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kLoopEnd = 1;

Obj* bag(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
Vector3f floorBelow(Obj* k, float height) { return k->mPosition - Vector3f(0.0f, height, 0.0f); }

}  // namespace

// Registers one object for each state; a state added or removed here has to be matched in kCount,
// which create() is given first.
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

// ---- attack ----

void StateAttack::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mSuckCount = 0;
  k->mIsSucking = false;
  // Culling is off for as long as this state lasts; cleanup() turns it back on.
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kSuck, nullptr);
}

// The motion's key events pace the suction: key 2 switches it on, the loop end switches it off
// once a finish has been asked for, and the animation end picks the next state. finishMotion() by
// itself changes no state.
void StateAttack::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const Parms::ProperParms& p = k->proper();
  // Without captains only the two time limits end the suction.
  if (k->mLife <= 0.0f || k->isNaviSettled()) {
    // While life remains and isNaviSettled() is false, neither a held captain nor a time limit can
    // finish the motion.
    if (k->hasNavi() || k->mStateTimer > p.mSuckTime() || k->mStickTimer > p.mShakeTime()) k->finishMotion();
  }
  const float h = k->setHeightVelocity(k->getAttackHeightOffset(), 0.0f);
  if (k->mIsSucking) {
    // Captains are pulled in just on frames where suckTuff() returns false, and no longer once the
    // motion is finishing.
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
  // A loop end without a finish request is ignored, so the suction carries on into the next loop.
  if (key == kLoopEnd && k->isFinishMotion()) {
    k->fadeSuckEffect();
    k->mIsSucking = false;
    k->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  } else if (key == kEnd) {
    int next;
    // The order matters: death comes before the drop, so a bag that dies holding a captain goes to
    // kDead, not kDrop.
    if (k->mLife <= 0.0f) {
      next = StateID::kDead;
    } else if (k->hasNavi()) {
      next = StateID::kDrop;
    } else {
      next = k->getAirMotionEndState(h);
    }
    transit(k, next, nullptr);
  } else if (key == 2) {
    k->createSuckEffect(floorBelow(k, h));
    k->mIsSucking = true;
    // Stone waits while captains are being taken.
    k->mFlagsA |= EnemyFlagA::kStoneDeferred;
  }
}

// Repeats the reset done at the loop end, so that leaving the state before that key can't keep the
// suction or the stone deferral on.
void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  k->mIsSucking = false;
  k->mFlagsA &= ~EnemyFlagA::kStoneDeferred;
  k->mFlagsA |= EnemyFlagA::kCulling;
  k->setBattleSoundPaused();
}

// ---- drop ----

void StateDrop::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mNextState = -1;
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kFall, nullptr);
  k->requestSound(Se::kDrop);
}

void StateDrop::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const float floor = mapMgr != nullptr ? mapMgr->getHeight(k->mPosition) : 0.0f;
  // Any one of three ends the fall: less than 25 above the floor, upward speed, or more than 3
  // seconds. At y 120 over a floor of 100 the gap is 20, so the motion finishes.
  if (k->mPosition.y - floor < 25.0f || k->getVelocity().y > 0.0f || k->mStateTimer > 3.0f) k->finishMotion();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) transit(k, k->aliveOr(StateID::kLand), nullptr);
}

void StateDrop::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

// ---- ground ----

void StateGround::init(EnemyBase* enemy, void*) {
  Obj* k = bag(enemy);
  k->mStateTimer = 0.0f;
  k->mFlagsA &= ~EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kGround, nullptr);
}

void StateGround::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const int stuck = k->mStuckCount;
  // Held captains don't prolong the stay: with nothing stuck the motion finishes even while one is
  // inside.
  if (k->mLife <= 0.0f || stuck == 0 || k->mStateTimer > k->proper().mGroundTime()) k->finishMotion();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) {
    // A captain inside calls for the flick even when the stuck count is zero; the plain take-off
    // needs both to be absent.
    const bool flick = stuck != 0 || k->hasNavi();
    transit(k, k->aliveOr(flick ? StateID::kGroundFlick : StateID::kTakeOff), nullptr);
  }
}

void StateGround::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::OniKurage
