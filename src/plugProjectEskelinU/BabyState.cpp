// The Baby's five states: the slide out of the Queen, the chase, the
// bite, being crushed, and death.
#include "Game/Baby.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "musl_math.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::Baby {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* baby(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
int keyEvent(EnemyBase* enemy) { return EnemyTargeting::keyEvent(enemy); }
// The vertical target velocity is left as it was; only the two floor axes are cleared.
void stopFlat(EnemyBase* enemy) {
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StatePress());
  registerState(new StateBorn());
  registerState(new StateMove());
  registerState(new StateAttack());
}

// Dead: honey by chance; gone at the motion's end.
void StateDead::init(EnemyBase* enemy, void*) {
  Obj* b = baby(enemy);
  b->dropHoney();
  b->deathProcedure();
  stopFlat(b);
  b->startMotion(Motion::kDead, nullptr);
}

void StateDead::exec(EnemyBase* enemy) {
  // The kill waits for the motion's end event, so the death motion plays out before the Baby goes.
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Press: crushed flat where it stood.
void StatePress::init(EnemyBase* enemy, void*) {
  Obj* b = baby(enemy);
  b->dropHoney();
  // Dead is entered with life already at or below zero, but crushing can happen at any life, so it
  // is zeroed by hand before the death procedure.
  b->mLife = 0.0f;
  b->deathProcedure();
  stopFlat(b);
  b->startMotion(Motion::kPress, nullptr);
  efx::Arg arg(b->mPosition);
  efx::TBabyBecha().create(&arg);
}

void StatePress::exec(EnemyBase* enemy) {
  if (keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

// Born: slides out of the Queen and slows on the floor.
void StateBorn::init(EnemyBase* enemy, void*) {
  Obj* b = baby(enemy);
  b->mBornEffect.create(nullptr);
  b->startMotion(Motion::kBorn, nullptr);
}

void StateBorn::exec(EnemyBase* enemy) {
  Obj* b = baby(enemy);
  // While a bounce triangle is set, every exec keeps 95% of the flat speed: 100 becomes 95, then
  // 90.25. The factor is per call and is not scaled by frame time.
  if (b->mBounceTriangle != nullptr) {
    b->mTargetVelocity.x *= 0.95f;
    b->mTargetVelocity.z *= 0.95f;
    b->finishMotion();
  }
  if (keyEvent(b) == kEnd) transit(b, b->mLife <= 0.0f ? StateID::kDead : StateID::kMove, nullptr);
}

// Move: turns to the nearest prey in sight and runs at it.
void StateMove::init(EnemyBase* enemy, void*) {
  enemy->mTargetCreature = nullptr;
  enemy->startMotion(Motion::kMove, nullptr);
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* b = baby(enemy);
  // Death is tested before any steering, and the return keeps the rest of exec from moving a Baby
  // that has just changed state.
  if (b->mLife <= 0.0f) {
    transit(b, StateID::kDead, nullptr);
    return;
  }
  const EnemyParmsBase::Parms& g = b->parms()->mGeneral;
  Creature* target = EnemyFunc::getNearestTuffOrNavi(b, g.mSightAngle(), g.mSightDistance());
  if (target != nullptr) {
    const Vector3f at = target->getPosition();
    // The arguments are x then z, so angle 0 faces +z. The sine for x and cosine for z below rely
    // on the same convention.
    const float a = wrapAngle(atan2ByTable(at.x - b->mPosition.x, at.z - b->mPosition.z));
    const float diff = angleDifference(a, b->mFaceDir);
    // The turn is a share of the remaining angle, capped in radians. With a rate of 0.1, a
    // difference of 1.0 and a cap of 5 degrees, the step of 0.1 is cut to about 0.087.
    float step = g.mTurnRate() * diff;
    const float limit = g.mMaxTurnAngle() * kPi / 180.0f;
    if (musl_fabsf(step) > limit) step = step > 0.0f ? limit : -limit;
    b->mFaceDir = wrapAngle(b->mFaceDir + step);
    b->mRotation.y = b->mFaceDir;
    const float reach = g.mAttackAngle() * kPi / 180.0f;
    // The difference was measured before this frame's turn. Prey outside the attack angle is
    // approached at quarter speed, which keeps the turning circle tight.
    const float speed = musl_fabsf(diff) > reach ? 0.25f * g.mSpeed() : g.mSpeed();
    b->mTargetVelocity.x = static_cast<float>(musl_sin(static_cast<double>(b->mFaceDir))) * speed;
    b->mTargetVelocity.z = static_cast<float>(musl_cos(static_cast<double>(b->mFaceDir))) * speed;
    const Vector3f d = at - b->mPosition;
    const float range = g.mAttackRange();
    // Squared lengths avoid a root, and height counts towards the distance. Prey must be both in
    // range and within the attack angle.
    if (range * range > d.x * d.x + d.y * d.y + d.z * d.z && musl_fabsf(diff) <= reach) {
      transit(b, StateID::kAttack, nullptr);
      return;
    }
  } else {
    b->wander();
  }
  // Re-entering Move at the motion's end runs init again, which restarts the motion.
  if (keyEvent(b) == kEnd) transit(b, StateID::kMove, nullptr);
}

// Attack: bites at key 2, kills what its mouth holds at key 3.
void StateAttack::init(EnemyBase* enemy, void*) {
  stopFlat(enemy);
  enemy->setBattleSoundLinked();
  enemy->startMotion(Motion::kAttack, nullptr);
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* b = baby(enemy);
  const EnemyParmsBase::Parms& g = b->parms()->mGeneral;
  const int key = keyEvent(b);
  if (key == 2) {
    EnemyFunc::attackNavi(b, g.mAttackHitRange(), g.mAttackHitAngle(), g.mAttackDamage(), nullptr);
    EnemyFunc::eatTuff(b);
    // An empty mouth switches to the miss motion; its end event still leaves through the kEnd
    // branch below.
    if (b->countMouthCaught() == 0) b->startMotion(Motion::kMiss, nullptr);
  } else if (key == 3) {
    EnemyFunc::killStickTuff(b, b->proper().mWhiteTuffDamage());
  } else if (key == kEnd) {
    transit(b, b->mLife <= 0.0f ? StateID::kDead : StateID::kMove, nullptr);
  }
}

void StateAttack::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::Baby
