// The BigFoot's six states: the long-legged bosses' five, and its walk on
// the walker (straight ahead after a shake-off).
#include "Game/BigFoot.h"
#include "sysVTU/System.h"

namespace Game::BigFoot {

namespace {

Obj* boss(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
void clearTarget(EnemyBase* enemy) {
  enemy->mTargetCreature = nullptr;
  enemy->mTargetVelocity.x = 0.0f;
  enemy->mTargetVelocity.z = 0.0f;
}
bool shakeOffDue(EnemyBase* enemy) { return enemy->isShakeOffTime(false); }

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateDead());
  registerState(new StateStay());
  registerState(new StateLand());
  registerState(new StateWait());
  registerState(new StateFlick());
  registerState(new StateWalk());
}

// ---- walk ----

void StateWalk::init(EnemyBase* enemy, void*) {
  Obj* d = boss(enemy);
  d->mNextState = -1;
  d->mStateTimer = 0.0f;
  clearTarget(d);
  d->mLegSystem->startStepping();
  // A goal is set at once, so the walker does not take its first step towards an old one.
  d->chooseWalkTarget();
  if (d->mIsAfterFlick) d->postBossEvent(BossEvent::kFlickWalk);
}

void StateWalk::exec(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  d->chooseWalkTarget();
  d->mStateTimer += frameTime();
  if (d->mLife <= 0.0f) {
    transit(d, StateID::kDead, nullptr);
    return;
  }
  // Nothing changes state here: the choice is stored and the legs are told to stop. This test
  // comes first, so a shake-off that falls due while the legs finish replaces a planned wait.
  if (shakeOffDue(d)) {
    d->mNextState = StateID::kFlick;
    d->mLegSystem->stopStepping();
  } else if (d->mStateTimer > d->mWalkTimeLimit) {
    d->mNextState = StateID::kWait;
    d->mLegSystem->stopStepping();
  }
  // The state is left only once the step cycle is complete, so no leg is caught in mid-air.
  if (d->mLegSystem->isCycleFinished()) transitAtMotionEnd(d, d->mNextState);
}

// Runs on every way out, death included. It ends the shake-off walk once, and the flag is cleared
// so that later walks are ordinary.
void StateWalk::cleanup(EnemyBase* enemy) {
  Obj* d = boss(enemy);
  if (!d->mIsAfterFlick) return;
  d->mIsAfterFlick = false;
  d->postBossEvent(BossEvent::kFlickWalkEnd);
}

}  // namespace Game::BigFoot
