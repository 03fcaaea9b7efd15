// File: tests/plugProjectEskelinU/determinism/CaveBossScene.h
//
// The deep cave's floaters and bosses in the determinism check: on a cave
// floor of the story the generators of a text place two Kurage, a
// Damagumo and a SnakeWhole beside the tufflets. A Kurage notices the
// captain and sucks tufflets up until it falls, the other is punched dead;
// the Damagumo lands when tufflets come near, walks, shakes off the
// clinging ones and dies into butterflies; the snake surfaces, strikes and
// swallows. The scene stands in for the viewports (everything counts as
// seen). Each creature's state changes are trace lines; a tick's digest
// covers every enemy's type, position, family state and life, the
// Damagumo's feet, the snake's bend ratio, the tufflets and the draws of
// the game's generator that tick. The scene needs a current kit heap and
// the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cave_boss_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace cave_boss_scene
