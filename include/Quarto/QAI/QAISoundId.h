// File: Quarto/QAI/QAISoundId.h
//
// The 32-bit sound id with which the game names every sound: its kind in
// the top two bits, an effect's category and hold flags, and the number
// within its row of the sound info table.
#pragma once

#include <cstdint>

namespace QAInter {

enum class SoundKind : std::uint8_t { Effect = 0, Unused = 1, Sequence = 2, Stream = 3 };

constexpr SoundKind soundKind(std::uint32_t id) { return static_cast<SoundKind>(id >> 30); }
// Effects only: the category (bits 12..19; rows exist for 0..15).
constexpr std::uint32_t soundCategory(std::uint32_t id) { return (id >> 12) & 0xFF; }
// Effects: start another instance even for the same actor. Sequences: the
// two-level track path.
constexpr bool soundBit11(std::uint32_t id) { return (id & 0x800) != 0; }
// Effects: any hold bit set makes a kept effect instead of fire-and-forget.
constexpr bool soundIsKept(std::uint32_t id) { return (id & 0xC00) != 0; }
constexpr std::uint32_t soundNumber(std::uint32_t id) { return id & 0x3FF; }

}  // namespace QAInter
