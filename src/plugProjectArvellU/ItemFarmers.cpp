// The plant item's tie to the farms: it guards a missing farm.
#include "Game/BaseItem.h"
#include "Game/Farm.h"

namespace Game {

void ItemPlant::Item::attachFarm() {
  mFarmPlant = Farm::farmMgr != nullptr ? Farm::farmMgr->addPlant(this) : nullptr;
}

bool ItemPlant::Item::stimulate(Interaction& interaction) {
  if (auto* grow = dynamic_cast<InteractFarmHaero*>(&interaction)) {
    mGrowth += grow->mAmount;
    return true;
  }
  if (auto* wither = dynamic_cast<InteractFarmKarero*>(&interaction)) {
    mGrowth -= wither->mAmount;
    return true;
  }
  return BaseItem::stimulate(interaction);
}

}  // namespace Game
