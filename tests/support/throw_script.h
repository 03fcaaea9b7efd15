// Pad scripts that aim and throw: captain 0 (the first stage, both
// captains) holds the stick and A as a list of legs says, so that an
// open-loop script walks him to an enemy placed by his start, turns his
// cursor onto it and throws his squad at it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/replay_log_builder.h"

namespace test_support {

// One leg of a throwing script: up to tick `until` (not included) the
// stick at (x, y) (up, +y, walks along +z; right, +x, along -x; a push of
// 30 moves only his cursor, 10 a tick) and, with `throwEvery` above 0, A held
// for three ticks every `throwEvery` ticks from the leg's start.
struct ThrowLeg {
  unsigned until;
  std::int8_t x;
  std::int8_t y;
  unsigned throwEvery;
};

// The script of `legs` from `seed`, as long as its last leg. Pad 1 stays
// at rest throughout.
inline std::vector<std::uint8_t> throw_script(std::uint32_t seed, const std::vector<ThrowLeg>& legs) {
  ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  unsigned from = 0;
  for (const ThrowLeg& leg : legs) {
    for (unsigned t = from; t < leg.until; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (leg.throwEvery > 0 && (t - from) % leg.throwEvery < 3) record[1] = 0x01;  // A
      record[2] = static_cast<std::uint8_t>(leg.x);
      record[3] = static_cast<std::uint8_t>(leg.y);
      b.add_record(record);
    }
    from = leg.until;
  }
  return b.build();
}

}  // namespace test_support
