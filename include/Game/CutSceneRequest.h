// File: Game/CutSceneRequest.h
//
// A cut scene asked for by a world object (a nest's first full seed
// manager, a plant creature's first bloom): played through the section's
// movie player when there is one, and kept in a program-wide record of
// the names asked for in order. Game thread only.
#pragma once

#include <string>
#include <vector>

#include "sysCommonU/Vector3.h"

namespace Game {

class Creature;

// The scene at the place and angle; `actor` takes part as the scene's
// actor, `extra` as a non-actor.
void requestCutScene(const char* name, const Vector3f& position, float angle, Creature* actor, Creature* extra);
std::vector<std::string>& cutSceneRequests();

}  // namespace Game
