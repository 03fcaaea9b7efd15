// The tuff manager of the running game section.
#include "Game/Tuff.h"

#include "Game/Interaction.h"

namespace Game {

TuffMgr* tuffMgr = nullptr;

}  // namespace Game

namespace Game {

bool Tuff::stimulate(Interaction& interaction) {
  if (!isAlive()) return false;
  return interaction.actCommon(this) && interaction.actTuff(this);
}

}  // namespace Game
