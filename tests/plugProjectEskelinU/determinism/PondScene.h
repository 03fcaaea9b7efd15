// File: tests/plugProjectEskelinU/determinism/PondScene.h
//
// The garden pond's scene of the determinism check: a garden floor with a
// water pond and a three-stage bridge that the flat floor lacks, whose
// generator text places a Frog, a MaroFrog, a Sarai, a fire vent, a gas
// vent under the bridge, an electric gate pair, two electric beetles, a
// tadpole on the shore, a Catfish, and a Tobi, an Ujia and an Ujib by the
// bridge, with ten tuffs about and the captain walking among them. The
// scene stands in for the viewports (everything counts as seen) and for
// the collision pass (the presses of tuffs it lands, the two tuffs that
// run under the Sarai's first dive and the two thrown onto it later, the
// one that runs into the Ujib's mouth), and builds the bridge a stage at
// a time. Each creature's state changes and the bridge's stages are trace
// lines; a tick's digest covers every enemy's type, position, family
// state, life and stuck count, the captain's and the tuffs' positions and
// states, and the draws of the game's generator that tick. The scene
// needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pond_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace pond_scene
