/*
 * Turns a list of stick-and-button legs into a replay log with one 48-byte pad record per tick.
 * throw_script walks the ticks and the legs together, and walk_and_throw_script only lays out
 * three legs for it.
 */
#include "support/throw_script.h"

#include <array>

#include "support/replay_log_builder.h"

namespace test_support {

std::vector<std::uint8_t> throw_script(std::uint32_t seed, unsigned ticks, const std::vector<ThrowLeg>& legs,
                                       unsigned settle) {
  ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  std::size_t leg = 0;
  unsigned legStart = settle;
  for (unsigned t = 0; t < ticks; ++t) {
    // A loop rather than a single test, so that legs of zero ticks are passed over within the same
    // tick.
    while (t >= settle && leg < legs.size() && t >= legStart + legs[leg].ticks) {
      legStart += legs[leg].ticks;
      ++leg;
    }
    std::array<std::uint8_t, 48> record{};
    if (t >= settle && leg < legs.size()) {
      const ThrowLeg& now = legs[leg];
      std::uint16_t held = 0;
      // Counted from the leg's start: with 20, A is down at offsets 0 to 2, 20 to 22 and so on.
      if (now.throw_every > 0 && (t - legStart) % now.throw_every < 3) held |= 0x0100;  // A
      if (now.whistle) held |= 0x0200;                                                  // B
      record[0] = static_cast<std::uint8_t>(held);
      record[1] = static_cast<std::uint8_t>(held >> 8);
      record[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(now.stick_x));
      record[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(now.stick_y));
    }
    b.add_record(record);
  }
  return b.build();
}

std::vector<std::uint8_t> walk_and_throw_script(std::uint32_t seed, unsigned ticks, unsigned stop_at,
                                                unsigned throw_from) {
  constexpr unsigned kSettle = 40;
  // The differences are unsigned, hence the order required of the arguments. Ticks 200, stop 100
  // and throw 120 give legs of 60, 20 and 80.
  const std::vector<ThrowLeg> legs = {
      {stop_at - kSettle, 0, -100},
      {throw_from - stop_at, 0, 0},
      {ticks > throw_from ? ticks - throw_from : 0, 0, 0, 20},
  };
  return throw_script(seed, ticks, legs, kSettle);
}

}  // namespace test_support
