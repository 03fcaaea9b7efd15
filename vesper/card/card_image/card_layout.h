// File: vesper/card/card_image/card_layout.h
//
// The card image's metadata blocks in their big-endian on-disk form: field
// accessors, checksums, empty blocks and the block-allocation table's
// chains. Pure functions over one block; no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vesper/card/card_raw_file.h"

namespace vesper::card {

inline constexpr uint16_t kFirstDataBlock = 5;
// The table's map holds one value per block from 5 up to this block.
inline constexpr uint16_t kLastMappedBlock = 4086;
inline constexpr size_t kDirCounterOffset = 8186;
inline constexpr size_t kDirChecksumOffset = 8188;
inline constexpr size_t kBatCounterOffset = 4;
inline constexpr size_t kBatFreeOffset = 6;
inline constexpr size_t kBatLastOffset = 8;
inline constexpr size_t kBatMapOffset = 10;
inline constexpr size_t kHeaderSizeOffset = 34;
inline constexpr size_t kHeaderEncodingOffset = 36;
inline constexpr size_t kHeaderChecksumOffset = 508;

uint16_t get_be16(const uint8_t* p);
uint32_t get_be32(const uint8_t* p);
uint64_t get_be64(const uint8_t* p);
void put_be16(uint8_t* p, uint16_t v);
void put_be32(uint8_t* p, uint32_t v);
void put_be64(uint8_t* p, uint64_t v);

// Sums of n big-endian words and of their complements, modulo 65536; a
// result of 0xFFFF becomes 0 (each separately).
void card_checksum(const uint8_t* words, size_t count, uint16_t& sum, uint16_t& inverse);

bool header_checksum_ok(const CardBlock& header);
bool directory_checksum_ok(const CardBlock& dir);
bool table_checksum_ok(const CardBlock& bat);
void update_header_checksum(CardBlock& header);
void update_directory_checksum(CardBlock& dir);
void update_table_checksum(CardBlock& bat);

CardBlock empty_directory();
CardBlock empty_table(uint16_t block_count);

inline bool entry_free(const CardBlock& dir, int32_t index) { return dir[index * 64] == 0xFF; }

// The next block of b in the chain; 0xFFFF for any b outside 5 to 4086.
uint16_t bat_next(const CardBlock& bat, uint16_t block);
// Stores a map value; blocks outside the map are left alone.
void bat_set(CardBlock& bat, uint16_t block, uint16_t value);
// The first free block from start up to the last block, then from 5 up to
// start - 1; 0xFFFF when none is free or the free count is 0.
uint16_t bat_find_free(const CardBlock& bat, uint16_t start, uint16_t block_count);
// Allocates a chain of n blocks after the last allocated block; the first
// block, or 0xFFFF when the table has too few free blocks (the table may
// then be half changed: callers allocate in a copy).
uint16_t bat_allocate(CardBlock& bat, uint16_t count, uint16_t block_count);

}  // namespace vesper::card
