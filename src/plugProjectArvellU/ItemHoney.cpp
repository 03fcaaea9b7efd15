// The honey drops' pool.
#include "Game/ItemHoney.h"

#include <cstring>

namespace Game {
namespace ItemHoney {

Mgr* mgr = nullptr;

void Item::onInit(CreatureInitArg* arg) {
  BaseItem::onInit(arg);
  if (arg != nullptr && std::strcmp(arg->getName(), "ItemHoney::InitArg") == 0) {
    mHoneyKind = static_cast<InitArg*>(arg)->mKind;
  }
}

void Item::onKill(CreatureKillArg*) {
  if (mgr != nullptr && mgr->mLive > 0) --mgr->mLive;
}

Item* Mgr::birth() {
  if (mLive >= mLimit) return nullptr;
  Item* item = BaseItemMgr<Item>::birth();
  if (item != nullptr) ++mLive;
  return item;
}

}  // namespace ItemHoney
}  // namespace Game
