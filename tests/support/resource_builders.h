// Builds small big-endian resources in code for the converter tests and
// fuzz corpora: a byte writer with patching, Q3D files from blocks, and
// readers for checking converted fields in host or file order.
//
//   test_support::BeWriter b = test_support::block_head("DRW1");
//   b.u16(2).zeros(2).u32(0x14).u32(0x18);  // count, pad, two offsets
//   ...
//   auto file = test_support::q3d_file("Q3D2", "bmd3", {test_support::finish_block(b)});
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace test_support {

// Appends big-endian values; put16/put32 patch earlier positions.
class BeWriter {
 public:
  BeWriter& u8(uint8_t value);
  BeWriter& u16(uint16_t value);
  BeWriter& u32(uint32_t value);
  BeWriter& f32(float value);
  BeWriter& text(std::string_view characters);  // no terminator
  BeWriter& bytes(std::span<const uint8_t> data);
  BeWriter& zeros(size_t count);
  // Pads with zeros up to `offset` from the start (no-op when past it).
  BeWriter& pad_to(size_t offset);

  void put16(size_t at, uint16_t value);
  void put32(size_t at, uint32_t value);

  size_t size() const { return bytes_.size(); }
  std::vector<uint8_t>& data() { return bytes_; }
  const std::vector<uint8_t>& data() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// A block's tag and a size placeholder; finish_block writes the size.
BeWriter block_head(std::string_view tag);
std::vector<uint8_t> finish_block(BeWriter block);

// A Q3D file: the 32-byte header (magic, kind, file size, block count)
// and the blocks one after another.
std::vector<uint8_t> q3d_file(std::string_view magic, std::string_view kind,
                              std::initializer_list<std::vector<uint8_t>> blocks);

// Reads at a byte offset; the host readers see converted fields.
uint16_t host16(std::span<const uint8_t> data, size_t at);
uint32_t host32(std::span<const uint8_t> data, size_t at);
uint16_t be16(std::span<const uint8_t> data, size_t at);
uint32_t be32(std::span<const uint8_t> data, size_t at);

// Writes a value that reads as `value` in host order, e.g. to fake an
// already converted field.
void put_host32(std::span<uint8_t> data, size_t at, uint32_t value);

// A RARC archive's header, info block and tables (no file data): the
// header at 0, the info block at 0x20, directory nodes, file entries and
// the string table after it, each 32-byte aligned as the kit writes them.
struct RarcDirectory {
  uint32_t kind_tag;
  uint32_t name_offset;
  uint16_t name_hash;
  uint16_t file_count;
  uint32_t first_file;
};
struct RarcFile {
  uint16_t id;
  uint16_t name_hash;
  uint8_t flags;
  uint32_t name_offset;  // 24 bits
  uint32_t data_offset;
  uint32_t data_size;
};
std::vector<uint8_t> rarc_archive(std::span<const RarcDirectory> directories,
                                  std::span<const RarcFile> files, std::string_view strings);
inline constexpr size_t kRarcInfo = 0x20;

// Byte reversals a converter is expected to make: `count` values of
// `width` bytes (2, 4 or 8) from `at`.
struct Swap {
  size_t at;
  unsigned width;
  size_t count = 1;
};

// `bytes` with the given values reversed: what a converted resource must
// equal exactly, so a missed or an extra swap both show.
std::vector<uint8_t> with_swaps(std::vector<uint8_t> bytes, std::initializer_list<Swap> swaps);
// The same for swaps relative to `base` (a block start).
std::vector<uint8_t> with_swaps(std::vector<uint8_t> bytes, size_t base,
                                std::initializer_list<Swap> swaps);

}  // namespace test_support
