// File: tests/plugProjectDelvaneU/determinism/KingScene.h
//
// The KingVodizo's cave in the determinism check: the generators of a text
// place two KingVodizo, both buried; two tufflets and a bomb lie before
// the first one's mouth. The captain walks up: the first surfaces, sweeps
// the tufflets and the bomb into its mouth, swallows, eats the bomb and
// is hurt by it, is punched from the ground, cries (waking the second,
// which surfaces) and is punched dead. The scene stands in for the
// viewports (everything counts as seen). Each KingVodizo's state changes
// are trace lines; a tick's digest covers every enemy's type, position,
// family state and life, the feet, the tufflets, the captain and the
// draws of the game's generator that tick. The scene needs a current kit
// heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace king_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace king_scene
