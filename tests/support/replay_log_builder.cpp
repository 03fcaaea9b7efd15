// Replay log builder: little-endian header fields at their fixed offsets.
#include "support/replay_log_builder.h"

#include <cstring>

namespace test_support {
namespace {

// Assembles a replay log in memory: build lays the builder's fields into a header, then appends
// the records and trailing bytes. The records come from the caller, from sample_record or from
// add_presses. put stores a value lowest byte first and does not grow the buffer, so build
// allocates the header before filling it.
void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> ReplayLogBuilder::build() const {
  std::size_t size = header_size;
  if (size == 0) {
    // Leaves room for at least one NUL after the text: 20 characters give 128 + 16 + 16 = 160
    // bytes, and an empty text gives 144.
    const std::size_t n = mods_text.size() > 1023 ? 1023 : mods_text.size();
    size = version == 2 ? 64 : 128 + (n & ~std::size_t{15}) + 16;
  }
  // The fixed fields need 64 bytes even when a smaller header_size is asked for; the size field
  // still stores the number asked for.
  std::vector<std::uint8_t> b(size < 64 ? 64 : size, 0);
  std::memcpy(b.data(), "QSNL", 4);
  put(b, 4, version, 2);
  put(b, 6, size, 2);
  put(b, 8, seed, 4);
  put(b, 12, count_records ? records.size() : tick_count, 4);
  put(b, 16, build_hash, 8);
  b[24] = seats;
  b[25] = record_size;
  b[26] = start_mode;
  b[27] = stage;
  put(b, 28, flags, 4);
  b[32] = tick_order;
  b[33] = captains;
  b[34] = handicap_red;
  b[35] = handicap_blue;
  put(b, 36, sim_k_bits, 4);
  put(b, 40, synced_hash, 4);
  // Shorter headers, such as version 2's default 64 bytes, carry no digests or text.
  if (b.size() >= 128) {
    std::memcpy(&b[64], mods_digest.data(), 32);
    std::memcpy(&b[96], content_digest.data(), 32);
    const std::size_t room = b.size() - 128;
    std::memcpy(&b[128], mods_text.data(), mods_text.size() < room ? mods_text.size() : room);
    // Fills the whole area, replacing the text just copied, so no NUL remains.
    if (!mods_nul) std::memset(&b[128], 'x', room);
  }
  if (size > 64) b.resize(size);
  for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
  b.insert(b.end(), trailing.begin(), trailing.end());
  return b;
}

std::array<std::uint8_t, 48> sample_record(std::uint32_t tick, std::uint32_t seed) {
  std::array<std::uint8_t, 48> r{};
  std::uint32_t x = tick * 2654435761u ^ seed;
  for (int pad = 0; pad < 4; ++pad) {
    for (int i = 0; i < 10; ++i) {
      x = x * 1103515245u + 12345u;
      r[static_cast<std::size_t>(pad * 12 + i)] = static_cast<std::uint8_t>(x >> 16);
    }
    r[static_cast<std::size_t>(pad * 12 + 10)] = 0;  // present
  }
  return r;
}

void ReplayLogBuilder::add_presses(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks) {
  for (unsigned t = 0; t < ticks; ++t) {
    std::array<std::uint8_t, 48> record{};
    for (const auto& [from, buttons] : presses) {
      // A press at tick 5 covers ticks 5, 6 and 7. Overlapping presses are merged by OR, and ticks
      // from `ticks` on are cut off.
      if (t >= from && t < from + 3) {
        record[0] = static_cast<std::uint8_t>(record[0] | buttons);
        record[1] = static_cast<std::uint8_t>(record[1] | (buttons >> 8));
      }
    }
    add_record(record);
  }
}

}  // namespace test_support
