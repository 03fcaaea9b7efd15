// The enemy sound objects by category.
#include "TSM/EnemyBase.h"

#include "sysCommonU/SysPanic.h"

namespace TSM {

EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type) {
  if (type == 33 || type == 35) return new EnemyBase(enemy, EnemyBase::kBig);
  switch (category) {
    case 0:
      return new EnemyBase(enemy, EnemyBase::kHekoi);
    case 1:
      return new EnemyBase(enemy, EnemyBase::kPlain);
    case 2:
      return new EnemyBase(enemy, EnemyBase::kBig);
    case 4:
      return new EnemyBase(enemy, EnemyBase::kNotAggressive);
    case 7:
      return new EnemyBase(enemy, EnemyBase::kMidBoss);
    case 8:
      return new EnemyBase(enemy, EnemyBase::kBigBoss);
    case 3:
    case 6:
      Sys::panic("enemyBase", __LINE__, "abolished type\n");
      return nullptr;
    default:
      return nullptr;
  }
}

}  // namespace TSM
