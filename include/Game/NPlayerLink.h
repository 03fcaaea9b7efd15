// File: Game/NPlayerLink.h
//
// Hands the port's multi-captain hooks and game-flow hooks the game's
// objects: the captain count and game mode, controllers, cameras, captain
// births and placement, nests, a captain's stats. Installed once by the
// first game section.
#pragma once

#include "sysCommonU/Vector3.h"

namespace Game {

void installNPlayerLink();
// The position of a versus team's nest (the Red nest for team 0, the Blue
// one for team 1): false when there is none.
bool teamNestPosition(int team, Vector3f& at);

}  // namespace Game
