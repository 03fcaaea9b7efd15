// File: Quarto/QStudio/QStudioDataItem.h
//
// The studio's value reader for data paragraphs: a value begins with a
// kind byte whose bits 0-2 give the element size (0, 1, 2, 4, 8, 16, 32 or
// 64 bytes) and whose bit 3 says that a count byte follows (else one
// element); the kind with bit 3 cleared is the value's type. Elements of
// size code 0 are NUL-terminated strings. Reads stay inside the data.
// Threads: the one playing the cut scene.
#pragma once

#include <cstdint>

namespace QStudio {

struct TDataItem {
  std::uint8_t mType = 0;  // 0: none (end of the run or malformed)
  std::uint32_t mCount = 0;
  std::uint32_t mElementSize = 0;
  const std::uint8_t* mElements = nullptr;
  // Bytes the elements take (strings included, each with its NUL).
  std::uint32_t mLength = 0;

  // The i-th string of a string value, null past the count.
  const char* string(std::uint32_t index) const;
  // Element i of a 16-bit value (big-endian).
  std::int16_t int16(std::uint32_t index) const;
};

// Reads the first value of `size` bytes at `data`; false (and an item of
// type 0) when there is none or it does not fit.
bool readDataItem(const void* data, std::uint32_t size, TDataItem* item);

}  // namespace QStudio
