// File: tests/plugProjectEskelinU/determinism/HazardScene.h
//
// The field hazards' scene of the determinism check: the generators of a
// text place a water Tank, three plants, two bombs, an egg, a falling rock
// and the probe kind of the Ruzoze beetle on the flat floor, beside a wall
// and a water box that the floor lacks, and the captain walks among them
// with two tuffs to throw. The scene stands in for the viewports (every
// hazard counts as seen) and for the collision pass (the captain walking
// through a plant, the falling rock meeting the tuff under it). Each
// hazard's state changes, the butterflies, nectar drops and pellets are
// trace lines; a tick's digest covers every enemy's type, position, facing,
// family state and life, the captain's and the tuffs' positions, the tuffs'
// states, the drops, the punches and the draws of the game's generator
// that tick. The scene needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hazard_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace hazard_scene
