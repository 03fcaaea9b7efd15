// The Rock's six states: a falling rock waits unseen, appears growing in
// the air (or, dropped, at once), falls and breaks; a rolling stone rolls
// and breaks.
#include "Game/Rock.h"

#include "Game/CameraMgr.h"
#include "Game/EnemyFunc.h"
#include "Game/EnemyTargeting.h"
#include "Game/RumbleMgr.h"
#include "Game/ShadowMgr.h"
#include "TSM/EnemyBase.h"
#include "efx/efxEnemyFamily.h"
#include "sysVTU/System.h"

namespace Game::Rock {

namespace {

constexpr int kEnd = SysShape::KeyEvent::kAnimationEnd;
constexpr std::uint32_t kAppearSe = 0x596C;
constexpr std::uint32_t kRollSe = 0x506A;
constexpr std::uint32_t kBreakSe = 0x586B;
// The motions: the break, and one for every other state.
constexpr int kBreakMotion = 0;
constexpr int kMotion = 1;
constexpr float kStoneGrowRate = 5.0f;
constexpr float kWaitDelay = 1.5f;
constexpr float kRollTime = 15.0f;

Obj* obj(EnemyBase* enemy) { return static_cast<Obj*>(enemy); }
void sound(EnemyBase* enemy, std::uint32_t id) {
  if (TSM::EnemyBase* s = enemy->getJAIObject()) s->startSound(id);
}
void showShadow(EnemyBase* enemy) {
  if (shadowMgr == nullptr) return;
  shadowMgr->enableShadow(enemy);
  shadowMgr->setForceVisible(enemy, true);
}
void rumbleAt(EnemyBase* enemy) {
  const Vector3f at = enemy->getPosition();
  if (rumbleMgr != nullptr) rumbleMgr->startRumble(14, &at, 2);
}

}  // namespace

void FSM::init(EnemyBase*) {
  create(StateID::kCount);
  registerState(new StateWait());
  registerState(new StateAppear());
  registerState(new StateDropWait());
  registerState(new StateFall());
  registerState(new StateMove());
  registerState(new StateDead());
}

// Wait: unseen and out of reach above the spot.
void StateWait::init(EnemyBase* enemy, void*) {
  enemy->setCollisionActive(false);
  enemy->mFlagsA |= EnemyFlagA::kFlying;
  enemy->setZeroMass();
  enemy->mFlagsA &= ~EnemyFlagA::kFullAnim;
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  EnemyTargeting::zeroTargetVelocity(enemy);
  enemy->startMotion(kMotion, nullptr);
  enemy->stopMotion();
}

void StateWait::exec(EnemyBase* enemy) {
  Obj* rock = obj(enemy);
  if (enemy->mLifetime != 0.0f) {
    rock->mTimer += frameTime();
    if (rock->mTimer > kWaitDelay) transit(enemy, StateID::kAppear, nullptr);
    return;
  }
  const float range = enemy->parms()->mGeneral.mSightDistance();
  if (EnemyFunc::isThereNavi(enemy, range) || EnemyFunc::isThereTuff(enemy, range)) {
    transit(enemy, StateID::kAppear, nullptr);
  }
}

void StateWait::cleanup(EnemyBase* enemy) {
  enemy->restoreMass();
  enemy->mFlagsA &= ~EnemyFlagA::kNotDrawn;
  enemy->mFlagsA |= EnemyFlagA::kFullAnim;
}

// Appear: high above the spot, growing over its warning shadow.
void StateAppear::init(EnemyBase* enemy, void*) {
  Vector3f at = enemy->getPosition();
  at.y += obj(enemy)->mAppearHeight;
  enemy->onSetPosition(at);
  enemy->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kSoundCulling);
  enemy->mFlagsA |= EnemyFlagA::kNotDrawn;
  EnemyTargeting::zeroTargetVelocity(enemy);
  enemy->startMotion(kMotion, nullptr);
  showShadow(enemy);
  sound(enemy, kAppearSe);
}

void StateAppear::exec(EnemyBase* enemy) {
  // A growth rate of 0 or less never ends the appearance.
  if (obj(enemy)->grow(obj(enemy)->mGrowRate)) transit(enemy, StateID::kFall, nullptr);
}

void StateAppear::cleanup(EnemyBase* enemy) {
  enemy->setCollisionActive(true);
  enemy->mFlagsA &= ~(EnemyFlagA::kFlying | EnemyFlagA::kNotDrawn);
}

// Drop wait: a dropped rock falls at once.
void StateDropWait::init(EnemyBase* enemy, void*) { enemy->startMotion(kMotion, nullptr); }

void StateDropWait::exec(EnemyBase* enemy) { transit(enemy, StateID::kFall, nullptr); }

void StateDropWait::cleanup(EnemyBase* enemy) {
  enemy->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kSoundCulling);
  showShadow(enemy);
}

// Fall: down until it stands on the ground or hits a creature.
void StateFall::init(EnemyBase* enemy, void*) {
  enemy->setVelocity(Vector3f(0.0f, -obj(enemy)->mFallSpeed, 0.0f));
  efx::Arg at(enemy->getPosition());
  obj(enemy)->mRunEffect.create(&at);
}

void StateFall::exec(EnemyBase* enemy) {
  if (enemy->onFloor() || enemy->isEvent(EnemyFlagA::kCollEvent)) transit(enemy, StateID::kDead, nullptr);
}

void StateFall::cleanup(EnemyBase* enemy) {
  if (shadowMgr != nullptr) shadowMgr->setForceVisible(enemy, false);
  obj(enemy)->mRunEffect.fade();
  const Vector3f at = enemy->getPosition();
  if (cameraMgr != nullptr) cameraMgr->startVibration(27, at, 2);
  rumbleAt(enemy);
}

// Move: rolling along its facing (or toward its prey) for up to 15 s.
void StateMove::init(EnemyBase* enemy, void*) {
  Obj* rock = obj(enemy);
  enemy->mFlagsA &= ~(EnemyFlagA::kCulling | EnemyFlagA::kSoundCulling);
  enemy->startMotion(kMotion, nullptr);
  rock->mTimer = 0.0f;
  // Out of water it raises dust from its first tick on.
  if (enemy->mWaterBox != nullptr) {
    rock->startWaterRun();
  } else {
    efx::Arg at(enemy->getPosition());
    rock->mGroundRunEffect.create(&at);
  }
}

void StateMove::exec(EnemyBase* enemy) {
  Obj* rock = obj(enemy);
  rock->steer();
  rock->grow(kStoneGrowRate);
  rock->mTimer += frameTime();
  if (enemy->mWaterBox != nullptr) rock->updateWaterRun();
  sound(enemy, kRollSe);
  if (enemy->mLife <= 0.0f || rock->mTimer > kRollTime) transit(enemy, StateID::kDead, nullptr);
}

void StateMove::cleanup(EnemyBase* enemy) {
  Obj* rock = obj(enemy);
  rock->mGroundRunEffect.fade();
  rock->mWaterRunEffect.fade();
  rock->mWaterRunEffect.mActive = false;
  rumbleAt(enemy);
}

// Dead: the break, then gone at the end of its motion.
void StateDead::init(EnemyBase* enemy, void*) {
  EnemyTargeting::zeroTargetVelocity(enemy);
  enemy->startMotion(kBreakMotion, nullptr);
  if (shadowMgr != nullptr) shadowMgr->disableShadow(enemy);
  efx::Arg at(enemy->getPosition());
  efx::TRockDead().create(&at);
  sound(enemy, kBreakSe);
}

void StateDead::exec(EnemyBase* enemy) {
  if (enemy->isCollisionActive()) {
    enemy->setCollisionActive(false);
    enemy->setZeroMass();
  }
  if (EnemyTargeting::keyEvent(enemy) == kEnd) enemy->kill(nullptr);
}

}  // namespace Game::Rock
