// File: tests/plugProjectEskelinU/determinism/HazardScene.h
//
// The field hazards' scene of the determinism check: the generators of a
// text place the hazard families on the flat floor, beside a wall and a
// water box that the floor lacks, and the captain walks among them. The
// water Tank notices the captain behind the wall, turns, breathes its jet
// to the wall, is punched from close by, shakes off and dies into its
// carcass. Each family's state changes are trace lines; a tick's digest
// covers every hazard's type, position, family state and life, the
// captain's position and the draws of the game's generator that tick. The
// scene needs a current kit heap and the math tables.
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
