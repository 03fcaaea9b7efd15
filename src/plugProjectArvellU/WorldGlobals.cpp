// Putting the world's program-wide state back.
#include "Game/WorldGlobals.h"

#include "Game/CellPyramid.h"
#include "Game/Creature.h"
#include "Game/PlatMgr.h"
#include "Game/UpdateMgr.h"

namespace Game {

// Puts the cell, platform and creature settings back through their own resets, then drops the
// global manager pointers without deleting what they point at.
void reset_world_globals() {
  CellPyramid::resetPassMethod();
  CellPyramid::sUpdating = nullptr;
  Creature::resetCollisionGlobals();
  PlatMgr::resetSettings();
  cellMgr = nullptr;
  platCellMgr = nullptr;
  mapRoomCellMgr = nullptr;
  platMgr = nullptr;
  updateMgr = nullptr;
}

}  // namespace Game
