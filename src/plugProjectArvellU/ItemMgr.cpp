// The item-family managers of a map and their set-up.
#include "Game/ItemMgr.h"

#include "Game/BaseItem.h"
#include "Game/ItemHoney.h"
#include "Game/ItemTreasure.h"
#include "Game/GameSystem.h"

namespace Game {

ItemMgr* itemMgr = nullptr;

const char* const ItemMgr::kFamilyLabels[kFamilyCount] = {
    "-Barrel-", "-Ujamushi-", "-Weed-", "-DownFloor-", "-Treasure-", "-TuffHead-",   "-Plant-", "-Rock-",
    "-Honey-",  "-Onyon-",    "-Hole-", "-Cave-",      "-BigFountain-", "-Bridge-", "-Gate-",  "-DengekiGate-"};

namespace {

// Byte by byte equal, where a '*' on either side matches any character.
bool codesMatch(std::uint32_t a, std::uint32_t b) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto x = static_cast<std::uint8_t>(a >> shift);
    const auto y = static_cast<std::uint8_t>(b >> shift);
    if (x != y && x != '*' && y != '*') return false;
  }
  return true;
}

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

// The end of the family's life in every case: its items are killed (their
// generators told, their cells and sounds left), it leaves the game
// system's list and the item manager's, and its memory goes back. It
// leaves the item manager's list even without a game system, since no
// list may hold it once it is gone.
template <typename M>
void removeDayRow(ItemMgr* itemMgr, M*& pointer) {
  if (pointer == nullptr) return;
  M* mgr = pointer;
  mgr->killAll();
  if (gameSystem != nullptr) gameSystem->removeObjectMgr(mgr);
  if (itemMgr != nullptr) itemMgr->removeMgr(mgr);
  pointer = nullptr;
  delete mgr;
}

}  // namespace

void ItemMgr::createManagers(ItemMgr* itemMgr, int flags) {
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

void ItemMgr::resolveDependencies() {
  forEach([](GenericObjectMgr& mgr) {
    if (auto* items = dynamic_cast<BaseItemMgr*>(&mgr)) items->resolveDependencies();
  });
}

void ItemMgr::setupDone() {
  forEach([](GenericObjectMgr& mgr) {
    if (auto* items = dynamic_cast<BaseItemMgr*>(&mgr)) items->setupDone();
  });
}

int ItemMgr::getIndex(BaseItemMgr* wanted) {
  int index = 0;
  int found = -1;
  forEach([&](GenericObjectMgr& mgr) {
    if (found < 0 && dynamic_cast<BaseItemMgr*>(&mgr) == wanted && wanted != nullptr) found = index;
    ++index;
  });
  return found;
}

BaseItemMgr* ItemMgr::getMgrByIndex(int wanted) {
  int index = 0;
  BaseItemMgr* found = nullptr;
  forEach([&](GenericObjectMgr& mgr) {
    if (index++ == wanted) found = dynamic_cast<BaseItemMgr*>(&mgr);
  });
  return found;
}

BaseItemMgr* ItemMgr::getMgrByID(std::uint32_t code) {
  BaseItemMgr* found = nullptr;
  forEach([&](GenericObjectMgr& mgr) {
    auto* items = dynamic_cast<BaseItemMgr*>(&mgr);
    if (found == nullptr && items != nullptr && codesMatch(items->getItemID(), code)) found = items;
  });
  return found;
}

void ItemMgr::clearManagerPointers() {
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

void ItemMgr::killGroundResultManagers(ItemMgr* itemMgr) {
  removeDayRow(itemMgr, ItemPlant::mgr);
  removeDayRow(itemMgr, ItemRock::mgr);
  removeDayRow(itemMgr, ItemHoney::mgr);
}

}  // namespace Game
