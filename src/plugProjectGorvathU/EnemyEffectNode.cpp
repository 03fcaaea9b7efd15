// The enemy's water ripple node.
#include "Game/EnemyEffectNode.h"

#include "Game/EnemyBase.h"
#include "Game/SeaMgr.h"

namespace Game {

// Starts the ripple for an enemy that is in water, hands it the water's height and moves it along
// with the enemy on each update.
void EnemyEffectNodeHamon::create(EnemyBase* enemy) {
  if (!enemy->inWater()) return;
  efx::ArgEnemyType arg(enemy->getPosition(), enemy->getEnemyTypeID(), enemy->mScaleFactor);
  mEffect.create(&arg);
  // Passes a pointer, not a number, so the effect can read the height afresh; without a water box
  // it gets null.
  mEffect.mSurfaceHeight = enemy->mWaterBox != nullptr ? enemy->mWaterBox->getSeaHeightPtr() : nullptr;
}

void EnemyEffectNodeHamon::update(EnemyBase* enemy) { mEffect.update(enemy->getEffectSyncPos()); }

}  // namespace Game
