// File: qstl/session/records.h
//
// The two session records the game side and the peer messages share: one
// seat's pad as it travels between machines, and the configuration of a
// match as its start message carries it. Plain values, any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qstl::session {

// One seat's input of one tick: the first eight bytes of the console's pad
// status, in the same order (buttons, main stick x and y, C stick x and y,
// left and right trigger). The buttons are in host order here and
// little-endian on the wire.
struct PadRecord {
  std::uint16_t buttons = 0;
  std::int8_t stick_x = 0;
  std::int8_t stick_y = 0;
  std::int8_t substick_x = 0;
  std::int8_t substick_y = 0;
  std::uint8_t trigger_l = 0;
  std::uint8_t trigger_r = 0;

  friend bool operator==(const PadRecord&, const PadRecord&) = default;
};
static_assert(sizeof(PadRecord) == 8);

// 0xFFFFFFFF: the member id of an empty seat.
inline constexpr std::uint32_t kNoMember = 0xFFFFFFFFu;

// The configuration of a running match; before a start message has filled
// it: two seats (mask 3), update-first tick order, sim K 3.6, checksums
// every 30 ticks, input delay up to 8 ticks, everything else 0 or empty.
struct MatchConfig {
  std::uint32_t tag = 0;   // the match tag (non-zero once started)
  std::uint32_t seed = 0;  // the match's random seed
  std::uint8_t mode = 0;   // 0 battle, 1 two against two, 2 Challenge
  std::uint8_t stage = 0;
  std::uint8_t seats = 2;                 // 4 in mode 1, else 2
  std::uint8_t slotMask = 3;              // bit n: seat n is in use
  std::array<std::uint32_t, 4> members{};  // member id per seat, kNoMember empty
  std::array<std::uint8_t, 2> handicap{};  // red, blue: 0 to 10
  std::uint8_t tickOrder = 1;              // 1 update first, 0 draw first
  float simK = 3.6f;                       // 1.0 to 3.6
  std::uint16_t interval = 30;             // checksum interval in ticks
  std::uint8_t maxDelay = 8;               // input-delay limit, 1 to 8 ticks
  std::uint32_t synced = 0;                // hash of the synchronised settings
  std::string settings;                    // the synchronised settings (JSON)
  std::array<std::uint8_t, 32> build{};    // the host's build identity
  std::array<std::uint8_t, 32> content{};  // the host's content digest
  std::string mods;                        // the host's mods description

  friend bool operator==(const MatchConfig&, const MatchConfig&) = default;
};

}  // namespace qstl::session
