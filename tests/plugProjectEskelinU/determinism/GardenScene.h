// File: tests/plugProjectEskelinU/determinism/GardenScene.h
//
// The walled garden's scene of the determinism check: a garden floor with
// a wall on its east side and a pond on its west, whose generator text
// places a DangoMushi before the wall, a Sokkuri by the pond, a
// KumaVodizo parent with three cubs, a Hana, a Qurione and
// one Pom of each kind, with tufflets about and the captain walking
// from one to the next. The scene stands in for the viewports and for
// the collision pass (the tufflets it lands in a Pom's mouth, by the Hana
// and on the flying Qurione) and for the squad (the captain is the steered
// one, every tufflet in his squad). Each creature's
// state changes are trace lines; a tick's digest covers every enemy's
// type, position, family state and life, the captain's and the
// tufflets' positions and states, the sprouts, and the draws of the
// game's generator that tick. The scene needs a current kit heap and the
// math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace garden_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace garden_scene
