// File: tests/plugProjectEskelinU/determinism/BossFloorScene.h
//
// The boss floor's scene of the determinism check: on a story floor the
// generators of a text place a BigTreasure; the captain comes near and
// keeps by it. It comes out of the ground, walks, and attacks once with
// each element as the tufflets knock off the treasure of the attack just
// made, one after another; bare, it walks until the tufflets clinging to
// it strike it dead, dropping its tobbo treasure. The scene stands in for
// the viewports and for the tufflets' strikes. Each state change, the
// treasures carried, the attacks under way and the cut scenes asked for
// are trace lines; a tick's digest covers the boss's type, position,
// facing, family state, life and treasure lives, its feet, the attack
// nodes in flight, the captain, the tufflets and the draws of the game's
// generator that tick. The scene needs a current kit heap and the math
// tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace boss_floor_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace boss_floor_scene
