// The vector decoders: one function per format decodes a whole tile from
// its source bytes into the level with 16-byte loads and stores, eight or
// sixteen texels at a time. Tiles that overhang the level's edge are
// decoded into a local tile and their inside rows copied out, as the
// scalar walker does.
//
// This file is compiled with SSSE3 enabled and is entered only after the
// processor check in decode.cpp. It uses no inline functions shared with
// other files (only intrinsics and its own file-local helpers), so no
// SSSE3 code can stand in for another file's copy at link time.
#include "gfx/texture/decode_simd.h"

#if defined(__x86_64__) && defined(__SSSE3__)

#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

using Tile = void (*)(const uint8_t* source, uint8_t* out, size_t stride);

__m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Big-endian 16-bit words to native ones.
__m128i swap16(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}

// Bit widening in 16-bit lanes holding a 5-, 6-, 4- or 3-bit field.
__m128i widen5(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 3), _mm_srli_epi16(x, 2)); }
__m128i widen6(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 2), _mm_srli_epi16(x, 4)); }
__m128i widen4(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 4), x); }
__m128i widen3(__m128i x) {
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(x, 5), _mm_slli_epi16(x, 2)),
                      _mm_srli_epi16(x, 1));
}

// Eight texels from 16-bit lanes of R | G << 8 and B | A << 8: texels 0-3
// to `row0`, 4-7 to `row1`.
void store_rgba(__m128i rg, __m128i ba, uint8_t* row0, uint8_t* row1) {
  store16(row0, _mm_unpacklo_epi16(rg, ba));
  store16(row1, _mm_unpackhi_epi16(rg, ba));
}

// Sixteen 8-bit intensities (bytes of `v`), texel k to row k / 8 at
// column k % 8, as I, I, I, I.
void store_intensity(__m128i v, uint8_t* row0, uint8_t* row1) {
  const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
  store16(row0, _mm_unpacklo_epi16(lo, lo));
  store16(row0 + 16, _mm_unpackhi_epi16(lo, lo));
  store16(row1, _mm_unpacklo_epi16(hi, hi));
  store16(row1 + 16, _mm_unpackhi_epi16(hi, hi));
}

// Sixteen 4-bit values of 8 bytes, high nibble first, as sixteen bytes.
__m128i nibbles(__m128i bytes) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), mask);
  return _mm_unpacklo_epi8(hi, _mm_and_si128(bytes, mask));
}

// 8 x 8 texels, rows of 4 bytes.
void tile_i4(const uint8_t* t, uint8_t* o, size_t stride) {
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 4 * half * stride;
    const __m128i a = nibbles(x), b = nibbles(_mm_srli_si128(x, 8));
    store_intensity(widen4(a), rows, rows + stride);
    store_intensity(widen4(b), rows + 2 * stride, rows + 3 * stride);
  }
}

// 8 x 4 texels, rows of 8 bytes.
void tile_i8(const uint8_t* t, uint8_t* o, size_t stride) {
  store_intensity(load16(t), o, o + stride);
  store_intensity(load16(t + 16), o + 2 * stride, o + 3 * stride);
}

// 8 x 4 texels, each byte alpha in the high nibble, intensity in the low.
void tile_ia4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    const __m128i i = widen4(_mm_and_si128(x, mask));
    const __m128i a = widen4(_mm_and_si128(_mm_srli_epi16(x, 4), mask));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(_mm_unpacklo_epi8(i, i), _mm_unpacklo_epi8(i, a), row, row + 16);
    store_rgba(_mm_unpackhi_epi8(i, i), _mm_unpackhi_epi8(i, a), row + stride, row + stride + 16);
  }
}

// 4 x 4 texels of alpha byte, intensity byte.
void tile_ia8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (int half = 0; half < 2; ++half) {
    const __m128i w = load16(t + 16 * half);  // alpha | intensity << 8
    const __m128i i = _mm_srli_epi16(w, 8);
    const __m128i ii = _mm_or_si128(_mm_and_si128(w, high), i);
    const __m128i ia = _mm_or_si128(i, _mm_slli_epi16(w, 8));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(ii, ia, row, row + stride);
  }
}

void tile_rgb565(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i five = _mm_set1_epi16(0x1F), six = _mm_set1_epi16(0x3F);
  const __m128i opaque = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (int half = 0; half < 2; ++half) {
    const __m128i v = swap16(load16(t + 16 * half));
    const __m128i r = widen5(_mm_srli_epi16(v, 11));
    const __m128i g = widen6(_mm_and_si128(_mm_srli_epi16(v, 5), six));
    const __m128i b = widen5(_mm_and_si128(v, five));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(_mm_or_si128(r, _mm_slli_epi16(g, 8)), _mm_or_si128(b, opaque), row, row + stride);
  }
}

void tile_rgb5a3(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i five = _mm_set1_epi16(0x1F), four = _mm_set1_epi16(0x0F);
  const __m128i three = _mm_set1_epi16(7), byte = _mm_set1_epi16(0xFF);
  for (int half = 0; half < 2; ++half) {
    const __m128i v = swap16(load16(t + 16 * half));
    const __m128i opaque = _mm_srai_epi16(v, 15);
    const auto pick = [opaque](__m128i when_opaque, __m128i otherwise) {
      return _mm_or_si128(_mm_and_si128(opaque, when_opaque), _mm_andnot_si128(opaque, otherwise));
    };
    const __m128i r = pick(widen5(_mm_and_si128(_mm_srli_epi16(v, 10), five)),
                           widen4(_mm_and_si128(_mm_srli_epi16(v, 8), four)));
    const __m128i g = pick(widen5(_mm_and_si128(_mm_srli_epi16(v, 5), five)),
                           widen4(_mm_and_si128(_mm_srli_epi16(v, 4), four)));
    const __m128i b = pick(widen5(_mm_and_si128(v, five)), widen4(_mm_and_si128(v, four)));
    // widen3 of a 3-bit field fits a byte; widen4 of 4 bits too.
    const __m128i a = pick(byte, widen3(_mm_and_si128(_mm_srli_epi16(v, 12), three)));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(_mm_or_si128(r, _mm_slli_epi16(g, 8)), _mm_or_si128(b, _mm_slli_epi16(a, 8)), row,
               row + stride);
  }
}

// 4 x 4 texels: 32 bytes of A, R pairs, then 32 bytes of G, B pairs.
void tile_rgba8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i order = _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
  for (int half = 0; half < 2; ++half) {
    const __m128i ar = load16(t + 16 * half), gb = load16(t + 32 + 16 * half);
    uint8_t* row = o + 2 * half * stride;
    store16(row, _mm_shuffle_epi8(_mm_unpacklo_epi16(ar, gb), order));
    store16(row + stride, _mm_shuffle_epi8(_mm_unpackhi_epi16(ar, gb), order));
  }
}

// Colour-indexed formats: u16 indices.
void tile_c4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 4 * half * stride;
    const __m128i a = nibbles(x), b = nibbles(_mm_srli_si128(x, 8));
    store16(rows, _mm_unpacklo_epi8(a, zero));
    store16(rows + stride, _mm_unpackhi_epi8(a, zero));
    store16(rows + 2 * stride, _mm_unpacklo_epi8(b, zero));
    store16(rows + 3 * stride, _mm_unpackhi_epi8(b, zero));
  }
}

void tile_c8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 2 * half * stride;
    store16(rows, _mm_unpacklo_epi8(x, zero));
    store16(rows + stride, _mm_unpackhi_epi8(x, zero));
  }
}

void tile_c14x2(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i mask = _mm_set1_epi16(0x3FFF);
  for (int half = 0; half < 2; ++half) {
    const __m128i v = _mm_and_si128(swap16(load16(t + 16 * half)), mask);
    uint8_t* rows = o + 2 * half * stride;
    store8(rows, v);
    store8(rows + stride, _mm_srli_si128(v, 8));
  }
}

// Shuffle controls that spread one row byte of 2-bit indices over four
// RGBA texels of a 16-byte palette: `msb_first` for CMPR (texel 0 in bits
// 6-7), else BC1 (texel 0 in bits 0-1).
// Built at compile time, so no code of this file runs before the
// processor check.
struct RowShuffles {
  alignas(16) uint8_t control[256][16]{};
  constexpr explicit RowShuffles(bool msb_first) {
    for (int bits = 0; bits < 256; ++bits) {
      for (int x = 0; x < 4; ++x) {
        const int index = msb_first ? bits >> (6 - 2 * x) & 3 : bits >> (2 * x) & 3;
        for (int c = 0; c < 4; ++c) control[bits][4 * x + c] = static_cast<uint8_t>(4 * index + c);
      }
    }
  }
};

constexpr RowShuffles kCmprRows(true);
constexpr RowShuffles kBc1Rows(false);

// RGB565 as R, G, B, 255 in four 16-bit lanes of the low half.
__m128i colour_lanes(uint32_t v) {
  const uint32_t r = v >> 11 & 0x1F, g = v >> 5 & 0x3F, b = v & 0x1F;
  const uint32_t texel = (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16 |
                         0xFF000000u;
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_setzero_si128());
}

// The four colours of a block as 16 bytes (colour 0 first); in
// three-colour mode colour 3 is the average with alpha 0 for CMPR and
// transparent black for BC1.
__m128i block_colours(uint32_t c0, uint32_t c1, bool cmpr) {
  const __m128i a = colour_lanes(c0), b = colour_lanes(c1);
  const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
  const __m128i p2 = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(a, five), _mm_mullo_epi16(b, three)), 3);
  const __m128i p3 = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(a, three), _mm_mullo_epi16(b, five)), 3);
  const __m128i four = _mm_packus_epi16(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(p2, p3));
  const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
  const __m128i last = cmpr ? _mm_and_si128(average, _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0))
                            : _mm_setzero_si128();
  const __m128i three_mode =
      _mm_packus_epi16(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(average, last));
  const __m128i four_mode = _mm_set1_epi32(-static_cast<int>(c0 > c1));
  return _mm_or_si128(_mm_and_si128(four_mode, four), _mm_andnot_si128(four_mode, three_mode));
}

void cmpr_block(const uint8_t* block, uint8_t* o, size_t stride) {
  const __m128i colours = block_colours(uint32_t{block[0]} << 8 | block[1],
                                        uint32_t{block[2]} << 8 | block[3], true);
  for (int y = 0; y < 4; ++y) {
    const __m128i control =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kCmprRows.control[block[4 + y]]));
    store16(o + y * stride, _mm_shuffle_epi8(colours, control));
  }
}

// 8 x 8 texels of four 4 x 4 blocks (top left, top right, bottom left,
// bottom right).
void tile_cmpr(const uint8_t* t, uint8_t* o, size_t stride) {
  cmpr_block(t, o, stride);
  cmpr_block(t + 8, o + 16, stride);
  cmpr_block(t + 16, o + 4 * stride, stride);
  cmpr_block(t + 24, o + 4 * stride + 16, stride);
}

void tile_bc1(const uint8_t* block, uint8_t* o, size_t stride) {
  const __m128i colours = block_colours(uint32_t{block[0]} | uint32_t{block[1]} << 8,
                                        uint32_t{block[2]} | uint32_t{block[3]} << 8, false);
  for (int y = 0; y < 4; ++y) {
    const __m128i control =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kBc1Rows.control[block[4 + y]]));
    store16(o + y * stride, _mm_shuffle_epi8(colours, control));
  }
}

// Walks a level's tiles in storage order (see the file comment). Tiles
// are at most 8 x 8 texels of 4 bytes.
template <Tile tile>
void walk(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t tile_bytes,
          uint32_t texel_bytes, const uint8_t* source, uint8_t* out) {
  const size_t stride = size_t{w} * texel_bytes;
  const size_t tile_row = size_t{tw} * texel_bytes;
  const uint32_t tiles_x = (w + tw - 1) / tw, tiles_y = (h + th - 1) / th;
  alignas(16) uint8_t local[8 * 8 * 4];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * th;
    const uint32_t rows = h - y0 < th ? h - y0 : th;
    uint8_t* row_out = out + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += tile_bytes) {
      const uint32_t x0 = tx * tw;
      const uint32_t columns = w - x0 < tw ? w - x0 : tw;
      uint8_t* at = row_out + size_t{x0} * texel_bytes;
      if (columns == tw && rows == th) {
        tile(source, at, stride);
        continue;
      }
      tile(source, local, tile_row);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(at + y * stride, local + y * tile_row, size_t{columns} * texel_bytes);
      }
    }
  }
}

}  // namespace

uint32_t box_reduce_row_ssse3(const uint8_t* r0, const uint8_t* r1, uint32_t count, uint8_t* out) {
  // Each source texel pair's channels side by side, so that one multiply-
  // add against ones sums a channel over the pair in a 16-bit lane.
  const __m128i pairs = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m128i ones = _mm_set1_epi8(1), round = _mm_set1_epi16(2);
  const auto sums = [&](const uint8_t* p) {
    return _mm_maddubs_epi16(_mm_shuffle_epi8(load16(p), pairs), ones);
  };
  uint32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const uint8_t* a = r0 + size_t{x} * 8;
    const uint8_t* b = r1 + size_t{x} * 8;
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(sums(a), sums(b)), round);
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(sums(a + 16), sums(b + 16)), round);
    store16(out + size_t{x} * 4, _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
  }
  return x;
}

bool decode_level_ssse3(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                        uint8_t* out) {
  switch (vx_format) {
    case kVxI4: walk<tile_i4>(w, h, 8, 8, 32, 4, source, out); return true;
    case kVxI8: walk<tile_i8>(w, h, 8, 4, 32, 4, source, out); return true;
    case kVxIA4: walk<tile_ia4>(w, h, 8, 4, 32, 4, source, out); return true;
    case kVxIA8: walk<tile_ia8>(w, h, 4, 4, 32, 4, source, out); return true;
    case kVxRGB565: walk<tile_rgb565>(w, h, 4, 4, 32, 4, source, out); return true;
    case kVxRGB5A3: walk<tile_rgb5a3>(w, h, 4, 4, 32, 4, source, out); return true;
    case kVxRGBA8: walk<tile_rgba8>(w, h, 4, 4, 64, 4, source, out); return true;
    case kVxC4: walk<tile_c4>(w, h, 8, 8, 32, 2, source, out); return true;
    case kVxC8: walk<tile_c8>(w, h, 8, 4, 32, 2, source, out); return true;
    case kVxC14X2: walk<tile_c14x2>(w, h, 4, 4, 32, 2, source, out); return true;
    case kVxCMPR: walk<tile_cmpr>(w, h, 8, 8, 32, 4, source, out); return true;
    case kVxBC1PC: walk<tile_bc1>(w, h, 4, 4, 8, 4, source, out); return true;
    default: return false;
  }
}

}  // namespace vesper::gfx::decode

#else

namespace vesper::gfx::decode {

uint32_t box_reduce_row_ssse3(const uint8_t*, const uint8_t*, uint32_t, uint8_t*) { return 0; }

bool decode_level_ssse3(uint32_t, uint32_t, uint32_t, const uint8_t*, uint8_t*) { return false; }

}  // namespace vesper::gfx::decode

#endif
