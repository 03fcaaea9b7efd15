/*
 * Writes a fixed pad script tick by tick, one 48 byte record each, on top of the shared challenge
 * script builder.
 */
#include "support/challenge_pad.h"

#include <array>

#include "support/game_run.h"
#include "support/replay_log_builder.h"

namespace test_support {

std::vector<std::uint8_t> challenge_walk_to_enemy_script(unsigned ticks, bool throws, unsigned throwsUntil) {
  ReplayLogBuilder b = challenge_script_builder();
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    if (t >= 100 && t < 115) record[1] = 0x02;  // B
    if (t >= 140 && t < 228) {
      record[2] = 70;
      record[3] = static_cast<std::uint8_t>(-70);
    }
    if (t >= 228 && t < 232) {
      record[2] = static_cast<std::uint8_t>(-70);
      record[3] = static_cast<std::uint8_t>(-80);
    }
    // With throwsUntil 470 the presses start at 253, 283 and so on up to 463; the released ticks
    // between them make each a new press.
    if (throws && t >= 253 && t < throwsUntil && (t - 253) % 30 < 3) record[1] = 0x01;  // A
    b.add_record(record);
  }
  return b.build();
}

}  // namespace test_support
