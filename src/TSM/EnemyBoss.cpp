// The boss sound objects: the nearest captain, the activation, the battle
// countdown, the near counter and the boss-music requests.
#include "TSM/EnemyBoss.h"

#include "Game/EnemyBase.h"
#include "Game/Navi.h"
#include "TSM/BossBgmFader.h"
#include "TSM/BossSeq.h"
#include "TSM/DirectorMgr.h"
#include "TSM/SceneMgr.h"
#include "TSM/SeSound.h"
#include "TSSystem/SceneMgr.h"
#include "musl_math.h"
#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {

// Tracks how near the captains are to a boss and decides when its music starts, changes section
// and is left. update refreshes the distance, the first allowed activation starts the boss music,
// and enterBattle and leaveBattle bracket a battle whose countdown holds back an early leave.
// Bosses share the fader, the scene's boss list and the boss music, so the destructor takes a boss
// out of all three.
constexpr std::int32_t kMinBattleFrames = 180;

TSSystem::Scene* currentScene() {
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr ? scenes->getCurrentScene() : nullptr;
}

Scene_Game* currentGameScene() { return dynamic_cast<Scene_Game*>(currentScene()); }

}  // namespace

EnemyBoss::EnemyBoss(Game::EnemyBase* enemy, std::uint8_t kind) : EnemyBase(enemy, kind, 4) {}

// Null passes through quietly, while a sound that is not a boss panics. Both the kind code and the
// class have to fit.
EnemyBoss* EnemyBoss::of(EnemyBase* sound) {
  if (sound == nullptr) return nullptr;
  const std::uint8_t kind = sound->getKindCode();
  auto* boss = dynamic_cast<EnemyBoss*>(sound);
  if ((kind != kEnemyBoss && kind != kEnemyMidBoss && kind != kEnemyBigBoss) || boss == nullptr) {
    Sys::panic("TSSystem/TSMainSide_ObjSound", 1108, "T2Assert");
    return nullptr;
  }
  return boss;
}

EnemyBoss::~EnemyBoss() {
  if (BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance) fader->remove(this);
  if (Scene_Game* game = currentGameScene()) game->removeBoss(this);
  // The boss music must not mark a boss that is gone.
  if (MiddleBossSeq* music = getBossSeq(currentScene())) {
    if (music->getBoss() == this) music->setBoss(nullptr);
  }
}

const TSGame::SoundTable::DistanceCurve& EnemyBoss::bossCurve() {
  static const TSGame::SoundTable::DistanceCurve curve = [] {
    TSGame::SoundTable::DistanceCurve c;
    c.set(1.0f, 1300.0f, 0.3f, 4000.0f, 0.0f);
    return c;
  }();
  return curve;
}

// Without a living captain or a sound position, the distance stays kFarAway and the index -1. Both
// are stored before the base update, so whatever that calls sees the new values.
void EnemyBoss::update() {
  float nearest = kFarAway;
  std::int32_t index = -1;
  const Vector3f* at = mEnemy != nullptr ? mEnemy->getSoundPosition() : nullptr;
  if (at != nullptr && Game::naviMgr != nullptr) {
    for (int i = 0; i < Game::naviMgr->getCapacity(); ++i) {
      Game::Navi* navi = Game::naviMgr->getAt(i);
      if (navi == nullptr || !navi->isAlive()) continue;
      const Vector3f p = navi->getPosition();
      const float dx = p.x - at->x;
      const float dy = p.y - at->y;
      const float dz = p.z - at->z;
      const float d = musl_sqrtf(dx * dx + dy * dy + dz * dz);
      if (d < nearest) {
        nearest = d;
        index = i;
      }
    }
  }
  mNearestDistance = nearest;
  mNearestCaptain = index;
  EnemyBase::update();
}

// The positions passed in are ignored; the distance from the last update decides.
bool EnemyBoss::isNear(const Vec&, const Vec&, float outer, float) { return mNearestDistance < outer; }

void EnemyBoss::onPlay(std::uint32_t soundId, QAISound* handle) {
  EnemyBase::onPlay(soundId, handle);
  if (auto* se = dynamic_cast<SeSound*>(handle)) se->setDistanceCurve(bossCurve());
}

void EnemyBoss::bossDeath() { setActive(false); }

// mActive changes even when the scene does not allow the sound, but the callbacks are held back.
// onFirstActive is then still due at the next allowed activation.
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
  mRequestedSection = section;
  MiddleBossSeq* music = getBossSeq(currentScene());
  if (music == nullptr) return;
  music->setBoss(this);
  music->requestJumpB(section);
}

// Counts up to 120, then turns to kNearStopped and stays there until leaveBattle sets it back to
// 0.
std::uint16_t EnemyBoss::stepNearCounter() {
  if (mNearCounter == kNearStopped) return mNearCounter;
  mNearCounter = mNearCounter < 120 ? static_cast<std::uint16_t>(mNearCounter + 1) : kNearStopped;
  return mNearCounter;
}

void EnemyBoss::enterBattle() {
  // Set before the loop below, where this boss could otherwise count as one that has yet to enter.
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
  // A battle lasts at least 180 steps. A leave asked for at step 50 only sets a flag, and
  // stepBattleCountdown carries it out at step 180.
  if (mBattleCountdown < kMinBattleFrames) {
    mBattleCountdown |= kLeaveDeferred;
    return;
  }
  // Saved because reset clears mInBattle, which the near counter still depends on at the end.
  const bool inBattle = mInBattle != 0;
  auto reset = [this] {
    mBattleCountdown = kNotInBattle;
    mActive = 0;
    mInBattle = 0;
  };
  if (Scene_Game* game = currentGameScene()) {
    game->removeBoss(this);
    if (inBattle) {
      // The reset comes first, so that onBossInactive finds the boss already out of battle.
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
  // The mask drops the top four and the lowest two bits. A count of 179 becomes 176 and fails,
  // while 180 is a multiple of four and passes.
  if ((mBattleCountdown & kLeaveDeferred) != 0 && (mBattleCountdown & 0x0FFFFFFC) >= kMinBattleFrames) leaveBattle();
}

// --- mid boss ---

EnemyMidBoss::EnemyMidBoss(Game::EnemyBase* enemy) : EnemyBoss(enemy, kEnemyMidBoss) {
  if (BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance) {
    // Read before registering, so the count does not yet include this boss. The number later
    // serves as its voter number.
    mFaderIndex = fader->midBossCount();
    fader->registerMidBoss(this);
  }
}

EnemyMidBoss::~EnemyMidBoss() = default;

void EnemyMidBoss::update() {
  EnemyBoss::update();
  if (mActivateOnApproach == 0 || mActive != 0) return;
  auto* scene = static_cast<SceneBase*>(currentScene());
  // The approach request stays pending until the scene allows the sound and a captain is strictly
  // inside the radius. It is then used up.
  if (scene == nullptr || !scene->isSoundAllowed(this, 0) || !(mApproachRadius > mNearestDistance)) return;
  mActive = 1;
  if (scene->isSoundAllowed(this, 0)) {
    if (mFirstActiveDone == 0) {
      mFirstActiveDone = 1;
      onFirstActive();
    }
    onActive();
  }
  mActivateOnApproach = 0;
}

void EnemyMidBoss::vote(bool on) {
  BossBgmFader::Mgr* fader = BossBgmFader::Mgr::sInstance;
  DirectorVoter* voter = fader != nullptr ? fader->getVoter() : nullptr;
  if (voter == nullptr || mFaderIndex == kNoFader) return;
  if (on) {
    voter->voteOn(static_cast<int>(mFaderIndex));
  } else {
    voter->voteOff(static_cast<int>(mFaderIndex));
  }
}

void EnemyMidBoss::onFirstActive() {
  if (Scene_Game* game = currentGameScene()) game->startBossBgm(this, 9);
}

// --- big boss ---

EnemyBigBoss::EnemyBigBoss(Game::EnemyBase* enemy) : EnemyBoss(enemy, kEnemyBigBoss) { registerBigBoss(this); }

EnemyBigBoss::~EnemyBigBoss() { unregisterBigBoss(this); }

// A big boss asks for its section at once, without joining the scene's list or waiting for other
// bosses.
void EnemyBigBoss::enterBattle() {
  mBattleCountdown = 0;
  requestBossSection(13);
}

void EnemyBigBoss::onFirstActive() {
  if (Scene_Game* game = currentGameScene()) game->startBossBgm(this, static_cast<std::int16_t>(mFirstSection));
}

}  // namespace TSM
