// File: tests/plugProjectEskelinU/determinism/CaveGenScene.h
//
// The cave generator's determinism scene: floors of the synthetic unit set
// from fixed seeds of the game's rand() in story, versus (random layout and
// a fixed layout read from text) and challenge mode, each floor's
// serialised bytes folded to a 64-bit hash. With `shuffleHeap` the scene
// first takes and gives back blocks of odd sizes so that the floor's
// records land at other addresses. The scene needs a current kit heap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cave_gen_scene {

struct Floor {
  const char* name;
  int mode;
  std::uint32_t seed;
  // The fixed layout used, -1 for none.
  int layout;
};

// The scene's floors, in order.
const std::vector<Floor>& floors();
// One hash per floor.
std::vector<std::uint64_t> run(bool shuffleHeap = false);
// The hashes as text, one "name hash" line each.
std::string text(const std::vector<std::uint64_t>& hashes);

}  // namespace cave_gen_scene
