// File: TSM/EnemyBase.h
//
// The sound object of an enemy: its kind code (2 plain, 3 Hekoi, 6 mid
// boss, 7 big boss, 8 Big and the special Vodizo kinds, 9 not
// aggressive), the per-frame step that asks the enemy whether it may be
// culled, the stop, and the battle link. This first version records what
// the enemy asks of it; the sound layer's enemy voices come later. Game
// thread only.
#pragma once

#include <cstdint>

#include "Quarto/QKernel/QKRHeap.h"

namespace Game {
class EnemyBase;
}

namespace TSM {

class EnemyBase : public QKRHeapObject {
 public:
  static constexpr std::uint8_t kPlain = 2;
  static constexpr std::uint8_t kHekoi = 3;
  static constexpr std::uint8_t kMidBoss = 6;
  static constexpr std::uint8_t kBigBoss = 7;
  static constexpr std::uint8_t kBig = 8;
  static constexpr std::uint8_t kNotAggressive = 9;

  EnemyBase(Game::EnemyBase* enemy, std::uint8_t kind) : mEnemy(enemy), mKind(kind) {}
  virtual ~EnemyBase() = default;

  std::uint8_t getKindCode() const { return mKind; }
  void exec() { ++mFrameSteps; }
  void stop() { ++mStops; }
  void battleOn() { mLinked = 1; }
  void battleOff() { mLinked = 0; }

  Game::EnemyBase* mEnemy;
  std::uint8_t mKind;
  int mFrameSteps = 0;
  int mStops = 0;
  std::uint8_t mLinked = 0;
};

// The sound object an enemy of the category and type gets: category 0
// Hekoi, 1 plain, 2 Big, 4 not aggressive, 7 mid boss, 8 big boss; types
// 33 and 35 the special Vodizo whatever the category; 5 none; 3 and 6 stop
// with "abolished type\n" (null after the report).
EnemyBase* createEnemySound(Game::EnemyBase* enemy, int category, int type);

}  // namespace TSM
