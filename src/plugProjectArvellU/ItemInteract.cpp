// The interactions that items answer themselves.
#include "Game/BaseItem.h"
#include "Game/Interaction.h"

namespace Game {

bool InteractAttack::actItem(BaseItem* item) { return item->interactAttack(*this); }

bool InteractGotKey::actItem(BaseItem* item) { return item->interactGotKey(*this); }

}  // namespace Game
