// File: tests/plugProjectEskelinU/determinism/ForestCaveScene.h
//
// The forest cave's last families in the determinism check: on the floor
// "f_02" of the story, with a pond and a stretch of wall, the generators
// of a text place an OniKurage, a SnakeCrow, a Mar, a BigFoot, a fire
// Tank, a Demon, the three Ruzoze kinds and a FireVodizo beside the
// tufflets and two captains. The OniKurage snatches the captain, drops, lands and spits him
// out; the SnakeCrow surfaces, turns, strikes and dives; the Mar blows
// tufflets up; the BigFoot lands, walks, shakes off the clinging tufflets,
// takes its short walk and dies into TamagoMushi; the fire Tank breathes
// at a tufflet behind the wall, its flame cut there; the Demon carries the
// second captain off and falls under the tufflets thrown onto it; the
// Fart gasses a tufflet and the Ruzoze kinds drop their rewards hit by
// hit; the FireVodizo, struck awake, walks into the pond after a tufflet,
// its fire put out there, and lights again as it walks home out of it. The scene stands in for the viewports (everything counts as seen)
// and for the captains' own states (a spat-out or dropped captain comes
// free). Each creature's state changes are trace lines; a tick's digest
// covers every enemy's type, position, family state and life, the captains
// the OniKurage and the Demon hold, the BigFoot's feet, the Tank's breath,
// the Fart's gas, the kinds' hits and drops, the FireVodizo's fire and its
// animations' speed, the tufflets and the draws of the game's generator
// that tick.
// The scene needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forest_cave_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace forest_cave_scene
