// The item managers the world places objects through.
#include "Game/BaseItem.h"

namespace Game {

ItemGateMgr* itemGateMgr = nullptr;
ItemHole::Mgr* ItemHole::mgr = nullptr;
ItemBigFountain::Mgr* ItemBigFountain::mgr = nullptr;
ItemBarrel::Mgr* ItemBarrel::mgr = nullptr;
ItemDownFloor::Mgr* ItemDownFloor::mgr = nullptr;
ItemOnyon::Mgr* ItemOnyon::mgr = nullptr;

}  // namespace Game
