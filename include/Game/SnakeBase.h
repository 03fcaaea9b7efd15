// File: Game/SnakeBase.h
//
// The snakes' base (`Game::SnakeBase`): a snake that lies hidden
// underground, surfaces before its prey, strikes into five zones ahead of
// its head, its neck bending to the zone's height, and swallows tuffs into
// the slots of its mouth. The kinds (the SnakeWhole and the SnakeCrow) give
// their zone table; they share the strike zones and their searches, the
// count of tuffs on the head, the mouth slots' look-ups, the boss music,
// the neck bend, the surfacing and diving effects, the damage rule and the
// manager's model. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgrBase.h"

namespace TSM {
class EnemyBoss;
}

namespace Game {

class Navi;
class SnakeJointMgr;
class Tuff;

namespace SnakeBase {

constexpr int kZones = 5;

// A zone's place ahead of the head: its point (forward, side) and the
// open ranges of forward and side distance it holds.
struct Zone {
  float mForward;
  float mSide;
  float mForwardMin, mForwardMax;
  float mSideMin, mSideMax;
};

class Obj : public EnemyBase {
 public:
  // The kind's zones, kZones of them (static, never copied).
  explicit Obj(const Zone* zones);
  ~Obj() override;

  bool isUnderground() override { return mUnderground; }
  // The base's, then the boss music told whether tuffs stick to it.
  void doUpdateCommon() override;
  // The base's, then the neck bend.
  void updateAnimator() override;
  // No splash while underground.
  void createWaterEffect() override;
  MouthSlots* getMouthSlots() override { return &mMouthSlots; }
  // Only tuffs hurt it; without a part a tenth.
  bool damageCallback(Creature* source, float damage, CollPart* part) override;

  // Alive, targetable and not in a mouth.
  static bool isCandidate(Tuff* tuff);

  // Strike zones.
  void updateStrikePoints();
  Tuff* findTuffInZones(int limit);
  Navi* findNaviInZones(int limit);
  // A tuff, else a captain, in a zone (sets the zone).
  Creature* zoneTarget();
  int countHeadStickers();
  MouthCollPart* getFreeMouthSlot();
  bool hasMouthCreature();

  // The boss music.
  TSM::EnemyBoss* boss();
  void setBossBgmOff();
  void setBossBgmOn();
  void startAppearBgm();
  void startDiveBgm();

  // The neck bend of a strike.
  void startStrikeBend();
  void startStrikeReturn();
  void stopStrikeBend();

  void useSimpleShadow();
  void createAppearEffect(int kind);
  void createDiveEffect();

  const Zone* const mZoneTable;
  bool mUnderground = true;
  bool mSkipAppearBgm = true;
  bool mIsBossBgmOff = false;
  MouthSlots mMouthSlots;
  int mZone = -1;
  Vector3f mStrikePoints[kZones];
  SnakeJointMgr* mJointMgr = nullptr;
  // One-shot effects made (counted beside the effects).
  int mAppearEffects = 0;
  int mDiveEffects = 0;
};

class Mgr : public EnemyMgrBase {
 public:
  using EnemyMgrBase::EnemyMgrBase;
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;
};

}  // namespace SnakeBase

}  // namespace Game
