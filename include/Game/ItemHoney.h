// File: Game/ItemHoney.h
//
// The honey drops (`Game::ItemHoney`): an item of a honey kind (0, 1 or
// 2) that a petrified enemy leaves when it dies, born from a bounded pool
// by the section's honey manager (which may be absent). The drop's
// behaviour comes with the honey item. Game thread only.
#pragma once

#include "Game/BaseItem.h"

namespace Game {
namespace ItemHoney {

struct InitArg : public CreatureInitArg {
  explicit InitArg(int kind) : mKind(kind) {}
  const char* getName() override { return "ItemHoney::InitArg"; }
  int mKind;
};

class Item : public BaseItem {
 public:
  void onInit(CreatureInitArg* arg) override;
  void onKill(CreatureKillArg* arg) override;
  int mHoneyKind = 0;
};

class Mgr : public BaseItemMgr<Item> {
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
