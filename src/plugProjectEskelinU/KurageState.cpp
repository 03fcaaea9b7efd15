// The Kurage's eleven states: the floating bags' shared ones under its
// numbers, with its suction of tuffs and its rest on the floor.
#include "Game/EnemyTargeting.h"
#include "Game/Kurage.h"
#include "sysVTU/ShapeAnimation.h"
#include "sysVTU/System.h"

namespace Game::Kurage {

namespace {

// Registers the states and adds the two that are this enemy's own, the suction attack and the rest
// on the floor. The attack opens its suction at key event 2, calls suckTuff on each frame while
// mIsSucking is set, and closes it at a loop's end once the motion is finishing. Both states ask
// the motion to finish first and choose the next state only when it has ended.
constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr int kLoopEnd = 1;

Obj* bag(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// height is the bag's distance from the floor, so this is the floor point under it: y 120 with
// height 90 gives y 30.
Vector3f floorBelow(Obj* k, float height) { return k->mPosition - Vector3f(0.0f, height, 0.0f); }

}  // namespace

void FSM::init(EnemyBase*) {
  // Makes room for the states before they are registered. Each id named in kKind needs its state
  // below, since the shared states switch by those numbers.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateMove());
  registerState(new StateChase());
  registerState(new StateAttack());
  registerState(new StateFall());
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
  // suckTuff adds to this count and never resets it, so each attack has to start its quota here.
  k->mSuckCount = 0;
  k->mIsSucking = false;
  // Stays off for the whole attack; cleanup sets it again.
  k->mFlagsA &= ~EnemyFlagA::kCulling;
  k->mFlagsA |= EnemyFlagA::kFlying;
  k->stop();
  k->setBattleSoundLinked();
  k->startMotion(Motion::kSuck, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  const Parms::ProperParms& p = k->proper();
  // These conditions just end the loop. Unlike in the wait state, forced changes are held back
  // until the motion has ended, so the suction closes first.
  if (k->mLife <= 0.0f || k->mStateTimer > p.mSuckTime() || k->mStickTimer > p.mShakeTime()) k->finishMotion();
  // The added 5 makes the bag follow the curve's quick dips more tightly than the plain rise
  // factor would.
  const float h = k->setHeightVelocity(k->getAttackHeightOffset(), 5.0f);
  if (k->mIsSucking) {
    // True means that the quota is full, which ends the attack before its time is up.
    if (k->suckTuff(h)) k->finishMotion();
    k->setSuckEffectPosition(floorBelow(k, h));
  }
  k->mStateTimer += frameTime();
  const int key = keyEvent(k);
  // Loop ends pass here repeatedly; the suction closes only at one that comes after the finish was
  // asked for.
  if (key == kLoopEnd && k->isFinishMotion()) {
    k->fadeSuckEffect();
    k->mIsSucking = false;
  } else if (key == kEnd) {
    transit(k, k->getAirMotionEndState(h), nullptr);
  } else if (key == 2) {
    k->createSuckEffect(floorBelow(k, h));
    k->mIsSucking = true;
  }
}

void StateAttack::cleanup(EnemyBase* enemy) {
  Obj* k = bag(enemy);
  // Covers an exit in mid-suction, such as the jump to take-off after stone, where the loop's end
  // is never reached.
  k->mIsSucking = false;
  k->mFlagsA |= EnemyFlagA::kCulling;
  k->setBattleSoundPaused();
}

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
  // Rest ends early when no tuff clings any more, otherwise after the ground time.
  if (k->mStuckCount == 0 || k->mStateTimer > k->proper().mGroundTime()) k->finishMotion();
  k->mStateTimer += frameTime();
  if (keyEvent(k) == kEnd) {
    // Judged again at the motion's end: tuffs that let go in the meantime spare the bag the
    // shake-off, and it takes off directly.
    transit(k, k->aliveOr(k->mStuckCount != 0 ? StateID::kGroundFlick : StateID::kTakeOff), nullptr);
  }
}

void StateGround::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::Kurage
