// The per-level decoders: each tile is decoded whole into a small local
// buffer, then the rows that lie inside the level are copied out, so
// texels of overhanging tiles are read and never written.
#include "gfx/texture/decode.h"

#include <bit>
#include <cstring>

#include "gfx/texture/decode_simd.h"
#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

static_assert(std::endian::native == std::endian::little, "texels are stored as LE words");

uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

// Texels of every 16-bit value of a format, indexed by the stored
// (big-endian) bytes read as a little-endian word.
template <uint32_t (*Decode)(uint32_t)>
const uint32_t* table16() {
  static const uint32_t* table = [] {
    auto* t = new uint32_t[65536];  // used until exit
    for (uint32_t v = 0; v < 65536; ++v) t[(v >> 8) | (v & 0xFF) << 8] = Decode(v);
    return t;
  }();
  return table;
}

uint32_t le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }

// Walks the tiles of a level in storage order. `Tile` decodes one tile of
// TW x TH texels from TileBytes source bytes into `Out` words at a row
// stride in texels: whole tiles straight into the level, tiles that
// overhang its edge into a local buffer whose inside part is copied out.
template <uint32_t TW, uint32_t TH, uint32_t TileBytes, typename Out, typename Tile>
void walk_tiles(uint32_t w, uint32_t h, const uint8_t* source, uint8_t* out, Tile tile) {
  const size_t stride = w;
  const uint32_t tiles_x = (w + TW - 1) / TW;
  const uint32_t tiles_y = (h + TH - 1) / TH;
  auto* level = reinterpret_cast<Out*>(out);
  Out texels[TW * TH];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * TH;
    const uint32_t rows = h - y0 < TH ? h - y0 : TH;
    Out* row_out = level + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += TileBytes) {
      const uint32_t x0 = tx * TW;
      const uint32_t columns = w - x0 < TW ? w - x0 : TW;
      if (columns == TW && rows == TH) {
        tile(source, row_out + x0, stride);
        continue;
      }
      tile(source, texels, size_t{TW});
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(row_out + y * stride + x0, texels + y * TW, columns * sizeof(Out));
      }
    }
  }
}

// A tile whose texel k (row-major) is texel(tile, k).
template <uint32_t TW, uint32_t TH, typename Out, typename Texel>
auto per_texel(Texel texel) {
  return [texel](const uint8_t* t, Out* o, size_t stride) {
    for (uint32_t y = 0; y < TH; ++y) {
      for (uint32_t x = 0; x < TW; ++x) o[y * stride + x] = texel(t, y * TW + x);
    }
  };
}

// The four colours of a compressed 4 x 4 block; `three_alpha` is the
// alpha of colour 3 in three-colour mode (CMPR keeps the average colour
// with alpha 0, BC1 gives transparent black).
// The four channels of a texel in 16-bit lanes and back.
uint64_t widen(uint32_t texel) {
  uint64_t x = texel;
  x = (x | x << 16) & 0x0000FFFF0000FFFFull;
  return (x | x << 8) & 0x00FF00FF00FF00FFull;
}

uint32_t narrow(uint64_t lanes) {
  lanes &= 0x00FF00FF00FF00FFull;
  lanes = (lanes | lanes >> 8) & 0x0000FFFF0000FFFFull;
  return static_cast<uint32_t>(lanes | lanes >> 16);
}

void block_palette(uint32_t c0, uint32_t c1, bool cmpr, uint32_t palette[4]) {
  palette[0] = rgb565(c0);
  palette[1] = rgb565(c1);
  // All channels at once: each lane's sum stays below 2^11, and what a
  // shift moves into the lane below lands in bits the narrowing drops.
  // Alpha is 255 in both colours, so it stays 255.
  const uint64_t a = widen(palette[0]), b = widen(palette[1]);
  if (c0 > c1) {
    palette[2] = narrow((5 * a + 3 * b) >> 3);
    palette[3] = narrow((3 * a + 5 * b) >> 3);
  } else {
    palette[2] = narrow((a + b) >> 1);
    // CMPR: the average colour with alpha 0; BC1: transparent black.
    palette[3] = cmpr ? palette[2] & 0x00FFFFFFu : 0;
  }
}

// One CMPR sub-block into a tile of row stride `stride` texels.
void cmpr_block(const uint8_t* block, uint32_t* out, size_t stride) {
  uint32_t palette[4];
  block_palette(be16(block), be16(block + 2), true, palette);
  for (uint32_t y = 0; y < 4; ++y) {
    const uint32_t bits = block[4 + y];
    uint32_t* row = out + y * stride;
    row[0] = palette[bits >> 6 & 3];
    row[1] = palette[bits >> 4 & 3];
    row[2] = palette[bits >> 2 & 3];
    row[3] = palette[bits & 3];
  }
}

void bc1_block(const uint8_t* block, uint32_t* out, size_t stride) {
  uint32_t palette[4];
  const uint32_t c0 = uint32_t{block[0]} | uint32_t{block[1]} << 8;
  const uint32_t c1 = uint32_t{block[2]} | uint32_t{block[3]} << 8;
  block_palette(c0, c1, false, palette);
  uint32_t bits;
  std::memcpy(&bits, block + 4, 4);
  for (uint32_t i = 0; i < 16; ++i) out[i / 4 * stride + i % 4] = palette[bits >> (2 * i) & 3];
}

void decode_linear(uint32_t vx_format, uint64_t texels, const uint8_t* source, uint8_t* out) {
  for (uint64_t i = 0; i < texels; ++i) {
    uint32_t v;
    if (vx_format == kVxR8PC) {
      const uint32_t b = source[i];
      v = b * 0x01010101u;
    } else {
      const uint32_t a = source[2 * i], b = source[2 * i + 1];
      v = rgba(a, a, a, b);
    }
    std::memcpy(out + 4 * i, &v, 4);
  }
}

}  // namespace

uint32_t output_texel_bytes(uint32_t vx_format) {
  return vx_format == kVxC4 || vx_format == kVxC8 || vx_format == kVxC14X2 ? 2 : 4;
}

bool has_decoder(uint32_t vx_format) {
  switch (vx_format) {
    case kVxI4:
    case kVxI8:
    case kVxIA4:
    case kVxIA8:
    case kVxRGB565:
    case kVxRGB5A3:
    case kVxRGBA8:
    case kVxC4:
    case kVxC8:
    case kVxC14X2:
    case kVxCMPR:
    case kVxR8PC:
    case kVxRG8PC:
    case kVxBC1PC: return true;
    default: return false;
  }
}

bool simd_available() {
#if defined(__x86_64__)
  static const bool available = __builtin_cpu_supports("ssse3");
  return available;
#else
  return false;
#endif
}

bool avx2_available() {
#if defined(__x86_64__)
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

bool decode_level_simd(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                       uint8_t* out) {
  if (avx2_available() && decode_level_avx2(vx_format, w, h, source, out)) return true;
  return simd_available() && decode_level_ssse3(vx_format, w, h, source, out);
}

void decode_level(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source, uint8_t* out) {
  if (!decode_level_simd(vx_format, w, h, source, out)) {
    decode_level_scalar(vx_format, w, h, source, out);
  }
}

void decode_c8_rgba(uint32_t w, uint32_t h, const uint8_t* source, const uint32_t* table,
                    uint8_t* out) {
  walk_tiles<8, 4, 32, uint32_t>(
      w, h, source, out,
      per_texel<8, 4, uint32_t>([table](const uint8_t* t, uint32_t k) { return table[t[k]]; }));
}

void decode_level_scalar(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                         uint8_t* out) {
  switch (vx_format) {
    case kVxI4:
      walk_tiles<8, 8, 32, uint32_t>(
          w, h, source, out, per_texel<8, 8, uint32_t>([](const uint8_t* t, uint32_t k) {
            const uint32_t nibble = k % 2 == 0 ? t[k / 2] >> 4 : t[k / 2] & 0xF;
            return expand4(nibble) * 0x01010101u;
          }));
      break;
    case kVxI8:
      walk_tiles<8, 4, 32, uint32_t>(w, h, source, out,
                                     per_texel<8, 4, uint32_t>([](const uint8_t* t, uint32_t k) {
                                       return t[k] * 0x01010101u;
                                     }));
      break;
    case kVxIA4:
      walk_tiles<8, 4, 32, uint32_t>(
          w, h, source, out, per_texel<8, 4, uint32_t>([](const uint8_t* t, uint32_t k) {
            return (expand4(t[k] & 0xF) * 0x00010101u) | uint32_t{expand4(t[k] >> 4)} << 24;
          }));
      break;
    case kVxIA8:
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out,
                                     per_texel<4, 4, uint32_t>([](const uint8_t* t, uint32_t k) {
                                       return ia8(be16(t + 2 * k));
                                     }));
      break;
    case kVxRGB565:
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out,
                                     per_texel<4, 4, uint32_t>([](const uint8_t* t, uint32_t k) {
                                       return rgb565(be16(t + 2 * k));
                                     }));
      break;
    case kVxRGB5A3: {
      const uint32_t* table = table16<rgb5a3>();
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out,
                                     per_texel<4, 4, uint32_t>([table](const uint8_t* t, uint32_t k) {
                                       return table[le16(t + 2 * k)];
                                     }));
      break;
    }
    case kVxRGBA8:
      walk_tiles<4, 4, 64, uint32_t>(
          w, h, source, out, per_texel<4, 4, uint32_t>([](const uint8_t* t, uint32_t k) {
            return rgba(t[2 * k + 1], t[32 + 2 * k], t[33 + 2 * k], t[2 * k]);
          }));
      break;
    case kVxC4:
      walk_tiles<8, 8, 32, uint16_t>(
          w, h, source, out, per_texel<8, 8, uint16_t>([](const uint8_t* t, uint32_t k) {
            return static_cast<uint16_t>(k % 2 == 0 ? t[k / 2] >> 4 : t[k / 2] & 0xF);
          }));
      break;
    case kVxC8:
      walk_tiles<8, 4, 32, uint16_t>(w, h, source, out,
                                     per_texel<8, 4, uint16_t>([](const uint8_t* t, uint32_t k) {
                                       return static_cast<uint16_t>(t[k]);
                                     }));
      break;
    case kVxC14X2:
      walk_tiles<4, 4, 32, uint16_t>(w, h, source, out,
                                     per_texel<4, 4, uint16_t>([](const uint8_t* t, uint32_t k) {
                                       return static_cast<uint16_t>(be16(t + 2 * k) & 0x3FFF);
                                     }));
      break;
    case kVxCMPR:
      walk_tiles<8, 8, 32, uint32_t>(w, h, source, out,
                                     [](const uint8_t* t, uint32_t* o, size_t stride) {
                                       cmpr_block(t, o, stride);
                                       cmpr_block(t + 8, o + 4, stride);
                                       cmpr_block(t + 16, o + 4 * stride, stride);
                                       cmpr_block(t + 24, o + 4 * stride + 4, stride);
                                     });
      break;
    case kVxBC1PC: walk_tiles<4, 4, 8, uint32_t>(w, h, source, out, bc1_block); break;
    case kVxR8PC:
    case kVxRG8PC: decode_linear(vx_format, uint64_t{w} * h, source, out); break;
    default: break;
  }
}

}  // namespace vesper::gfx::decode
