// File: Q2D/Q2DMaterialTable.h
//
// The reader's view of a "MAT1" block while a screen loads it: the header's
// sub-tables resolved against the block, and the filling of one material
// from its entry. Every entry and sub-table read is checked against the
// block: an index into an absent table or past the block takes the
// default. Lives on the stack for one block.
#pragma once

#include <cstdint>

class QKRArchive;
class Q2DMaterial;

class Q2DMaterialTable {
 public:
  static constexpr std::uint32_t kEntrySize = 232;

  Q2DMaterialTable(const std::uint8_t* block, std::uint32_t size, std::uint16_t count);

  // The header fits and the entry and index tables hold `count` items.
  bool isValid() const { return mValid; }
  void build(Q2DMaterial* material, std::uint16_t index, std::uint32_t flags,
             const std::uint8_t* textureList, std::uint32_t textureListSize,
             const std::uint8_t* fontList, std::uint32_t fontListSize, QKRArchive* archive) const;
  std::uint32_t countStages(std::uint16_t index) const;

  // Item `index` of the sub-table at header offset `field` with items of
  // `itemSize` bytes, or null when absent or outside the block.
  const std::uint8_t* item(std::uint32_t field, std::uint32_t index, std::uint32_t itemSize) const;
  const std::uint8_t* entry(std::uint16_t index) const;

 private:
  const std::uint8_t* mBlock;
  std::uint32_t mSize;
  std::uint16_t mCount;
  bool mValid = false;
};
