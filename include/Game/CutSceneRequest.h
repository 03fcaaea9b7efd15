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
// The same for a scene the current game section hears start and end (a
// way out appearing): the section's two callbacks go with the request. The
// story section answers one the disc does not hold at its next frame, any
// other section at once. False when no scene will play for it (no movie
// player, or the disc lacks the scene).
bool requestSectionCutScene(const char* name, const Vector3f& position, float angle, Creature* actor);
std::vector<std::string>& cutSceneRequests();

}  // namespace Game
