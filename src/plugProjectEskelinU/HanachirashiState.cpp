// The Hanachirashi's thirteen states: the balloon blowers' twelve, and the
// laugh after a blow a tufflet took.
#include "Game/EnemyTargeting.h"
#include "Game/Hanachirashi.h"
#include "sysVTU/ShapeAnimation.h"

namespace Game::Hanachirashi {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;

Obj* hana(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerSharedStates();
  registerState(new StateLaugh());
}

// Laugh: after a blow a tufflet took; attacks again while one is ahead.
void StateLaugh::init(EnemyBase* enemy, void*) {
  Obj* h = hana(enemy);
  h->setBattleSoundLinked();
  h->mStateTimer = 0.0f;
  h->mTargetVelocity = Vector3f(0.0f, 0.0f, 0.0f);
  h->mTargetCreature = nullptr;
  h->mFlagsA |= EnemyFlagA::kFlying;
  h->startMotion(Motion::kLaugh, nullptr);
}

void StateLaugh::exec(EnemyBase* enemy) {
  Obj* h = hana(enemy);
  h->updateFloating();
  if (EnemyTargeting::keyEvent(h) != kEnd) return;
  const int s = h->getStickReactionState();
  if (s >= 0) {
    transit(h, s, nullptr);
  } else {
    transit(h, h->findTuffInFront() != nullptr ? StateID::kAttack : StateID::kWait, nullptr);
  }
}

void StateLaugh::cleanup(EnemyBase* enemy) { enemy->setBattleSoundPaused(); }

}  // namespace Game::Hanachirashi
