// A boss's sound object: its activation, battle countdown, near counter
// and boss-music requests.
#include "TSM/BossBgmFader.h"
#include "TSM/BossSeq.h"
#include "TSM/SceneMgr.h"
#include "TSSystem/SceneMgr.h"

namespace TSM {

namespace {

constexpr std::int32_t kMinBattleFrames = 180;

TSSystem::Scene* currentScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr ? scenes->getCurrentScene() : nullptr;
}

Scene_Game* currentGameScene() { return dynamic_cast<Scene_Game*>(currentScene()); }

}  // namespace

EnemyBoss::~EnemyBoss() {
  if (BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance) fader->remove(this);
  if (Scene_Game* game = currentGameScene()) game->removeBoss(this);
  // The boss music must not mark a boss that is gone.
  if (MiddleBossSeq* music = getBossSeq(currentScene())) {
    if (music->getBoss() == this) music->setBoss(nullptr);
  }
}

void EnemyBoss::setActive(bool on) {
  mActive = on ? 1 : 0;
  auto* scene = static_cast<SceneBase*>(currentScene());
  if (scene == nullptr || !scene->isSoundAllowed(this, 0)) return;
  if (on) {
    if (mFirstActiveDone == 0) {
      mFirstActiveDone = 1;
      onFirstActive();
    }
    onActive();
  } else {
    onInactive();
  }
}

void EnemyBoss::requestBossSection(std::int16_t section) {
  MiddleBossSeq* music = getBossSeq(currentScene());
  if (music == nullptr) return;
  music->setBoss(this);
  music->requestJumpB(section);
}

std::uint16_t EnemyBoss::stepNearCounter() {
  if (mNearCounter == kNearStopped) return mNearCounter;
  mNearCounter = mNearCounter < 120 ? static_cast<std::uint16_t>(mNearCounter + 1) : kNearStopped;
  return mNearCounter;
}

void EnemyBoss::enterBattle() {
  mBattleCountdown = 0;
  Scene_Game* game = currentGameScene();
  if (game == nullptr) return;
  game->addBoss(this);
  // The battle section once every boss that has not left battle has
  // entered it.
  bool all = true;
  if (BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance) {
    for (EnemyBoss* b = fader->firstBoss(); b != nullptr; b = b->mNextInFader) {
      if (b->isInBattle() && b->mBattleCountdown == kNotInBattle) all = false;
    }
  }
  if (all) requestBossSection(10);
}

void EnemyBoss::leaveBattle() {
  if (mBattleCountdown < kMinBattleFrames) {
    mBattleCountdown |= kLeaveDeferred;
    return;
  }
  const bool inBattle = mInBattle != 0;
  auto reset = [this] {
    mBattleCountdown = kNotInBattle;
    mActive = 0;
    mInBattle = 0;
  };
  if (Scene_Game* game = currentGameScene()) {
    game->removeBoss(this);
    if (inBattle) {
      reset();
      game->onBossInactive(this);
    }
  } else if (inBattle) {
    reset();
  }
  if (inBattle) mNearCounter = 0;
}

void EnemyBoss::stepBattleCountdown() {
  if (mBattleCountdown == kNotInBattle) return;
  ++mBattleCountdown;
  if ((mBattleCountdown & kLeaveDeferred) != 0 && (mBattleCountdown & 0x0FFFFFFC) >= kMinBattleFrames) leaveBattle();
}

}  // namespace TSM
