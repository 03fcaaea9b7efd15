// The Q3D block walk and the table helpers its block converters share.
#include "convert/q3d_blocks.h"

#include <cstdio>

#include <fmt/format.h>

namespace qstl::byteswap::internal {

void require_header(const Walker& w, const Block& block, uint64_t header) {
  if (block.size < header) {
    throw ConvertRefused(fmt::format("block {} at 0x{:x} is {} bytes, shorter than its {}-byte header",
                                     tag_text(block.tag), block.start, block.size, header));
  }
  w.check(block.start, header, w.size(), "block header");
}

uint64_t field32(const Walker& w, const Block& block, uint64_t field) {
  return w.be32(block.start + field);
}

uint16_t field16(const Walker& w, const Block& block, uint64_t field) {
  return w.be16(block.start + field);
}

void table16(Walker& w, const Block& block, uint64_t field, uint64_t count) {
  uint64_t offset = field32(w, block, field);
  if (count != 0 && offset != 0) {
    w.swap16_run(block.start + offset, count);
  }
}

void table32(Walker& w, const Block& block, uint64_t field, uint64_t count) {
  uint64_t offset = field32(w, block, field);
  if (count != 0 && offset != 0) {
    w.swap32_run(block.start + offset, count);
  }
}

void fields16(Walker& w, const Block& block, uint64_t first, uint64_t count) {
  w.swap16_run(block.start + first, count);
}

void fields32(Walker& w, const Block& block, uint64_t first, uint64_t count) {
  w.swap32_run(block.start + first, count);
}

void walk_q3d_blocks(Walker& w, BlockConverter convert, const char* unknown_note) {
  uint32_t count = w.be32(12);
  uint64_t start = kQ3DHeaderSize;
  for (uint32_t i = 0; i < count; ++i) {
    w.check(start, 8, w.size(), "block head");
    Block block{start, w.be32(start + 4), w.be32(start)};
    // A block holds at least its tag and size, so the walk always advances
    // and a block count cannot run past the buffer.
    if (block.size < 8) {
      throw ConvertRefused(fmt::format("block {} at 0x{:x} has size {}, less than its 8-byte head",
                                       tag_text(block.tag), start, block.size));
    }
    w.check(block.start, block.size, w.size(), "block");
    if (!convert(w, block)) {
      w.note(fmt::format(fmt::runtime(unknown_note), tag_text(block.tag)));
    }
    w.swap32(start);
    w.swap32(start + 4);
    start = block.end();
  }
}

bool q3d_should_convert(std::span<const uint8_t> file, bool accept_q3d2, Outcome& outcome) {
  outcome = Outcome::not_recognised;
  if (file.data() == nullptr || file.size() < kQ3DHeaderSize) {
    return false;
  }
  auto be32 = [&](size_t at) {
    return uint32_t{file[at]} << 24 | uint32_t{file[at + 1]} << 16 | uint32_t{file[at + 2]} << 8 |
           uint32_t{file[at + 3]};
  };
  uint32_t magic = be32(0);
  if (magic != kQ3D1 && !(accept_q3d2 && magic == kQ3D2)) {
    return false;
  }
  if (be32(12) == 0) {
    return false;
  }
  if (file.size() < kQ3DHeaderSize + 8) {
    // Blocks are announced but there is not even a first block head.
    outcome = Outcome::refused;
    return true;
  }
  // Unconverted, a block tag ends in its digit; converted, it is reversed
  // and the digit stands first. A tag with digits at both ends (or none)
  // tells neither, and converting it could never be marked.
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  bool first = digit(file[kQ3DHeaderSize]);
  bool last = digit(file[kQ3DHeaderSize + 3]);
  if (first && !last) {
    outcome = Outcome::already_converted;
    return false;
  }
  if (first == last) {
    outcome = Outcome::refused;
    return false;
  }
  outcome = Outcome::converted;
  return true;
}

Result early_result(std::span<const uint8_t> file, Outcome outcome, const char* family) {
  Result result;
  result.outcome = outcome;
  if (outcome == Outcome::refused) {
    const uint8_t* tag = file.data() + kQ3DHeaderSize;
    uint32_t value = uint32_t{tag[0]} << 24 | uint32_t{tag[1]} << 16 | uint32_t{tag[2]} << 8 | tag[3];
    result.message = fmt::format("{}: first block tag {} tells neither converted nor stored order",
                                 family, tag_text(value));
    std::fprintf(stderr, "qstl: convert: refused, left as stored: %s\n", result.message.c_str());
  }
  return result;
}

}  // namespace qstl::byteswap::internal
