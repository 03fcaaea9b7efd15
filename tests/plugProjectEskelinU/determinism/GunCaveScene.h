// File: tests/plugProjectEskelinU/determinism/GunCaveScene.h
//
// The lake cave's families in the determinism check: on the cave floor "l_02"
// of the story, with a net of five way points, a built bridge of three stages
// and two fruit plants, the generators of a text place a Houdai, a BombSarai, a
// KumaVodizo with two cubs, a LeafVodizo, a Fuefuki, an Imomushi and an Armor
// beside the tufflets and the captain. The BombSarai drops a bomb on the
// captain and falls under the tufflets stuck to it; the captain walks on to the
// Houdai, which rises, walks, fires its bursts at him, shakes off the tufflets
// clinging to it and dies under their strikes; the KumaVodizo patrols the net,
// bites, dies and grows back from its carcass; the LeafVodizo leads its column;
// the Fuefuki whistles tufflets into following it and lets them go when it
// leaps away; the Imomushi, once the tufflet by its home walks off, climbs the
// east plant and eats, and a blow on the plant shakes it off; the Armor
// surfaces for the bridge, walks onto it and eats it stage by stage, then goes
// home and buries itself. The scene stands in for the viewports (everything
// counts as seen). Each creature's state changes are trace lines; a tick's
// digest covers every enemy's type, position, family state and life, the
// Houdai's shells in flight and the tufflets it has shaken off, the captain and
// the tufflets, the Fuefuki's followers, the east plant's fruit, the bridge's
// built stages and the draws of the game's generator that tick. The scene needs
// a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gun_cave_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

Result run(int ticks);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace gun_cave_scene
