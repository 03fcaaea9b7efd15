// File: qstl/session/tick_record.h
//
// One tick's input as replay logs store it: 48 bytes, four 12-byte pad
// entries, port 0 first. An entry is the console's pad status record
// (buttons u16 little-endian, main and C stick x and y, triggers L and R,
// analog A and B, error byte), with the tick's event code in byte 11 of pad
// 0 and zero in byte 11 of the others. Also the fixed fillings the tick
// input hook puts into the four statuses.
#pragma once

#include <cstdint>

#include "vesper/input/pad_types.h"

namespace qstl::harness {

inline constexpr int kTickRecordSize = 48;
inline constexpr int kPadEntrySize = 12;

// Writes one pad entry; byte 11 is `last`.
void pack_record_pad(const PadStatus& status, std::uint8_t last, std::uint8_t out[kPadEntrySize]);
// Fills a status from an entry's bytes 0 to 10; the bytes after the error
// byte become zero. Returns byte 11.
std::uint8_t copy_record_pad(const std::uint8_t in[kPadEntrySize], PadStatus& status);

// The whole record of four statuses, the event in pad 0's byte 11.
void pack_tick_record(const PadStatus* status, std::uint8_t event, std::uint8_t out[kTickRecordSize]);

// Every field zero except the error byte, which is kept.
void neutral_pads(PadStatus* status);
// Every field zero; the error byte from the same pad of `last_record`
// (unchanged when null).
void replay_end_pads(PadStatus* status, const std::uint8_t* last_record);
// Every field zero, error byte 0xFF (no controller).
void absent_pads(PadStatus* status);

}  // namespace qstl::harness
