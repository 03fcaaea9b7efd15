// File: tests/plugProjectDelvaneU/determinism/KingScene.h
//
// The KingVodizo's cave in the determinism check (the section reports its
// cave, so the KingVodizo are big): the generators of a text place two
// KingVodizo, both buried, a Miulin with its butterflies, both
// PanModoki thieves with their nests on a route net, a walking and a fixed
// MiniHoudai and one Kabuto of each kind; two tufflets and a bomb lie
// before the first KingVodizo's mouth. The captain walks up: the first
// KingVodizo surfaces, sweeps the tufflets and the bomb into its mouth,
// eats and is hurt by the bomb, sweeps a lone tufflet up and swallows it,
// is punched from the ground, cries (waking
// the second) and is punched dead; the small thief steals a treasure,
// drags it home along the net and stores it and, up again, dies under a
// tufflet landing on it, throwing the treasure up from its home; the
// captain calls on the Miulin, the thieves, the guns (punching the
// walking MiniHoudai dead; it comes back from its carcass) and the
// beetles in turn. The scene stands in for
// the viewports (everything counts as seen). Each creature's state
// changes are trace lines; a tick's digest covers every enemy's type,
// position, family state and life, the KingVodizo's feet, the tufflets,
// the captain and the draws of the game's generator that tick. The scene
// needs a current kit heap and the math tables.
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
