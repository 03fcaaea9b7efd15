// Big-endian resource builders for converter tests.
#include "support/resource_builders.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace test_support {

// Builds big-endian resources by appending to one growing buffer and patching sizes and offsets
// once they are known. The append calls return the writer so that fields can be chained in file
// order. block_head and finish_block frame single blocks, which q3d_file joins behind a header,
// while rarc_archive lays out its tables directly. The remaining functions read fields back or
// reverse bytes to form the expected result of a conversion.
BeWriter& BeWriter::u8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

BeWriter& BeWriter::u16(uint16_t value) {
  bytes_.push_back(uint8_t(value >> 8));
  bytes_.push_back(uint8_t(value));
  return *this;
}

BeWriter& BeWriter::u32(uint32_t value) {
  u16(uint16_t(value >> 16));
  return u16(uint16_t(value));
}

BeWriter& BeWriter::f32(float value) { return u32(std::bit_cast<uint32_t>(value)); }

BeWriter& BeWriter::text(std::string_view characters) {
  bytes_.insert(bytes_.end(), characters.begin(), characters.end());
  return *this;
}

BeWriter& BeWriter::bytes(std::span<const uint8_t> data) {
  bytes_.insert(bytes_.end(), data.begin(), data.end());
  return *this;
}

BeWriter& BeWriter::zeros(size_t count) {
  bytes_.resize(bytes_.size() + count, 0);
  return *this;
}

BeWriter& BeWriter::pad_to(size_t offset) {
  if (bytes_.size() < offset) {
    bytes_.resize(offset, 0);
  }
  return *this;
}

// Patches only bytes already appended; at() throws std::out_of_range past the end instead of
// growing the buffer.
void BeWriter::put16(size_t at, uint16_t value) {
  bytes_.at(at) = uint8_t(value >> 8);
  bytes_.at(at + 1) = uint8_t(value);
}

void BeWriter::put32(size_t at, uint32_t value) {
  put16(at, uint16_t(value >> 16));
  put16(at + 2, uint16_t(value));
}

// The tag must be four characters long, since finish_block patches the size at offset 4.
BeWriter block_head(std::string_view tag) {
  BeWriter block;
  block.text(tag).u32(0);
  return block;
}

// The size counts the head too, so a block with no body stores 8.
std::vector<uint8_t> finish_block(BeWriter block) {
  block.put32(4, static_cast<uint32_t>(block.size()));
  return std::move(block.data());
}

std::vector<uint8_t> q3d_file(std::string_view magic, std::string_view kind,
                              std::initializer_list<std::vector<uint8_t>> blocks) {
  BeWriter file;
  // With a four-character magic and kind this makes 32 bytes, with the file size at offset 8 left
  // zero until all blocks are in.
  file.text(magic).text(kind).u32(0).u32(static_cast<uint32_t>(blocks.size())).zeros(16);
  for (const std::vector<uint8_t>& block : blocks) {
    file.bytes(block);
  }
  file.put32(8, static_cast<uint32_t>(file.size()));
  return std::move(file.data());
}

// memcpy reads in the host's byte order and works at odd offsets; `at` + 2 must lie within the
// data.
uint16_t host16(std::span<const uint8_t> data, size_t at) {
  uint16_t value;
  std::memcpy(&value, &data[at], 2);
  return value;
}

uint32_t host32(std::span<const uint8_t> data, size_t at) {
  uint32_t value;
  std::memcpy(&value, &data[at], 4);
  return value;
}

uint16_t be16(std::span<const uint8_t> data, size_t at) {
  return static_cast<uint16_t>(data[at] << 8 | data[at + 1]);
}

uint32_t be32(std::span<const uint8_t> data, size_t at) {
  // Widening before the shift keeps a high half of 0x8000 or more out of the sign bit of an int.
  return uint32_t{be16(data, at)} << 16 | be16(data, at + 2);
}

void put_host32(std::span<uint8_t> data, size_t at, uint32_t value) {
  std::memcpy(&data[at], &value, 4);
}

std::vector<uint8_t> rarc_archive(std::span<const RarcDirectory> directories,
                                  std::span<const RarcFile> files, std::string_view strings) {
  BeWriter a;
  a.text("RARC").u32(0).u32(uint32_t(kRarcInfo)).u32(0).u32(0).u32(0).u32(0).u32(0);
  // The zeros at info offsets 4, 12 and 20 hold the places of the node, entry and string table
  // offsets, each patched when its table begins.
  a.u32(uint32_t(directories.size())).u32(0).u32(uint32_t(files.size())).u32(0);
  a.u32(uint32_t(strings.size())).u32(0).u16(uint16_t(files.size())).u8(0).zeros(5);
  // Aligns from the file start; as the info block begins at 0x20, offsets relative to it come out
  // 32-byte aligned too.
  auto align = [&] { a.pad_to((a.size() + 31) & ~size_t{31}); };
  a.put32(kRarcInfo + 4, uint32_t(a.size() - kRarcInfo));
  for (const RarcDirectory& d : directories) {
    a.u32(d.kind_tag).u32(d.name_offset).u16(d.name_hash).u16(d.file_count).u32(d.first_file);
  }
  align();
  a.put32(kRarcInfo + 12, uint32_t(a.size() - kRarcInfo));
  for (const RarcFile& f : files) {
    // The mask keeps an oversized name offset from spilling into the flags byte.
    a.u16(f.id).u16(f.name_hash).u32(uint32_t{f.flags} << 24 | (f.name_offset & 0xFFFFFF));
    a.u32(f.data_offset).u32(f.data_size).u32(0);
  }
  align();
  a.put32(kRarcInfo + 20, uint32_t(a.size() - kRarcInfo));
  a.text(strings);
  align();
  a.put32(4, uint32_t(a.size()));
  a.put32(12, uint32_t(a.size()));
  return std::move(a.data());
}

std::vector<uint8_t> with_swaps(std::vector<uint8_t> bytes, std::initializer_list<Swap> swaps) {
  return with_swaps(std::move(bytes), 0, swaps);
}

// Swaps run in order, so a value listed twice returns to its first form. With base 0x20, {4, 2, 3}
// reverses the byte pairs at 0x24, 0x26 and 0x28; each range must lie within `bytes`.
std::vector<uint8_t> with_swaps(std::vector<uint8_t> bytes, size_t base,
                                std::initializer_list<Swap> swaps) {
  for (const Swap& swap : swaps) {
    for (size_t i = 0; i < swap.count; ++i) {
      auto first = bytes.begin() + static_cast<std::ptrdiff_t>(base + swap.at + i * swap.width);
      std::reverse(first, first + swap.width);
    }
  }
  return bytes;
}

}  // namespace test_support
