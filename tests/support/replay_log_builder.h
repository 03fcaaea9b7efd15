// Builds replay logs (".qsnl") in code, independently of the program's own
// writer: a header of any version with every field settable, then records.
//
//   test_support::ReplayLogBuilder b;
//   b.version = 4; b.captains = 4; b.start_mode = 1; b.stage = 3;
//   b.add_record(record48);
//   std::vector<uint8_t> bytes = b.build();
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ReplayLogBuilder {
  std::uint16_t version = 3;
  // 0: the size the program writes for the mods text (64 for version 2).
  std::uint16_t header_size = 0;
  std::uint32_t seed = 1;
  std::uint32_t tick_count = 0xFFFFFFFFu;  // or the records' count via count_records
  bool count_records = true;
  std::uint64_t build_hash = 0;
  std::uint8_t seats = 4;
  std::uint8_t record_size = 48;
  std::uint8_t start_mode = 0;
  std::uint8_t stage = 255;
  std::uint32_t flags = 0;
  std::uint8_t tick_order = 1;
  std::uint8_t captains = 0;
  std::uint8_t handicap_red = 0;
  std::uint8_t handicap_blue = 0;
  std::uint32_t sim_k_bits = 0x40666666u;  // 3.6f
  std::uint32_t synced_hash = 0;
  std::array<std::uint8_t, 32> mods_digest{};
  std::array<std::uint8_t, 32> content_digest{};
  std::string mods_text;
  bool mods_nul = true;  // false: the text area holds no NUL
  std::vector<std::array<std::uint8_t, 48>> records;
  std::vector<std::uint8_t> trailing;  // bytes after the records

  void add_record(const std::array<std::uint8_t, 48>& record) { records.push_back(record); }
  // A record a tick for `ticks` ticks: each press (tick, buttons) holds its
  // buttons on player 1's pad for three ticks from its tick.
  void add_presses(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks);
  std::vector<std::uint8_t> build() const;
};

// A record whose every byte derives from (tick, seed); presence bytes 0.
std::array<std::uint8_t, 48> sample_record(std::uint32_t tick, std::uint32_t seed = 0);

}  // namespace test_support
