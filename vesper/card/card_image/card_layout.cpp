// File: vesper/card/card_image/card_layout.cpp
//
// Metadata block helpers of the card image.
#include "card/card_image/card_layout.h"

#include <algorithm>

namespace vesper::card {

// Converts between host values and the big-endian bytes of a card's metadata blocks, and keeps the
// block-allocation table's chains. The wider accessors are built from the 16-bit ones, so the
// result does not depend on the host's byte order. In the table's map 0 marks a free block, 0xFFFF
// the end of a chain and other values the next block. Changing a block does not renew its
// checksum, except in the functions that build an empty block, so callers must update it last.
uint16_t get_be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t get_be32(const uint8_t* p) {
  return static_cast<uint32_t>(get_be16(p)) << 16 | get_be16(p + 2);
}
uint64_t get_be64(const uint8_t* p) {
  return static_cast<uint64_t>(get_be32(p)) << 32 | get_be32(p + 4);
}
void put_be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
void put_be32(uint8_t* p, uint32_t v) {
  put_be16(p, static_cast<uint16_t>(v >> 16));
  put_be16(p + 2, static_cast<uint16_t>(v));
}
void put_be64(uint8_t* p, uint64_t v) {
  put_be32(p, static_cast<uint32_t>(v >> 32));
  put_be32(p + 4, static_cast<uint32_t>(v));
}

// For the words 1 and 2 the sum is 3 and the inverse 0xFFFE + 0xFFFD = 0xFFFB modulo 65536. The
// casts keep both sums at 16 bits.
void card_checksum(const uint8_t* words, size_t count, uint16_t& sum, uint16_t& inverse) {
  uint16_t s = 0;
  uint16_t inv = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint16_t w = get_be16(words + 2 * i);
    s = static_cast<uint16_t>(s + w);
    inv = static_cast<uint16_t>(inv + (0xFFFF - w));
  }
  sum = s == 0xFFFF ? 0 : s;
  inverse = inv == 0xFFFF ? 0 : inv;
}

namespace {

// The sum is stored at the given offset and its inverse two bytes later; both must match.
bool stored_checksum_ok(const CardBlock& b, size_t from, size_t words, size_t at) {
  uint16_t sum = 0;
  uint16_t inv = 0;
  card_checksum(b.data() + from, words, sum, inv);
  return get_be16(b.data() + at) == sum && get_be16(b.data() + at + 2) == inv;
}

void store_checksum(CardBlock& b, size_t from, size_t words, size_t at) {
  uint16_t sum = 0;
  uint16_t inv = 0;
  card_checksum(b.data() + from, words, sum, inv);
  put_be16(b.data() + at, sum);
  put_be16(b.data() + at + 2, inv);
}

}  // namespace

// 254 words cover bytes 0 to 507, right up to the stored pair at 508.
bool header_checksum_ok(const CardBlock& h) { return stored_checksum_ok(h, 0, 254, 508); }
// 4094 words cover bytes 0 to 8187. That includes the counter at 8186, so a changed counter needs
// a new checksum.
bool directory_checksum_ok(const CardBlock& d) { return stored_checksum_ok(d, 0, 4094, 8188); }
// The table stores its checksum in front, so the sum starts at byte 4 and runs to the end of the
// block.
bool table_checksum_ok(const CardBlock& b) { return stored_checksum_ok(b, 4, 4094, 0); }
void update_header_checksum(CardBlock& h) { store_checksum(h, 0, 254, 508); }
void update_directory_checksum(CardBlock& d) { store_checksum(d, 0, 4094, 8188); }
void update_table_checksum(CardBlock& b) { store_checksum(b, 4, 4094, 0); }

CardBlock empty_directory() {
  CardBlock d;
  // An entry whose first byte is 0xFF is free, so this fill frees them all at once.
  d.fill(0xFF);
  put_be16(d.data() + kDirCounterOffset, 0);
  update_directory_checksum(d);
  return d;
}

CardBlock empty_table(uint16_t block_count) {
  // Zeroed, which marks each block in the map as free.
  CardBlock b{};
  put_be16(b.data() + kBatCounterOffset, 0);
  // The five system blocks are not counted: 2048 blocks leave 2043 free.
  put_be16(b.data() + kBatFreeOffset, static_cast<uint16_t>(block_count - kFirstDataBlock));
  // The search starts after the last allocated block, so 4 makes the first allocation begin at
  // block 5.
  put_be16(b.data() + kBatLastOffset, 4);
  update_table_checksum(b);
  return b;
}

uint16_t bat_next(const CardBlock& bat, uint16_t block) {
  // 0xFFFF also reads as the end of a chain, so a walk that leaves the map stops there.
  if (block < kFirstDataBlock || block > kLastMappedBlock) return 0xFFFF;
  return get_be16(bat.data() + kBatMapOffset + 2 * (block - kFirstDataBlock));
}

void bat_set(CardBlock& bat, uint16_t block, uint16_t value) {
  if (block < kFirstDataBlock || block > kLastMappedBlock) return;
  put_be16(bat.data() + kBatMapOffset + 2 * (block - kFirstDataBlock), value);
}

uint16_t bat_find_free(const CardBlock& bat, uint16_t start, uint16_t block_count) {
  if (get_be16(bat.data() + kBatFreeOffset) == 0) return 0xFFFF;
  // Blocks past the map cannot be described, so they are never handed out.
  const uint32_t end = std::min<uint32_t>(block_count, kLastMappedBlock + 1u);
  // A start below 5 is allowed; the system blocks are skipped by the test inside.
  for (uint32_t b = start; b < end; ++b) {
    if (b >= kFirstDataBlock && bat_next(bat, static_cast<uint16_t>(b)) == 0) {
      return static_cast<uint16_t>(b);
    }
  }
  // Second half of the circular search: with start 100 it looks at 5 to 99.
  for (uint32_t b = kFirstDataBlock; b < start && b < end; ++b) {
    if (bat_next(bat, static_cast<uint16_t>(b)) == 0) return static_cast<uint16_t>(b);
  }
  return 0xFFFF;
}

uint16_t bat_allocate(CardBlock& bat, uint16_t count, uint16_t block_count) {
  if (count == 0) return 0xFFFF;
  const uint16_t last = get_be16(bat.data() + kBatLastOffset);
  const uint16_t first = bat_find_free(bat, static_cast<uint16_t>(last + 1), block_count);
  if (first == 0xFFFF) return 0xFFFF;
  uint16_t block = first;
  for (uint16_t i = 0; i < count; ++i) {
    // Marking the block as taken before the next search keeps that search from returning it again,
    // and leaves the last block as the end of the chain. Three blocks from an empty table give 5
    // -> 6 -> 7 -> 0xFFFF.
    bat_set(bat, block, 0xFFFF);
    if (i + 1 == count) break;
    const uint16_t next = bat_find_free(bat, static_cast<uint16_t>(block + 1), block_count);
    if (next == 0xFFFF) return 0xFFFF;
    bat_set(bat, block, next);
    block = next;
  }
  // The last block and the free count change just here, after the whole chain has been found.
  put_be16(bat.data() + kBatLastOffset, block);
  put_be16(bat.data() + kBatFreeOffset,
           static_cast<uint16_t>(get_be16(bat.data() + kBatFreeOffset) - count));
  return first;
}

}  // namespace vesper::card
