// FONT resources and the resident font.
#include "qstl/convert/font.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "convert/q3d_blocks.h"

namespace qstl::byteswap {
namespace {

using internal::Block;
using internal::tag_of;
using internal::Walker;

void convert_font_block(Walker& w, const Block& b) {
  switch (b.tag) {
    case tag_of("INF1"):
      internal::require_header(w, b, 0x14);
      w.swap16_run(b.start + 0x08, 6);
      return;
    case tag_of("WID1"):
      internal::require_header(w, b, 0x0C);
      w.swap16_run(b.start + 0x08, 2);
      return;
    case tag_of("GLY1"):
      internal::require_header(w, b, 0x1E);
      w.swap16_run(b.start + 0x08, 4);
      w.swap32(b.start + 0x10);
      w.swap16_run(b.start + 0x14, 5);
      return;
    case tag_of("MAP1"): {
      internal::require_header(w, b, 0x10);
      uint16_t kind = w.be16(b.start + 0x08);
      uint64_t entries = w.be16(b.start + 0x0E);
      uint64_t values = (kind == 1 || kind == 2) ? entries : kind == 3 ? 2 * entries : 0;
      w.check(b.start + 0x10, values * 2, b.end(), "MAP1 entries");
      w.swap16_run(b.start + 0x08, 4);
      w.swap16_run(b.start + 0x10, values);
      return;
    }
    default: return;
  }
}

void walk_font(Walker& w) {
  uint32_t blocks = w.be32(12);
  w.swap64(0);
  w.swap32_run(8, 2);
  uint64_t start = 32;
  for (uint32_t i = 0; i < blocks; ++i) {
    w.check(start, 8, w.size(), "font block head");
    Block block{start, w.be32(start + 4), w.be32(start)};
    // A block holds at least its head, so the walk always advances.
    if (block.size < 8) {
      throw internal::ConvertRefused("font block " + internal::tag_text(block.tag) +
                                     " is shorter than its 8-byte head");
    }
    w.check(start, block.size, w.size(), "font block");
    w.swap32_run(start, 2);
    convert_font_block(w, block);
    start = block.end();
  }
}

// The resident font's file image: 12 x 12 cells for the codes 0x20 to
// 0x7F on one 256 x 128 sheet of 4-bit intensity (16,384 bytes).
constexpr uint32_t kResidentSize = 16736;
constexpr uint32_t kInfSize = 0x20;
constexpr uint32_t kWidSize = 0xE0;
constexpr uint32_t kMapSize = 0x20;
constexpr uint32_t kSheetSize = 16384;
constexpr uint32_t kGlySize = 0x20 + kSheetSize;
static_assert(32 + kInfSize + kWidSize + kMapSize + kGlySize == kResidentSize);

class ImageWriter {
 public:
  explicit ImageWriter(uint8_t* image) : image_(image) {}
  void u16(uint32_t at, uint16_t v) {
    image_[at] = uint8_t(v >> 8);
    image_[at + 1] = uint8_t(v);
  }
  void u32(uint32_t at, uint32_t v) {
    u16(at, uint16_t(v >> 16));
    u16(at + 2, uint16_t(v));
  }
  void text(uint32_t at, const char* s) { std::memcpy(image_ + at, s, std::strlen(s)); }
  void block(uint32_t at, const char* tag, uint32_t size) {
    text(at, tag);
    u32(at + 4, size);
  }
  uint8_t* image_;
};

std::array<uint32_t, kResidentSize / 4> make_resident_words() {
  std::vector<uint8_t> bytes(kResidentSize, 0);
  uint8_t* image = bytes.data();
  ImageWriter out(image);
  out.text(0, "FONTbfn1");
  out.u32(8, kResidentSize);
  out.u32(12, 4);
  uint32_t at = 32;
  out.block(at, "INF1", kInfSize);
  out.u16(at + 0x08, 0);   // font type: one byte per code
  out.u16(at + 0x0A, 10);  // ascent
  out.u16(at + 0x0C, 2);   // descent
  out.u16(at + 0x0E, 12);  // width
  out.u16(at + 0x10, 12);  // leading
  out.u16(at + 0x12, 0);   // default glyph: the space
  at += kInfSize;
  out.block(at, "WID1", kWidSize);
  out.u16(at + 0x08, 0);
  out.u16(at + 0x0A, 95);
  for (uint32_t i = 0; i < 96; ++i) {
    image[at + 0x0C + 2 * i] = 0;       // left kerning
    image[at + 0x0C + 2 * i + 1] = 12;  // advance
  }
  at += kWidSize;
  out.block(at, "MAP1", kMapSize);
  out.u16(at + 0x08, 0);  // linear mapping
  out.u16(at + 0x0A, 0x20);
  out.u16(at + 0x0C, 0x7F);
  out.u16(at + 0x0E, 0);
  at += kMapSize;
  out.block(at, "GLY1", kGlySize);
  out.u16(at + 0x08, 0);
  out.u16(at + 0x0A, 95);
  out.u16(at + 0x0C, 12);  // cell width
  out.u16(at + 0x0E, 12);  // cell height
  out.u32(at + 0x10, kSheetSize);
  out.u16(at + 0x14, 0);    // 4-bit intensity
  out.u16(at + 0x16, 21);   // cells per row
  out.u16(at + 0x18, 10);   // rows
  out.u16(at + 0x1A, 256);  // sheet width
  out.u16(at + 0x1C, 128);  // sheet height
  // The sheet stays blank: every glyph is an empty cell of the right size.

  // Each stored word is the big-endian value of its group of four bytes.
  std::array<uint32_t, kResidentSize / 4> words{};
  for (uint32_t i = 0; i < words.size(); ++i) {
    const uint8_t* p = image + 4 * i;
    words[i] = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
  }
  return words;
}

}  // namespace

Result convert_font(std::span<uint8_t> font) {
  Result result;
  if (font.data() == nullptr || font.size() < 8) {
    return result;
  }
  // Converted, the kind comes first and "FONT" reads reversed after it.
  if (std::memcmp(font.data() + 4, "TNOF", 4) == 0) {
    result.outcome = Outcome::already_converted;
    return result;
  }
  if (std::memcmp(font.data(), "FONT", 4) != 0) {
    return result;
  }
  return internal::run_walk(font, "FONT resource", walk_font);
}

const uint8_t* convert_font(uint8_t* font, uint64_t size) {
  if (font == nullptr) {
    return nullptr;
  }
  if (reinterpret_cast<const uint32_t*>(font) == resident_font_words().data()) {
    return resident_font().data();
  }
  if (size < 4 || std::memcmp(font, "FONT", 4) != 0) {
    return font;
  }
  Result result = convert_font(std::span<uint8_t>(font, size));
  return result.ok() ? font : nullptr;
}

std::span<const uint32_t> resident_font_words() {
  // Made once and never freed: static destructors do not run here.
  static const auto* words = new std::array<uint32_t, kResidentSize / 4>(make_resident_words());
  return *words;
}

std::span<const uint8_t> resident_font() {
  static uint8_t* copy = [] {
    std::span<const uint32_t> words = resident_font_words();
    uint32_t size = words[2];  // the file size, a host value in the stored words
    auto* image = static_cast<uint8_t*>(::operator new((size + 31) & ~31u, std::align_val_t{32}));
    for (uint32_t i = 0; i < size / 4; ++i) {
      uint32_t word = __builtin_bswap32(words[i]);
      std::memcpy(image + 4 * i, &word, 4);
    }
    convert_font(std::span<uint8_t>(image, size));
    return image;
  }();
  return {copy, kResidentSize};
}

}  // namespace qstl::byteswap
