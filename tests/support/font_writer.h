// Builds FONT resources in code (big-endian, as on the disc) for the font
// tests and the font reader's fuzz corpus.
//
//   test_support::FontWriter f;
//   f.inf(0, 12, 0, 12, 12, 0).wid(0, {{0, 12}}).map(0, 0x20, 0x7F, {});
//   f.gly({...});
//   std::vector<uint8_t> file = f.file();
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace test_support {

struct GlyphBlock {
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t cell_width = 8;
  uint16_t cell_height = 8;
  uint32_t sheet_size = 0;  // 0: width x height / 2 (4-bit intensity)
  uint16_t format = 0;
  uint16_t per_row = 1;
  uint16_t rows = 1;
  uint16_t sheet_width = 8;
  uint16_t sheet_height = 8;
  uint32_t sheets = 1;   // images written, each sheet_size bytes of fill + k
  uint8_t fill = 0x10;
};

class FontWriter {
 public:
  FontWriter& inf(uint16_t type, uint16_t ascent, uint16_t descent, uint16_t width,
                  uint16_t leading, uint16_t default_glyph);
  // Entries (margin, width) from glyph `first`.
  FontWriter& wid(uint16_t first, std::span<const std::pair<uint8_t, uint8_t>> entries);
  FontWriter& wid(uint16_t first, std::initializer_list<std::pair<uint8_t, uint8_t>> entries) {
    return wid(first, std::span<const std::pair<uint8_t, uint8_t>>(entries.begin(), entries.size()));
  }
  // `count` is written as given; `entries` follow (none for kind 0).
  FontWriter& map(uint16_t kind, uint16_t first, uint16_t last, uint16_t count,
                  std::vector<uint16_t> entries);
  FontWriter& gly(const GlyphBlock& block);
  // Any block: its tag and body (the 8-byte head is added).
  FontWriter& raw(std::string_view tag, std::span<const uint8_t> body);

  // The whole file: header with kind "bfn1", size and block count.
  std::vector<uint8_t> file() const;

 private:
  std::vector<std::vector<uint8_t>> blocks_;
};

}  // namespace test_support
