// The enemy sound objects by category and the landing sounds by scale.
#include "TSM/EnemyBase.h"

#include "sysCommonU/SysPanic.h"

namespace TSM {

namespace {
char sKeepMarker;
}

void* const EnemyBase::kKeepAnimSound = &sKeepMarker;

int EnemyBase::countOf(std::uint32_t id) const {
  int n = 0;
  const int kept = mSoundCount < kSoundLog ? mSoundCount : kSoundLog;
  for (int i = 0; i < kept; ++i) n += (mSounds[i] & ~kThrottled) == id ? 1 : 0;
  return n;
}

EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type) {
  if (type == 33 || type == 35) return new Enemy_SpecialVodizo(enemy, 4);
  switch (category) {
    case 0:
      return new EnemyHekoi(enemy, 2);
    case 1:
      return new EnemyBase(enemy, 3);
    case 2:
      return new EnemyBig(enemy, 4);
    case 4:
      return new EnemyNotAggressive(enemy, 2);
    case 7:
      return new EnemyMidBoss(enemy);
    case 8:
      return new EnemyBigBoss(enemy);
    case 3:
    case 6:
      Sys::panic("src/plugProjectGorvathU/enemyBase", __LINE__, "abolished type\n");
      return nullptr;
    default:
      return nullptr;
  }
}

std::uint32_t landingSound(float scale, bool water) {
  if (!(scale > 0.0f)) return 0;
  const std::uint32_t band = scale < 0.3f ? 0 : scale < 0.7f ? 1 : 2;
  return (water ? 14347u : 14344u) + band;
}

}  // namespace TSM
