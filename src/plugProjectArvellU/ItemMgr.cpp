// The item-family managers of a map and their set-up.
#include "Game/ItemMgr.h"

#include "Game/BaseItem.h"
#include "Game/ItemHoney.h"
#include "Game/GameSystem.h"

namespace Game {

ItemMgr* itemMgr = nullptr;

const char* const ItemMgr::kFamilyLabels[kFamilyCount] = {
    "-Barrel-", "-Ujamushi-", "-Weed-", "-DownFloor-", "-Treasure-", "-TuffHead-",   "-Plant-", "-Rock-",
    "-Honey-",  "-Onyon-",    "-Hole-", "-Cave-",      "-BigFountain-", "-Bridge-", "-Gate-",  "-DengekiGate-"};

namespace {

enum class Setup { kLoad, kNests, kNone };

// One row: when it applies, a new manager in the pointer, set up and
// registered; else null.
template <typename M>
void buildRow(ItemMgr* itemMgr, M*& pointer, bool applies, Setup setup) {
  pointer = nullptr;
  if (!applies) return;
  pointer = new M();
  if (pointer == nullptr) return;
  if (setup == Setup::kLoad) pointer->loadResources();
  if (itemMgr != nullptr) itemMgr->addMgr(pointer);
}

template <typename M>
void removeDayRow(ItemMgr* itemMgr, M*& pointer) {
  if (pointer == nullptr) return;
  // The end of its life: its items go with it once no list holds it.
  if (gameSystem != nullptr) {
    gameSystem->removeObjectMgr(pointer);
    if (itemMgr == nullptr || itemMgr->removeMgr(pointer)) delete pointer;
  }
  pointer = nullptr;
}

}  // namespace

void ItemMgr::buildFamilyManagers(ItemMgr* itemMgr, int flags) {
  const bool under = (flags & kUnderground) != 0;
  const bool above = (flags & kAboveGround) != 0;
  buildRow(itemMgr, ItemBarrel::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemUjamushi::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemWeed::mgr, above, Setup::kLoad);
  buildRow(itemMgr, ItemDownFloor::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemTreasure::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemTuffhead::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemPlant::mgr, above, Setup::kLoad);
  buildRow(itemMgr, ItemRock::mgr, above, Setup::kLoad);
  buildRow(itemMgr, ItemHoney::mgr, true, Setup::kLoad);
  buildRow(itemMgr, ItemOnyon::mgr, true, Setup::kNests);
  if (ItemOnyon::mgr != nullptr) ItemOnyon::mgr->setup();
  buildRow(itemMgr, ItemHole::mgr, under, Setup::kLoad);
  buildRow(itemMgr, ItemCave::mgr, above, Setup::kLoad);
  buildRow(itemMgr, ItemBigFountain::mgr, under, Setup::kLoad);
  buildRow(itemMgr, ItemBridge::mgr, above, Setup::kLoad);
  buildRow(itemMgr, itemGateMgr, true, Setup::kNone);
  buildRow(itemMgr, ItemDengekiGate::mgr, above, Setup::kNone);
}

void ItemMgr::clearFamilyPointers() {
  BaseGenItemMgr::forgetAll();
  ItemBarrel::mgr = nullptr;
  ItemUjamushi::mgr = nullptr;
  ItemWeed::mgr = nullptr;
  ItemDownFloor::mgr = nullptr;
  ItemTreasure::mgr = nullptr;
  ItemTuffhead::mgr = nullptr;
  ItemPlant::mgr = nullptr;
  ItemRock::mgr = nullptr;
  ItemHoney::mgr = nullptr;
  ItemOnyon::mgr = nullptr;
  ItemHole::mgr = nullptr;
  ItemCave::mgr = nullptr;
  ItemBigFountain::mgr = nullptr;
  ItemBridge::mgr = nullptr;
  itemGateMgr = nullptr;
  ItemDengekiGate::mgr = nullptr;
}

void ItemMgr::removeDayManagers(ItemMgr* itemMgr) {
  removeDayRow(itemMgr, ItemPlant::mgr);
  removeDayRow(itemMgr, ItemRock::mgr);
  removeDayRow(itemMgr, ItemHoney::mgr);
}

}  // namespace Game
