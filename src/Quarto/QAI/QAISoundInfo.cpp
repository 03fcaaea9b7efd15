// The sound info table: counts and row starts from its 80-byte header, each
// lookup bounded by the block it was loaded from.
#include "Quarto/QAI/QAISoundInfo.h"

#include "Quarto/QAI/QAISoundId.h"
#include "support/QSUBytes.h"

namespace QAInter {

// Reads a big-endian sound info block in place and finds the entry for a sound id. load takes each
// row's count and start from the header; find picks a row from the id's kind, checks the number
// against that row and returns a pointer into the block. The block is not copied, so it must
// outlive the table's use and the entries handed out.
std::uint32_t SoundInfo::flags() const { return qsu::be32(mRaw); }
std::uint16_t SoundInfo::dataNumber() const { return qsu::be16(mRaw + 6); }
float SoundInfo::pitch() const { return qsu::beF32(mRaw + 8); }

// The old table is dropped first, so a refused block leaves the table empty rather than still
// holding the previous one.
bool SoundInfoTable::load(const void* block, std::uint32_t size) {
  unload();
  if (block == nullptr || size < kInfoHeaderSize) return false;
  mBlock = static_cast<const std::uint8_t*>(block);
  mSize = size;
  for (std::uint32_t r = 0; r < kInfoRows; ++r) {
    // A row takes four header bytes, the count and then the start: row 2 has its count at byte 14
    // and its start at 16.
    mCount[r] = qsu::be16(mBlock + 6 + 4 * r);
    mStart[r] = qsu::be16(mBlock + 8 + 4 * r);
  }
  for (std::uint32_t r = 0; r < kEffectRows; ++r) {
    // Ends as the highest non-empty effect row plus one, so empty rows in between are included:
    // entries in rows 0 and 3 give 4.
    if (mCount[r] != 0) mCategoryCount = r + 1;
  }
  return true;
}

void SoundInfoTable::unload() {
  mBlock = nullptr;
  mSize = 0;
  for (std::uint32_t r = 0; r < kInfoRows; ++r) mCount[r] = mStart[r] = 0;
  mCategoryCount = 0;
}

const SoundInfo* SoundInfoTable::find(std::uint32_t soundId) const {
  if (mBlock == nullptr) return nullptr;
  std::uint32_t row = 0;
  switch (soundKind(soundId)) {
    case SoundKind::Effect:
      row = soundCategory(soundId);
      // The check keeps an effect category from running on into the sequence and stream rows.
      if (row >= kEffectRows) return nullptr;
      break;
    case SoundKind::Unused:
      row = 0;
      break;
    case SoundKind::Sequence:
      row = kSequenceRow;
      break;
    case SoundKind::Stream:
      row = kStreamRow;
      break;
  }
  const std::uint32_t number = soundNumber(soundId);
  // Also covers an empty row, since no number is below a count of 0.
  if (number >= mCount[row]) return nullptr;
  // A row start or count the block does not hold gives no entry.
  const std::uint64_t offset =
      kInfoHeaderSize + std::uint64_t{kInfoEntrySize} * (std::uint64_t{mStart[row]} + number);
  // The sum is done in 64 bits so it cannot wrap, and the whole entry has to fit, not just its
  // first byte.
  if (offset + kInfoEntrySize > mSize) return nullptr;
  return reinterpret_cast<const SoundInfo*>(mBlock + offset);
}

// The flags belong to the kind and not to the sound: all ids of one kind get the same header byte.
std::uint8_t SoundInfoTable::getTableFlags(std::uint32_t soundId) const {
  if (mBlock == nullptr) return 0;
  switch (soundKind(soundId)) {
    case SoundKind::Effect: return mBlock[0];
    case SoundKind::Sequence: return mBlock[1];
    case SoundKind::Stream: return mBlock[2];
    case SoundKind::Unused: break;
  }
  return 0;
}

std::uint32_t SoundInfoTable::getRowCount(std::uint32_t row) const {
  return row < kInfoRows ? mCount[row] : 0;
}

SoundInfoTable& soundInfoTable() {
  static SoundInfoTable table;
  return table;
}

}  // namespace QAInter
