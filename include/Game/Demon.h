// File: Game/Demon.h
//
// The Demon (`Game::Demon`, type 32): the Sarai's kind that hunts the
// captains instead of the tuffs. It flies, dives, shakes off and falls as
// the Sarai does; it searches for a free captain in view within its
// territory at most every three seconds (at once after its birth),
// catches the captains its free mouths reach, and every tuff on it,
// in its mouths too, weighs it down. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Sarai.h"

namespace Game {

class Navi;

namespace Demon {

constexpr int kType = 32;
// The seconds between two searches.
constexpr float kSearchWait = 3.0f;

class Obj : public Sarai::Obj {
 public:
  int getEnemyTypeID() override { return kType; }
  // Every tuff stuck to it, those in its mouths too.
  int getClingNum() override;
  // The first captain, in the captain manager's order, alive, free of
  // every mouth, within the sight angle and distance; none before the
  // wait is over or outside the territory.
  Creature* searchTarget() override;
  // Each free captain within reach of a free mouth is offered that
  // mouth; how many took it.
  int catchTarget() override;
  void setSearchTimer(float seconds) override { mSearchTimer = seconds; }
};

class Mgr : public EnemyMgrBase {
 public:
  Mgr(int objects, std::uint8_t modelType);
  void doAlloc(int count) override { mObjects = new Obj[count > 0 ? count : 1]; }
  EnemyBase* doGetEnemy(int index) override { return &mObjects[index]; }
  void createParms() override { init(new Sarai::Parms()); }
  int getEnemyTypeID() override { return kType; }
  // Its shapes draw in the second mode.
  void loadModelData() override;
  using EnemyMgrBase::loadModelData;
  Q3DModelData* loadBmd(void* resource, std::uint32_t size) override;

  Obj* mObjects = nullptr;
};

}  // namespace Demon

}  // namespace Game
