// File: tests/plugProjectEskelinU/determinism/QueenScene.h
//
// The Queen's arena and the balloon's garden in the determinism check: in
// cave "l_02" of the story the generators of a text place the Queen, a
// Hanachirashi and the five treasure runners beside the tufflets on the
// flat floor. The Queen wakes and gives birth to Babies that chase the
// captain and bite him; tufflets cling to her and strike her until she
// throws them off and rolls, pressing the Babies in her way, crashing
// against the edge of her arena (a row of Rocks falls) and rolling back,
// and is struck to death. The Hanachirashi chases the tufflets in its
// garden, blows them off their feet, falls under the ones stuck to it and
// shakes them off. South-west of the arena the runners of the four
// elements each take a pellet, run from a second captain, drop their loads
// when struck and discharge; the bomb runner runs at the captain until its
// bomb is lit and blows. The scene stands in for the viewports (everything
// counts as seen). Each creature's state changes and the counts of Babies,
// Rocks and honey drops are trace lines; a tick's digest covers every
// enemy's type, position, facing, family state and life (a runner's
// treasure life too), the living Babies, the captains' and tufflets'
// positions, the tufflets' states and the draws of the game's generator
// that tick. The scene needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace queen_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace queen_scene
