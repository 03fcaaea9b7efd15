// Particle containers: a header, R resources of tagged blocks, and T
// texture blocks whose data stays as stored.
#include "qstl/convert/particles.h"

#include <cstring>

#include <fmt/format.h>

#include "convert/q3d_blocks.h"

namespace qstl::byteswap {
namespace {

using internal::Block;
using internal::ConvertRefused;
using internal::tag_of;
using internal::Walker;

// Swaps the 32-bit values in [from, to) of the block.
void run32(Walker& w, const Block& b, uint64_t from, uint64_t to) {
  // Bytes left over at the end are not swapped: from 0x0C to 0x1E is 18 bytes, so four values.
  // `to` must not be below `from`, as the unsigned difference would wrap to a huge count.
  w.swap32_run(b.start + from, (to - from) / 4);
}

// One colour table of a BSP1 block: `count` 6-byte entries at the signed
// offset, each with a 16-bit value first.
void convert_colour_table(Walker& w, const Block& b, int16_t offset, uint64_t count) {
  // An offset equal to the block size passes here, but the check below then accepts it only with a
  // count of zero.
  if (offset < 0 || static_cast<uint64_t>(offset) > b.size) {
    throw ConvertRefused(fmt::format("block BSP1 at 0x{:x}: colour table offset {} lies outside the block ({} bytes)",
                                     b.start, offset, b.size));
  }
  uint64_t at = b.start + static_cast<uint64_t>(offset);
  w.check(at, count * 6, b.end(), "BSP1 colour table");
  for (uint64_t i = 0; i < count; ++i) {
    // The other four bytes of the entry stay as stored.
    w.swap16(at + 6 * i);
  }
}

void convert_base_shape(Walker& w, const Block& b) {
  // 0x26 is the end of the last fixed field, the 16-bit value at 0x24.
  internal::require_header(w, b, 0x26);
  // Bit 24 of the 32-bit flags is the lowest bit of their first stored byte.
  bool extended = (w.u8(b.start + 0x08) & 0x01) != 0;
  uint8_t table_flags = w.u8(b.start + 0x21);
  auto first_offset = static_cast<int16_t>(w.be16(b.start + 0x0C));
  auto second_offset = static_cast<int16_t>(w.be16(b.start + 0x0E));
  if (table_flags & 0x02) {
    convert_colour_table(w, b, first_offset, w.u8(b.start + 0x22));
  }
  // Both flags with equal offsets mean one shared table. It is converted once, with the first
  // count, because a second swap would put its values back in stored order.
  if ((table_flags & 0x08) && !((table_flags & 0x02) && first_offset == second_offset)) {
    convert_colour_table(w, b, second_offset, w.u8(b.start + 0x23));
  }
  if (extended) {
    internal::require_header(w, b, 0x5C);
    run32(w, b, 0x34, 0x5C);
  }
  // The fixed fields are swapped last, after the flags and both table offsets have been read from
  // them in stored order.
  for (uint64_t at : {0x08, 0x10, 0x14}) {
    w.swap32(b.start + at);
  }
  for (uint64_t at : {0x0C, 0x0E, 0x18, 0x24}) {
    w.swap16(b.start + at);
  }
}

void convert_key_frames(Walker& w, const Block& b) {
  if (b.size < 16) {
    return;
  }
  uint64_t keys = w.u8(b.start + 0x09);
  // Four 32-bit values per key, cut off at the block's end. Three keys give 12 + 48 = 60, so
  // twelve values; in a 32-byte block the bound is 32 and only five are swapped. With no keys the
  // bound is 12 and nothing is.
  uint64_t bound = std::min<uint64_t>(12 + 16 * keys, b.size);
  if (bound >= 16) {
    run32(w, b, 0x0C, bound);
  }
}

// The layouts mix widths, so each run stops where the width changes: ESP1 is 32-bit on both sides
// of two 16-bit values at 0x28. False means an unknown tag, whose body stays as stored.
bool convert_particle_block(Walker& w, const Block& b) {
  switch (b.tag) {
    case tag_of("BEM1"):
      internal::require_header(w, b, 0x78);
      run32(w, b, 0x08, 0x68);
      w.swap16_run(b.start + 0x68, 8);
      return true;
    case tag_of("BSP1"): convert_base_shape(w, b); return true;
    case tag_of("ESP1"):
      internal::require_header(w, b, 0x60);
      run32(w, b, 0x08, 0x28);
      run32(w, b, 0x2C, 0x60);
      w.swap16_run(b.start + 0x28, 2);
      return true;
    case tag_of("ETX1"):
      internal::require_header(w, b, 0x24);
      run32(w, b, 0x08, 0x24);
      return true;
    case tag_of("FLD1"):
      internal::require_header(w, b, 0x40);
      run32(w, b, 0x08, 0x40);
      return true;
    case tag_of("KFA1"): convert_key_frames(w, b); return true;
    case tag_of("SSP1"):
      internal::require_header(w, b, 0x48);
      run32(w, b, 0x08, 0x34);
      w.swap32(b.start + 0x3C);
      for (uint64_t at : {0x40, 0x42, 0x46}) {
        w.swap16(b.start + at);
      }
      return true;
    case tag_of("TDB1"):
      // 16-bit values fill the block after its head; an odd last byte is left alone.
      if (b.size >= 10) {
        w.swap16_run(b.start + 8, (b.size - 8) / 2);
      }
      return true;
    default: return false;
  }
}

// Reads the head of the block at `start`, refusing one that is shorter
// than its head or reaches past the buffer.
Block read_block(const Walker& w, uint64_t start) {
  // The size and tag are read in stored order, so this has to run before the caller swaps the
  // head.
  w.check(start, 8, w.size(), "particle block head");
  Block block{start, w.be32(start + 4), w.be32(start)};
  if (block.size < 8) {
    throw ConvertRefused(fmt::format("particle block {} at 0x{:x} has size {}, less than its 8-byte head",
                                     internal::tag_text(block.tag), start, block.size));
  }
  w.check(start, block.size, w.size(), "particle block");
  return block;
}

void walk_particles(Walker& w) {
  uint16_t resources = w.be16(8);
  uint16_t textures = w.be16(10);
  uint64_t texture_offset = w.be32(12);
  // This swap also marks the container: the stored "2-10" becomes "01-2", which convert_particles
  // looks for on a later call.
  w.swap32(4);
  w.swap16_run(8, 2);
  w.swap32(12);

  uint64_t at = 16;
  for (uint16_t r = 0; r < resources; ++r) {
    w.check(at, 8, w.size(), "particle resource head");
    uint16_t blocks = w.be16(at + 2);
    w.swap16_run(at, 2);
    at += 8;
    for (uint16_t i = 0; i < blocks; ++i) {
      Block block = read_block(w, at);
      convert_particle_block(w, block);
      // The head is swapped for unknown tags too; `block` already holds its size, so the step to
      // the next block is unaffected.
      w.swap32_run(at, 2);
      at = block.end();
    }
  }
  // Textures start at the header's offset, not where the resource walk ended, and only their
  // 8-byte heads are swapped.
  at = texture_offset;
  for (uint16_t t = 0; t < textures; ++t) {
    Block block = read_block(w, at);
    w.swap32_run(at, 2);
    at = block.end();
  }
}

}  // namespace

Result convert_particles(std::span<uint8_t> container) {
  Result result;
  if (container.data() == nullptr || container.size() < 8 ||
      std::memcmp(container.data(), "QPAC", 4) != 0) {
    return result;
  }
  if (std::memcmp(container.data() + 4, "2-10", 4) != 0) {
    result.outcome = std::memcmp(container.data() + 4, "01-2", 4) == 0 ? Outcome::already_converted
                                                                       : Outcome::not_recognised;
    return result;
  }
  return internal::run_walk(container, "particle container", walk_particles);
}

}  // namespace qstl::byteswap
