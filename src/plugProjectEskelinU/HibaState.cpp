// The fire vent's three states: broken, waiting and blowing.
#include "Game/Hiba.h"

#include "Game/EnemyTargeting.h"
#include "Game/HibaVent.h"
#include "sysVTU/System.h"

namespace Game::Hiba {

namespace {

// The cast is unchecked, so these states may run only on an enemy that really is an Obj.
Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }

}  // namespace

void FSM::init(EnemyBase*) {
  // The table is sized by kCount before any state goes in.
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateWait());
  registerState(new StateAttack());
}

void StateDead::init(EnemyBase* enemy, void*) {
  obj(enemy)->mIsIntact = false;
  HibaVent::breakVent(enemy);
}

void StateWait::init(EnemyBase* enemy, void* arg) {
  // The argument is the time already waited, which Obj::onInit uses for its random start. Null
  // means a full wait from zero.
  obj(enemy)->mStateTimer = arg != nullptr ? *static_cast<float*>(arg) : 0.0f;
  enemy->startMotion(kIdleMotion, nullptr);
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* vent = obj(enemy);
  vent->mStateTimer += frameTime();
  // Life is tested before the timer, so a vent that runs out of life in the frame its wait ends
  // breaks and does not blow.
  if (enemy->mLife <= 0.0f) {
    transit(enemy, StateID::kDead, nullptr);
  } else if (vent->mStateTimer > vent->hibaParms().mWaitTime()) {
    transit(enemy, StateID::kAttack, nullptr);
  }
}

void StateAttack::init(EnemyBase* enemy, void*) {
  obj(enemy)->mStateTimer = 0.0f;
  enemy->startMotion(kBlowMotion, nullptr);
  obj(enemy)->createFireEffect();
}

void StateAttack::exec(EnemyBase* enemy) {
  Obj* vent = obj(enemy);
  // The blow's motion loops until it is told to finish.
  if (enemy->mLife <= 0.0f || vent->mStateTimer > vent->hibaParms().mFireTime()) enemy->finishMotion();
  vent->mStateTimer += frameTime();
  vent->updateEffectLod();
  // The column hurts in each frame of this state, also in those between finishMotion and the
  // motion's end.
  vent->checkFireHit();
  // The end of the motion is the only way out of here. A vent killed in mid-blow therefore
  // finishes the motion first and then goes to kDead.
  if (EnemyTargeting::keyEvent(enemy) == SysShape::KeyEvent::kAnimationEnd) {
    transitAtMotionEnd(enemy, enemy->mLife > 0.0f ? StateID::kWait : StateID::kDead);
  }
}

// The fade sits in cleanup so that it covers both ways out, to waiting and to broken.
void StateAttack::cleanup(EnemyBase* enemy) { obj(enemy)->fadeFireEffect(); }

}  // namespace Game::Hiba
