// The gas vent's three states: broken, waiting and blowing.
#include "Game/GasHiba.h"

#include "Game/EnemyTargeting.h"
#include "Game/HibaVent.h"
#include "TSM/EnemyBase.h"
#include "sysVTU/System.h"

namespace Game::GasHiba {

namespace {

constexpr std::uint32_t kBlowSe = 20654;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }

}  // namespace

// The table is sized by kCount first. A further state needs both its own ID below kCount and a
// registration here.
void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateAttack());
}

void StateDead::init(EnemyBase* enemy, void*) {
  obj(enemy)->mIsExposed = false;
  HibaVent::breakVent(enemy);
}

void StateWait::init(EnemyBase* enemy, void* arg) {
  // A null argument means a full wait from zero; onInit passes a float to begin part of the way
  // through.
  obj(enemy)->mStateTimer = arg != nullptr ? *static_cast<float*>(arg) : 0.0f;
  enemy->startMotion(kIdleMotion, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* vent = obj(enemy);
  vent->mStateTimer += frameTime();
  // The search must come before the exposure update. Its first run sets mIsExposed afresh, and
  // updateExposure can then uncover the vent in the same tick if the bridge found is already at
  // stage 1.
  vent->searchCover();
  vent->updateExposure();
  // Life is tested before the timer, so a vent that runs out of life as its wait ends breaks
  // instead of blowing.
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (vent->mStateTimer > vent->gasParms().mWaitTime()) {
    transit(enemy, StateID::kAttack, nullptr);
  }
}

void StateAttack::init(EnemyBase* enemy, void*) {
  obj(enemy)->mStateTimer = 0.0f;
  enemy->startMotion(kBlowMotion, nullptr);
  obj(enemy)->createGasEffect();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* vent = obj(enemy);
  const Parms::ProperParms& p = vent->gasParms();
  // Without a wait the timer leaves the blow to its motion: a looping one
  // then blows for good, every tick still returning.
  const bool over = p.mWaitTime() > 0.0f && vent->mStateTimer > p.mGasTime();
  // Asks the motion to end but does not leave the state. Gas, sound and hits go on until the
  // animation end arrives below.
  if (enemy->mLife <= 0.0f || over) enemy->finishMotion();
  vent->mStateTimer += frameTime();
  vent->updateEffectLod();
  vent->updateExposure();
  // The gas is visible from the start of the state but hits later: with an attack start of 1.0,
  // the first hit test comes once the timer has passed 1.0.
  if (vent->mStateTimer > p.mAttackStart()) vent->checkGasHit();
  if (TSM::EnemyBase* sound = enemy->getJAIObject()) sound->startSound(kBlowSe);
  if (EnemyTargeting::keyEvent(enemy) == SysShape::KeyEvent::kAnimationEnd) {
    transitAtMotionEnd(enemy, enemy->mLife > 0.0f ? StateID::kWait : StateID::kDead);
  }
}

// Pairs with createGasEffect in init, so the gas fades whichever state follows.
void StateAttack::cleanup(EnemyBase* enemy) { obj(enemy)->fadeGasEffect(); }

}  // namespace Game::GasHiba
