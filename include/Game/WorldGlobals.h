// File: Game/WorldGlobals.h
//
// The world's program-wide state that outlives a section: the cell pass's
// first-pass switch, the collision partner of a pair test, the platform
// manager's settings and the world managers' pointers. Tests and
// determinism checks put it back between runs in one process.
#pragma once

namespace Game {

void reset_world_globals();

}  // namespace Game
