// File: tests/plugProjectGorvathU/determinism/FamilyScene.h
//
// The enemy families' scene of the determinism check: a day's generator
// text places a Kovodizo 150 units from the captain, a big pellet plant
// with a pellet of 1 and a red Vodizo asleep; they run on the families'
// own managers (the models and motions from memory: the scene runs
// without a disc). The captain walks to the Kovodizo, is bitten and
// punches it until it dies. Each family state change is a trace line; a
// tick's digest covers every enemy's position, face direction, life and
// state, the captain's position and the draws of the game's generator
// that tick. The scene needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace family_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
  // Where the generator file put the Kovodizo: its distance from the
  // captain at birth.
  float kovodizoFromCaptain = 0.0f;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace family_scene
