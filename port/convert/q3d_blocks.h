// The block walk shared by the Q3D model and animation converters, and the
// block converters each family plugs into it.
#pragma once

#include <cstdint>

#include "convert/walker.h"

namespace qstl::byteswap::internal {

constexpr uint32_t kQ3D1 = 0x51334431;  // "Q3D1"
constexpr uint32_t kQ3D2 = 0x51334432;  // "Q3D2"
constexpr uint64_t kQ3DHeaderSize = 32;

constexpr uint32_t tag_of(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
         uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

// One block: its start in the file and its size (at least its 8-byte head,
// and within the file).
struct Block {
  uint64_t start;
  uint64_t size;
  uint32_t tag;
  uint64_t end() const { return start + size; }
};

// Refuses a block shorter than `header` bytes.
void require_header(const Walker& w, const Block& block, uint64_t header);

// Converts the 16-bit table at block + [field] (count values) when both the
// count and the stored offset are non-zero.
void table16(Walker& w, const Block& block, uint64_t field, uint64_t count);
void table32(Walker& w, const Block& block, uint64_t field, uint64_t count);
// Block-relative offset stored in the 32-bit field (file order).
uint64_t field32(const Walker& w, const Block& block, uint64_t field);
uint16_t field16(const Walker& w, const Block& block, uint64_t field);

// Swaps `count` 16-bit (or 32-bit) header fields from `first`, 2 (4) apart.
void fields16(Walker& w, const Block& block, uint64_t first, uint64_t count);
void fields32(Walker& w, const Block& block, uint64_t first, uint64_t count);

// Converts a block body by tag; false for a tag it does not know.
using BlockConverter = bool (*)(Walker& w, const Block& block);

// Walks the file's blocks, converting each body and then its tag and size.
// Unknown tags add `unknown_note` (a format with one %s) as a note.
void walk_q3d_blocks(Walker& w, BlockConverter convert, const char* unknown_note);

// Whether the buffer is a Q3D file with one of the magics, blocks, and an
// unconverted first block; sets `outcome` for the cases that stop early.
bool q3d_should_convert(std::span<const uint8_t> file, bool accept_q3d2, Outcome& outcome);

// The result for a file that stops early; a refused one names its first
// block tag.
Result early_result(std::span<const uint8_t> file, Outcome outcome, const char* family);

bool convert_model_block(Walker& w, const Block& block);
bool convert_material_block(Walker& w, const Block& block);

}  // namespace qstl::byteswap::internal
