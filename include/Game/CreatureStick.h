// File: Game/CreatureStick.h
//
// What sticking needs beside the creature and its collision parts
// (Game/CollPart.h: a mouth part holds one creature): `Stickers`, a snapshot of the creatures stuck to
// one creature that stays valid while stickers come and go. One snapshot
// may exist at a time; its storage (110 creatures) is made by the game
// system. Game thread only.
#pragma once

#include <cstdint>

#include "Game/CollPart.h"
#include "sysCommonU/Container.h"
#include "sysCommonU/Matrix34.h"
#include "sysCommonU/Vector3.h"

namespace Game {

class Creature;

class Stickers : public Container<Creature> {
 public:
  static constexpr int kMaxStickers = 110;

  // The creature's stickers in list order ("T2Assert" while another
  // snapshot lives; "too many stickers !\n" past 110).
  explicit Stickers(Creature* creature);
  ~Stickers() override;

  int getChildCount() override { return mCount; }
  void* getNext(void* position) override { return toPosition(fromPosition(position) + 1); }
  void* getStart() override { return toPosition(0); }
  void* getEnd() override { return toPosition(mCount); }
  Creature* get(void* position) override;

  // The shared storage (a static array of 110): usable from the game
  // system's init until the game system goes.
  static void createStorage();
  static void destroyStorage();

  int mCount = 0;

 private:
  // False for a refused second snapshot, which leaves the first in use.
  bool mOwnsStorage = false;
  static void* toPosition(std::intptr_t index) { return reinterpret_cast<void*>(index); }
  static int fromPosition(void* position) { return static_cast<int>(reinterpret_cast<std::intptr_t>(position)); }
};

}  // namespace Game
