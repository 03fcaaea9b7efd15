// Pad scripts that take captain 0 to an enemy and throw his squad at it:
// legs of the stick held in one direction (walking, or a tap to face a
// way) and of standing while A throws the tufflet in his hand at a fixed
// spot in front of him, for the program runs that hurt and kill enemies.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// One leg of captain 0's script: `ticks` long, the stick held at
// (`stick_x`, `stick_y`) (-100..100, y -100 forward, 0 0 standing); with
// `throw_every` above 0, A held for three ticks every `throw_every` ticks
// from the leg's start, each press a throw (or a punch with nobody to
// throw); with `whistle`, B held for the whole leg, calling tufflets near
// him back to his squad.
struct ThrowLeg {
  unsigned ticks = 0;
  int stick_x = 0;
  int stick_y = 0;
  unsigned throw_every = 0;
  bool whistle = false;
};

// A cave-floor run's pad script (the first stage, both captains, from
// `seed`) in which captain 0 stands for `settle` ticks while his start
// tufflets join him (he keeps them in his squad) and then plays the legs
// in turn; captain 1 stands. After the last leg he stands until the
// script's end, `ticks` records in all (a script longer than `ticks` is
// cut there).
std::vector<std::uint8_t> throw_script(std::uint32_t seed, unsigned ticks, const std::vector<ThrowLeg>& legs,
                                       unsigned settle = 40);

// A cave-floor run's pad script (the first stage, both captains, from
// `seed`, `ticks` records) in which captain 0 keeps his squad: he stands
// for 40 ticks, walks forward (the stick full up) to tick `stop_at`,
// stands, and from `throw_from` on holds A for three ticks every 20 (a
// throw, or a punch with nobody to hand, each time he is free for it).
// `throw_from` is at least `stop_at`, and `stop_at` at least 40.
std::vector<std::uint8_t> walk_and_throw_script(std::uint32_t seed, unsigned ticks, unsigned stop_at,
                                                unsigned throw_from);

}  // namespace test_support
