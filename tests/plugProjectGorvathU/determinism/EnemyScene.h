// File: tests/plugProjectGorvathU/determinism/EnemyScene.h
//
// The enemy-services scene of the determinism check: a "teki" generator
// entry places a probe enemy that waits underground; an earthquake brings
// it out, it walks toward the captain stand-in with the walk helper (fp08
// turn factor, fp28 maximum turn), notices him through the nearest
// search, bites him through the attack helper, is punched by him until
// its life is 0 and dies with its carcass and a number pellet. Five idle
// tuffs stand by for the searches; the first strikes the probe every one
// and a half seconds with its strike action (a hit and the strike's
// spark). Each lifecycle or family change is a trace line; a tick's digest covers the probe's position, velocity,
// life, states, stuck count, the draws of the game's generator that tick,
// the pellets and effects made so far, the captain's hits taken, the
// punches and strikes that landed, and the
// live emitters of every draw group of the game's particle manager (over
// an in-memory particle file of the general enemy effects). The scene
// needs a current kit heap and the math tables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace enemy_scene {

struct Result {
  std::vector<std::uint64_t> digests;
  std::vector<std::string> trace;
  int panics = 0;
};

// With `drawEffects` every draw group of the particle manager is also drawn
// each tick through a viewport looking at the probe's field; drawing must
// change nothing the digests see.
Result run(int ticks, bool drawEffects = false);
// The program's output: the trace lines, then the folded and last digest.
std::string print(const Result& result);

}  // namespace enemy_scene
