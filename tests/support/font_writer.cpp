// FONT resources built in code.
#include "support/font_writer.h"

#include "support/resource_builders.h"

namespace test_support {
namespace {

// The size field counts the 8-byte head as well: the 24-byte body from inf() is written with size
// 32.
std::vector<uint8_t> with_head(std::string_view tag, const std::vector<uint8_t>& body) {
  BeWriter b;
  b.text(tag).u32(static_cast<uint32_t>(body.size() + 8)).bytes(body);
  return b.data();
}

}  // namespace

FontWriter& FontWriter::inf(uint16_t type, uint16_t ascent, uint16_t descent, uint16_t width,
                            uint16_t leading, uint16_t default_glyph) {
  BeWriter b;
  b.u16(type).u16(ascent).u16(descent).u16(width).u16(leading).u16(default_glyph).zeros(12);
  blocks_.push_back(with_head("INF1", b.data()));
  return *this;
}

FontWriter& FontWriter::wid(uint16_t first, std::span<const std::pair<uint8_t, uint8_t>> entries) {
  BeWriter b;
  // The block stores its last glyph inclusively, so three entries from glyph 0x10 give 0x12.
  b.u16(first).u16(static_cast<uint16_t>(first + entries.size() - 1));
  for (auto [margin, width] : entries) b.u8(margin).u8(width);
  blocks_.push_back(with_head("WID1", b.data()));
  return *this;
}

// Does not compare count with entries.size(), so a test can write a block where the two disagree.
FontWriter& FontWriter::map(uint16_t kind, uint16_t first, uint16_t last, uint16_t count,
                            std::vector<uint16_t> entries) {
  BeWriter b;
  b.u16(kind).u16(first).u16(last).u16(count);
  for (uint16_t e : entries) b.u16(e);
  blocks_.push_back(with_head("MAP1", b.data()));
  return *this;
}

FontWriter& FontWriter::gly(const GlyphBlock& g) {
  // An 8 by 8 sheet defaults to 32 bytes. A nonzero sheet_size wins even if it does not match the
  // dimensions, and sets how many bytes are written per sheet.
  const uint32_t sheet = g.sheet_size != 0 ? g.sheet_size : uint32_t{g.sheet_width} * g.sheet_height / 2;
  BeWriter b;
  b.u16(g.first).u16(g.last).u16(g.cell_width).u16(g.cell_height).u32(sheet).u16(g.format);
  b.u16(g.per_row).u16(g.rows).u16(g.sheet_width).u16(g.sheet_height).u16(0);
  for (uint32_t k = 0; k < g.sheets; ++k) {
    // Each sheet gets its own constant byte, so a test can tell which one a glyph came from: fill
    // 0x10 gives 0x10, 0x11 and so on, wrapping after 0xFF.
    for (uint32_t i = 0; i < sheet; ++i) b.u8(static_cast<uint8_t>(g.fill + k));
  }
  blocks_.push_back(with_head("GLY1", b.data()));
  return *this;
}

FontWriter& FontWriter::raw(std::string_view tag, std::span<const uint8_t> body) {
  blocks_.push_back(with_head(tag, std::vector<uint8_t>(body.begin(), body.end())));
  return *this;
}

std::vector<uint8_t> FontWriter::file() const {
  // The header is 32 bytes: 8 of text, two 4-byte numbers and 16 zeros. Blocks follow in the order
  // they were added.
  size_t total = 32;
  for (const auto& b : blocks_) total += b.size();
  BeWriter f;
  f.text("FONTbfn1").u32(static_cast<uint32_t>(total)).u32(static_cast<uint32_t>(blocks_.size()));
  f.zeros(16);
  for (const auto& b : blocks_) f.bytes(b);
  return f.data();
}

}  // namespace test_support
