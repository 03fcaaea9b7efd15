// File: Quarto/QAI/QAISoundInfo.h
//
// The sound info table: per sound id its priority, flags, data number and
// table defaults (pitch, volume, fx). The table is a big-endian block of
// the audio setup file, kept as it is and read with swapping reads. Game
// thread only.
#pragma once

#include <cstdint>

namespace QAInter {

// Row numbers: effect categories 0..15, then the sequences and the streams.
inline constexpr std::uint32_t kEffectRows = 16;
inline constexpr std::uint32_t kSequenceRow = 16;
inline constexpr std::uint32_t kStreamRow = 17;
inline constexpr std::uint32_t kInfoRows = 18;
inline constexpr std::uint32_t kInfoHeaderSize = 80;
inline constexpr std::uint32_t kInfoEntrySize = 16;

// Table flag bits (one byte per kind).
inline constexpr std::uint8_t kTableUseDataNumber = 0x1;
inline constexpr std::uint8_t kTablePitch = 0x2;
inline constexpr std::uint8_t kTableVolume = 0x4;
inline constexpr std::uint8_t kTableFx = 0x8;

// One 16-byte entry as it lies in the table block (big-endian).
struct SoundInfo {
  std::uint32_t flags() const;
  std::uint8_t priority() const { return mRaw[4]; }
  std::uint8_t playerIndex() const { return mRaw[5]; }
  std::uint16_t dataNumber() const;
  float pitch() const;
  std::uint8_t volume() const { return mRaw[12]; }
  std::uint8_t fx() const { return mRaw[13]; }

  std::uint8_t mRaw[16];
};
static_assert(sizeof(SoundInfo) == 16 && alignof(SoundInfo) == 1);

class SoundInfoTable {
 public:
  // Remembers the block (not copied, not owned) and reads the counts and
  // row starts. False, leaving no table, for a null block or one shorter
  // than the header.
  bool load(const void* block, std::uint32_t size);
  void unload();
  bool isLoaded() const { return mBlock != nullptr; }

  // The entry of an id, or null when no table is loaded, the number is not
  // below its row's count, the effect category is 16 or more, or the entry
  // lies outside the block.
  const SoundInfo* find(std::uint32_t soundId) const;
  // The table flag byte of the id's kind (0 for kind 1).
  std::uint8_t getTableFlags(std::uint32_t soundId) const;
  // The highest effect category with entries, plus 1.
  std::uint32_t getCategoryCount() const { return mCategoryCount; }
  std::uint32_t getRowCount(std::uint32_t row) const;

 private:
  const std::uint8_t* mBlock = nullptr;
  std::uint32_t mSize = 0;
  std::uint16_t mCount[kInfoRows] = {};
  std::uint16_t mStart[kInfoRows] = {};
  std::uint32_t mCategoryCount = 0;
};

// The table the audio setup file loaded (empty until then).
SoundInfoTable& soundInfoTable();

}  // namespace QAInter
