// File: Game/EnemyEffectNode.h
//
// The long-lived effects an enemy keeps in its effect-node list and starts
// and fades as it comes into and goes out of view (`Game::EnemyEffectNodeBase`),
// and the water ripple every enemy has (`Game::EnemyEffectNodeHamon`), which
// is made only while the enemy stands in water and follows the water box's
// surface. Game thread only.
#pragma once

#include "Quarto/QKernel/QKRHeap.h"
#include "efx/efxEnemyGeneral.h"
#include "sysCommonU/CNode.h"

namespace Game {

class EnemyBase;

class EnemyEffectNodeBase : public CNode, public QKRHeapObject {
 public:
  explicit EnemyEffectNodeBase(const char* name = "EnemyEffectNode") : CNode(name) {}
  virtual void create(EnemyBase* enemy) = 0;
  virtual void fade(EnemyBase* enemy) = 0;
  virtual void forceKill(EnemyBase* enemy) = 0;
};

class EnemyEffectNodeHamon : public EnemyEffectNodeBase {
 public:
  EnemyEffectNodeHamon() : EnemyEffectNodeBase("波紋") {}
  // Nothing outside water; else the ripple at the enemy's position with
  // its type and scale factor, on the water box's surface height.
  void create(EnemyBase* enemy) override;
  void fade(EnemyBase*) override { mEffect.fade(); }
  void forceKill(EnemyBase*) override { mEffect.forceKill(); }
  // The ripple follows the enemy's effect point.
  void update(EnemyBase* enemy);
  bool isActive() const { return mEffect.mActive; }

  efx::TEnemyHamon mEffect;
};

}  // namespace Game
