// File: tests/plugProjectDelvaneU/determinism/SwarmScene.h
//
// The swarming families' scene of the determinism check: a ShijimiChou
// swarm of a leader and 24 followers hovers over four tuffs and a hidden
// TamagoMushi waits beside the captain's way; they run on the families'
// own managers (models and motions from memory: the scene runs without a
// disc), every member updated each tick. The captain walks past the
// group, which comes out, wanders and burrows back; the tuffs set the
// swarm off. The leaders' state changes are trace lines; a tick's digest
// covers every enemy's position, face direction and state, the captain's
// position and the draws of the game's generator that tick. The scene
// needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace swarm_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace swarm_scene
