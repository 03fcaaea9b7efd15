// File: Game/MapTrace.h
//
// The sub-steps of the cave map's trace-move, over any collision grid: how
// many sub-steps a move takes (1, 2, 4 ... until one moves at most a
// radius, at most `limit`), and one sub-step that moves the sphere, pushes
// it out of every triangle it touches and removes the velocity into it
// (v -= n (n . v)(e + 1)), recording floor and wall contacts and the room
// of each hit. Game thread only (the grid's lists are relinked).
#pragma once

#include "sysCommonU/MoveInfo.h"
#include "sysCommonU/TriDivider.h"

namespace Game {

int traceSubStepCount(float speed, float frameTime, float radius, int limit);

// triangleRooms (may be null) gives the room of each of the grid's first
// triangleCount triangles.
void traceSphereStep(Sys::TriDivider& grid, const int* triangleRooms, int triangleCount, MoveInfo& info,
                     float stepTime);

}  // namespace Game
