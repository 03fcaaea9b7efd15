// File: Game/ItemHoney.h
//
// The honey drops (`Game::ItemHoney`): an item of a honey kind (0, 1 or
// 2) that a petrified enemy leaves when it dies, born from a bounded pool
// by the section's honey manager (which may be absent). The drop's
// behaviour comes with the honey item. Game thread only.
#pragma once

#include "Game/BaseItem.h"
#include "Game/Interaction.h"

namespace Game {

// A plant creature drinks from a honey drop.
class InteractAbsorb : public Interaction {
 public:
  explicit InteractAbsorb(Creature* drinker) : Interaction(drinker) {}
  // The drop gives once.
  bool actItem(BaseItem* item) override;
};

namespace ItemHoney {

struct InitArg : public CreatureInitArg {
  explicit InitArg(int kind) : mKind(kind) {}
  const char* getName() override { return "ItemHoney::InitArg"; }
  int mKind;
};

class Item : public BaseItem {
 public:
  static constexpr int kTypeId = 1030;
  Item() { mObjectTypeID = kTypeId; }
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  // Whether a drink is left: 0 cannot be drunk by a captain, 1 gives spray
  // 0, other kinds spray 1.
  bool canGive() const { return mUsed == 0; }
  int mHoneyKind = 0;
  std::uint8_t mUsed = 0;
};

class Mgr : public NodeItemMgr<Item> {
 public:
  static constexpr int kDefaultLimit = 32;
  // A free honey item, null when the pool is full.
  Item* birth() override;

  int mLimit = kDefaultLimit;
  int mLive = 0;
};

extern Mgr* mgr;

}  // namespace ItemHoney
}  // namespace Game
