/*
 * Turns a list of holds into a replay log: each tick starts from a zeroed record and applies the
 * covering holds in list order, so a later one overwrites the stick and only adds its buttons.
 */
#include "support/pad_holds.h"

#include <array>

#include "support/replay_log_builder.h"

namespace test_support {

std::vector<std::uint8_t> pad_hold_script(std::uint32_t seed, unsigned ticks, const std::vector<PadHold>& holds) {
  ReplayLogBuilder b;
  b.seed = seed;
  b.flags = 1;  // synthetic: the content is not checked
  b.start_mode = 1;
  b.stage = 0;
  b.captains = 2;
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    for (const PadHold& h : holds) {
      if (t < h.from || t >= h.to) continue;
      // A record is four blocks of 12 bytes, so the pad must be 0 to 3; nothing here checks it.
      std::uint8_t* pad = record.data() + 12 * h.pad;
      pad[2] = static_cast<std::uint8_t>(static_cast<std::int8_t>(h.x));
      pad[3] = static_cast<std::uint8_t>(static_cast<std::int8_t>(h.y));
      if (h.buttons != 0 && (h.every == 0 || (t - h.from) % h.every < h.held)) {
        pad[0] |= static_cast<std::uint8_t>(h.buttons >> 8);
        pad[1] |= static_cast<std::uint8_t>(h.buttons & 0xFF);
      }
    }
    b.add_record(record);
  }
  return b.build();
}

void add_throws_at(std::vector<PadHold>& holds, int pad, unsigned from, unsigned to, int x, int y) {
  // From 0 to 12 this gives throws at 0 and 7, since 14 + 4 passes the end.
  for (unsigned t = from; t + 4 <= to; t += 7) {
    holds.push_back({pad, t, t + 1, x, y});
    holds.push_back({pad, t + 2, t + 4, 0, 0, 0x0001});
  }
}

}  // namespace test_support
