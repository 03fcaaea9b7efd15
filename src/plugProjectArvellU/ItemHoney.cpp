// The honey drops' pool.
#include "Game/ItemHoney.h"

#include <cstring>

namespace Game {
namespace ItemHoney {

Mgr* mgr = nullptr;

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  mUsed = 0;
  if (arg != nullptr && std::strcmp(arg->getName(), "ItemHoney::InitArg") == 0) {
    mHoneyKind = static_cast<InitArg*>(arg)->mKind;
  }
}

void Item::onKill(CreatureKillArg*) {
  if (mgr != nullptr && mgr->mLive > 0) --mgr->mLive;
}

Item* Mgr::birth() {
  if (mLive >= mLimit) return nullptr;
  Item* item = NodeItemMgr<Item>::birth();
  if (item != nullptr) ++mLive;
  return item;
}

}  // namespace ItemHoney

bool InteractAbsorb::actItem(BaseItem* item) {
  if (item->mObjectTypeID != ItemHoney::Item::kTypeId) return false;
  auto* honey = static_cast<ItemHoney::Item*>(item);
  if (!honey->canGive()) return false;
  honey->mUsed = 1;
  return true;
}

}  // namespace Game
