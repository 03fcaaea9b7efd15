// The rock and plant items' ties to the farms: both guard a missing farm.
#include "Game/BaseItem.h"
#include "Game/Farm.h"

namespace Game {

void ItemRock::Item::attachFarm() {
  mFarmObstacle = Farm::farmMgr != nullptr ? Farm::farmMgr->addObstacle(this, kFarmRadius, 1.0f) : nullptr;
}

void ItemRock::Item::setBreakStage(int stage, int stageCount) {
  if (mFarmObstacle == nullptr || stageCount <= 0) return;
  mFarmObstacle->setRatio(1.0f - static_cast<float>(stage) / static_cast<float>(stageCount));
}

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
