// The item side of the interactions: each interaction that items answer
// hands itself to the one item operation that answers it.
#include "Game/BaseItem.h"
#include "Game/Interaction.h"
#include "Game/ItemHoney.h"
#include "Game/ItemPlant.h"
#include "Game/ItemWeed.h"
#include "Game/Navi.h"

namespace Game {

bool InteractAttack::actItem(BaseItem* item) { return item->interactAttack(*this); }

bool InteractEat::actItem(BaseItem* item) { return item->interactEat(*this); }

bool InteractFlockAttack::actItem(BaseItem* item) { return item->interactFlockAttack(*this); }

bool InteractAbsorb::actItem(BaseItem* item) { return item->interactAbsorb(*this); }

bool InteractFue::actItem(BaseItem* item) { return item->interactFue(*this); }

bool InteractFarmKarero::actItem(BaseItem* item) { return item->interactFarmKarero(*this); }

bool InteractFarmHaero::actItem(BaseItem* item) { return item->interactFarmHaero(*this); }

bool InteractGotKey::actItem(BaseItem* item) { return item->interactGotKey(*this); }

}  // namespace Game
