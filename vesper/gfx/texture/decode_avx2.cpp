// The AVX2 decoders of the formats that decode to RGBA (a whole 4 x 4 or
// 8 x 4 tile, or half an 8 x 8 one, per 32-byte vector; CMPR a row of
// two blocks per vector), of C8 through a full palette, and the AVX2
// kernels of the custom-mip check: a row of the 2 x 2 box reduction (alone
// or compared with the stored row) and the sum of squared byte
// differences, 32 bytes at a time. Compiled with
// AVX2 enabled and entered only after the processor check
// (gfx/texture/decode.cpp); like the SSSE3 file it shares no inline
// functions with other files.
//
// A 32-byte vector works as two 16-byte halves, and the unpack steps
// interleave within each half: a vector of texels computed from one load
// holds rows of the tile's top part in its low half and of its bottom
// part in its high half, and the stores take each half to its row.
#include "gfx/texture/decode_simd.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

#include <cstddef>
#include <cstring>

#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

using Tile = void (*)(const uint8_t* source, uint8_t* out, size_t stride);

__m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
void store32(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
void store_halves(uint8_t* low, uint8_t* high, __m256i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(low), _mm256_castsi256_si128(v));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(high), _mm256_extracti128_si256(v, 1));
}
__m256i splat16(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }

// Four texels per half of a vector of R | G << 8 and of B | A << 8, texels
// 0-7 of the load in the low half and 8-15 in the high one (a 4 x 4 tile):
// rows 0 and 2 from the low unpack, 1 and 3 from the high one.
void store_rgba_tile(__m256i rg, __m256i ba, uint8_t* o, size_t stride) {
  store_halves(o, o + 2 * stride, _mm256_unpacklo_epi16(rg, ba));
  store_halves(o + stride, o + 3 * stride, _mm256_unpackhi_epi16(rg, ba));
}

// Eight texels of a row from the low halves of `a` (texels 0-3) and `b`
// (4-7), and of another row from their high halves.
void store_rows(uint8_t* low_row, uint8_t* high_row, __m256i a, __m256i b) {
  store32(low_row, _mm256_permute2x128_si256(a, b, 0x20));
  store32(high_row, _mm256_permute2x128_si256(a, b, 0x31));
}

// Bytes as I, I, I, I: row `low` from the first 8 bytes of the low half,
// `high` from the first 8 of the high half (the next 8 with `upper`).
void store_intensity_rows(__m256i v, bool upper, uint8_t* low, uint8_t* high) {
  const __m256i d = upper ? _mm256_unpackhi_epi8(v, v) : _mm256_unpacklo_epi8(v, v);
  store_rows(low, high, _mm256_unpacklo_epi16(d, d), _mm256_unpackhi_epi16(d, d));
}

__m256i swap16(__m256i v) {
  return _mm256_shuffle_epi8(
      v, _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2, 5, 4, 7,
                          6, 9, 8, 11, 10, 13, 12, 15, 14));
}

// Widening by one multiply, as in the SSSE3 decoders.
__m256i field(__m256i v, int mask, int multiplier) {
  return _mm256_mulhi_epu16(_mm256_and_si256(v, splat16(mask)), splat16(multiplier));
}
__m256i low5(__m256i v) {
  return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(v, splat16(0x1F)), splat16(33 * 64)),
                           8);
}
__m256i widen4(__m256i x) { return _mm256_or_si256(_mm256_slli_epi16(x, 4), x); }

// 8 x 8: the low half holds rows 0-3, the high half rows 4-7.
[[gnu::always_inline]] inline void tile_i4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i x = load32(t), mask = _mm256_set1_epi8(0x0F);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(x, 4), mask);
  const __m256i lo = _mm256_and_si256(x, mask);
  const __m256i top = widen4(_mm256_unpacklo_epi8(hi, lo));     // rows 0, 1 | 4, 5
  const __m256i bottom = widen4(_mm256_unpackhi_epi8(hi, lo));  // rows 2, 3 | 6, 7
  store_intensity_rows(top, false, o, o + 4 * stride);
  store_intensity_rows(top, true, o + stride, o + 5 * stride);
  store_intensity_rows(bottom, false, o + 2 * stride, o + 6 * stride);
  store_intensity_rows(bottom, true, o + 3 * stride, o + 7 * stride);
}

// 8 x 4: the low half holds rows 0-1, the high half rows 2-3.
[[gnu::always_inline]] inline void tile_i8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i x = load32(t);
  store_intensity_rows(x, false, o, o + 2 * stride);
  store_intensity_rows(x, true, o + stride, o + 3 * stride);
}

[[gnu::always_inline]] inline void tile_ia4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i x = load32(t), mask = _mm256_set1_epi8(0x0F);
  const __m256i i = widen4(_mm256_and_si256(x, mask));
  const __m256i a = widen4(_mm256_and_si256(_mm256_srli_epi16(x, 4), mask));
  for (int upper = 0; upper < 2; ++upper) {
    const __m256i ii = upper ? _mm256_unpackhi_epi8(i, i) : _mm256_unpacklo_epi8(i, i);
    const __m256i ia = upper ? _mm256_unpackhi_epi8(i, a) : _mm256_unpacklo_epi8(i, a);
    store_rows(o + upper * stride, o + (2 + upper) * stride, _mm256_unpacklo_epi16(ii, ia),
               _mm256_unpackhi_epi16(ii, ia));
  }
}

[[gnu::always_inline]] inline void tile_ia8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i w = load32(t);  // alpha | intensity << 8
  const __m256i i = _mm256_srli_epi16(w, 8);
  store_rgba_tile(_mm256_or_si256(_mm256_and_si256(w, splat16(0xFF00)), i),
                  _mm256_or_si256(i, _mm256_slli_epi16(w, 8)), o, stride);
}

[[gnu::always_inline]] inline void tile_rgb565(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i v = swap16(load32(t));
  const __m256i r = field(v, 0xF800, 264), g = field(v, 0x07E0, 8320), b = low5(v);
  store_rgba_tile(_mm256_or_si256(r, _mm256_slli_epi16(g, 8)), _mm256_or_si256(b, splat16(0xFF00)),
                  o, stride);
}

// RGB5A3 from the stored bytes u (per texel 1aaarrrr ggggbbbb when
// translucent, 1rrrrrgg gggbbbbb when opaque). The translucent fields are
// all nibbles, widened by table: the low nibbles give R and B, the high
// ones alpha and G. Both layouts are made as the byte pairs (R, B) and
// (A, G), bit 15 of each texel picks one, and a final shuffle puts the
// bytes in R, G, B, A order.
[[gnu::always_inline]] inline void tile_rgb5a3(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i times17 =
      _mm256_setr_epi8(0, 17, 34, 51, 68, 85, 102, 119, -120, -103, -86, -69, -52, -35, -18, -1, 0,
                       17, 34, 51, 68, 85, 102, 119, -120, -103, -86, -69, -52, -35, -18, -1);
  // The 3-bit alpha widened: (a << 5) | (a << 2) | (a >> 1).
  const __m256i alpha3 =
      _mm256_setr_epi8(0, 36, 73, 109, -110, -74, -37, -1, 0, 36, 73, 109, -110, -74, -37, -1, 0,
                       36, 73, 109, -110, -74, -37, -1, 0, 36, 73, 109, -110, -74, -37, -1);
  const __m256i nibble = _mm256_set1_epi8(0x0F), first_byte = splat16(0x00FF);
  const __m256i u = load32(t);
  const __m256i v = swap16(u);
  const __m256i opaque = _mm256_srai_epi16(v, 15);
  const __m256i low = _mm256_shuffle_epi8(times17, _mm256_and_si256(u, nibble));
  const __m256i high_nibbles = _mm256_and_si256(_mm256_srli_epi16(u, 4), nibble);
  const __m256i high = _mm256_blendv_epi8(_mm256_shuffle_epi8(times17, high_nibbles),
                                          _mm256_shuffle_epi8(alpha3, high_nibbles), first_byte);
  const __m256i r = field(v, 0x7C00, 528), g = field(v, 0x03E0, 16896);
  const __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(v, 11), splat16(264));
  const __m256i rb = _mm256_blendv_epi8(low, _mm256_or_si256(r, _mm256_slli_epi16(b, 8)), opaque);
  const __m256i ag =
      _mm256_blendv_epi8(high, _mm256_or_si256(first_byte, _mm256_slli_epi16(g, 8)), opaque);
  const __m256i order = _mm256_setr_epi8(0, 3, 1, 2, 4, 7, 5, 6, 8, 11, 9, 10, 12, 15, 13, 14, 0, 3,
                                         1, 2, 4, 7, 5, 6, 8, 11, 9, 10, 12, 15, 13, 14);
  store_halves(o, o + 2 * stride, _mm256_shuffle_epi8(_mm256_unpacklo_epi16(rb, ag), order));
  store_halves(o + stride, o + 3 * stride,
               _mm256_shuffle_epi8(_mm256_unpackhi_epi16(rb, ag), order));
}

[[gnu::always_inline]] inline void tile_rgba8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m256i order = _mm256_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12, 1, 2,
                                         3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
  const __m256i ar = load32(t), gb = load32(t + 32);
  store_halves(o, o + 2 * stride, _mm256_shuffle_epi8(_mm256_unpacklo_epi16(ar, gb), order));
  store_halves(o + stride, o + 3 * stride,
               _mm256_shuffle_epi8(_mm256_unpackhi_epi16(ar, gb), order));
}

// Shuffle controls that spread one CMPR row byte of 2-bit indices
// (texel 0 in bits 6-7) over four RGBA texels of a 16-byte palette, built
// at compile time.
struct CmprRowShuffles {
  alignas(16) uint8_t control[256][16]{};
  constexpr CmprRowShuffles() {
    for (int bits = 0; bits < 256; ++bits) {
      for (int x = 0; x < 4; ++x) {
        const int index = bits >> (6 - 2 * x) & 3;
        for (int c = 0; c < 4; ++c) control[bits][4 * x + c] = static_cast<uint8_t>(4 * index + c);
      }
    }
  }
};

constexpr CmprRowShuffles kCmprRows;

// The 16-byte forms of field() and low5().
__m128i field_lanes(__m128i v, int mask, int multiplier) {
  return _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi16(static_cast<int16_t>(mask))),
                         _mm_set1_epi16(static_cast<int16_t>(multiplier)));
}
__m128i low5_lanes(__m128i v) {
  return _mm_srli_epi16(
      _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), _mm_set1_epi16(33 * 64)), 8);
}

// The colours of a CMPR tile's four blocks, as in the SSSE3 decoder:
// `words` holds block k's colour 0 in lane 2k and colour 1 in lane
// 2k + 1, and (5X + 3S) >> 3 of a channel X and its pair-swapped S gives
// colour 2 in the even lane and colour 3 in the odd one. Returns the
// colours of blocks 0 and 1 in `top` (low and high half) and of 2 and 3
// in `bottom`; in three-colour mode colour 3 is the average with alpha 0.
[[gnu::always_inline]] inline void cmpr_colours(__m128i words, __m256i& top, __m256i& bottom) {
  const __m128i r = field_lanes(words, 0xF800, 264), g = field_lanes(words, 0x07E0, 8320);
  const __m128i b = low5_lanes(words);
  const auto swapped = [](__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  };
  const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  const __m128i greater =
      _mm_cmpgt_epi16(_mm_xor_si128(words, sign), _mm_xor_si128(swapped(words), sign));
  const __m128i four_mode = _mm_shufflehi_epi16(_mm_shufflelo_epi16(greater, 0xA0), 0xA0);
  const __m128i even = _mm_setr_epi16(-1, 0, -1, 0, -1, 0, -1, 0);
  const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
  const auto extra = [&](__m128i x) {
    const __m128i sw = swapped(x);
    const __m128i mixed =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, five), _mm_mullo_epi16(sw, three)), 3);
    const __m128i average = _mm_srli_epi16(_mm_add_epi16(x, sw), 1);
    return _mm_blendv_epi8(average, mixed, four_mode);
  };
  const __m128i byte = _mm_set1_epi16(0xFF);
  const __m128i alpha = _mm_and_si128(_mm_or_si128(four_mode, even), byte);
  const __m128i base_rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
  const __m128i base_ba = _mm_or_si128(b, _mm_slli_epi16(byte, 8));
  const __m128i extra_rg = _mm_or_si128(extra(r), _mm_slli_epi16(extra(g), 8));
  const __m128i extra_ba = _mm_or_si128(extra(b), _mm_slli_epi16(alpha, 8));
  const __m128i base01 = _mm_unpacklo_epi16(base_rg, base_ba);
  const __m128i base23 = _mm_unpackhi_epi16(base_rg, base_ba);
  const __m128i extra01 = _mm_unpacklo_epi16(extra_rg, extra_ba);
  const __m128i extra23 = _mm_unpackhi_epi16(extra_rg, extra_ba);
  top = _mm256_set_m128i(_mm_unpackhi_epi64(base01, extra01), _mm_unpacklo_epi64(base01, extra01));
  bottom =
      _mm256_set_m128i(_mm_unpackhi_epi64(base23, extra23), _mm_unpacklo_epi64(base23, extra23));
}

// 8 x 8 texels of four 4 x 4 blocks (top left, top right, bottom left,
// bottom right): each row of eight from one shuffle of the colours of two
// blocks side by side, by the controls of both blocks' row bytes.
[[gnu::always_inline]] inline void tile_cmpr(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i pick = _mm_setr_epi8(1, 0, 3, 2, 9, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1);
  const auto load16 = [](const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  };
  const __m128i words =
      _mm_unpacklo_epi64(_mm_shuffle_epi8(load16(t), pick), _mm_shuffle_epi8(load16(t + 16), pick));
  __m256i top, bottom;
  cmpr_colours(words, top, bottom);
  const auto control = [&](uint8_t left, uint8_t right) {
    return _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_load_si128(reinterpret_cast<const __m128i*>(kCmprRows.control[left]))),
        _mm_load_si128(reinterpret_cast<const __m128i*>(kCmprRows.control[right])), 1);
  };
  for (int y = 0; y < 4; ++y) {
    store32(o + y * stride, _mm256_shuffle_epi8(top, control(t[4 + y], t[12 + y])));
    store32(o + (4 + y) * stride, _mm256_shuffle_epi8(bottom, control(t[20 + y], t[28 + y])));
  }
}

// 8 x 4 C8 indices through a table of 256 colours: each row's eight
// indices from one load, the colours inserted into two 16-byte halves
// (faster than a gather here).
[[gnu::always_inline]] inline void tile_c8(const uint8_t* t, const uint32_t* table, uint8_t* o,
                                           size_t stride) {
  // Four indices per 32-bit word, so that each byte is reached in at
  // most one shift.
  const auto colour = [table](uint32_t indices, int k) {
    return static_cast<int>(table[indices >> (8 * k) & 0xFF]);
  };
  for (int y = 0; y < 4; ++y) {
    uint32_t i[2];
    std::memcpy(i, t + 8 * y, 8);
    __m128i a = _mm_cvtsi32_si128(colour(i[0], 0));
    __m128i b = _mm_cvtsi32_si128(colour(i[1], 0));
    a = _mm_insert_epi32(a, colour(i[0], 1), 1);
    b = _mm_insert_epi32(b, colour(i[1], 1), 1);
    a = _mm_insert_epi32(a, colour(i[0], 2), 2);
    b = _mm_insert_epi32(b, colour(i[1], 2), 2);
    a = _mm_insert_epi32(a, colour(i[0], 3), 3);
    b = _mm_insert_epi32(b, colour(i[1], 3), 3);
    store32(o + y * stride, _mm256_set_m128i(b, a));
  }
}

// The tile walker of the SSSE3 file, for tiles of at most 8 x 8 texels
// of 4 bytes; `tile(source, out, stride)` decodes one.
template <typename TileFn>
[[gnu::always_inline]] inline void walk_with(uint32_t w, uint32_t h, uint32_t tw, uint32_t th,
                                             uint32_t tile_bytes, const uint8_t* source,
                                             uint8_t* out, TileFn tile) {
  const size_t stride = size_t{w} * 4, tile_row = size_t{tw} * 4;
  const uint32_t tiles_x = (w + tw - 1) / tw, tiles_y = (h + th - 1) / th;
  alignas(32) uint8_t local[8 * 8 * 4];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * th;
    const uint32_t rows = h - y0 < th ? h - y0 : th;
    uint8_t* row_out = out + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += tile_bytes) {
      const uint32_t x0 = tx * tw;
      const uint32_t columns = w - x0 < tw ? w - x0 : tw;
      uint8_t* at = row_out + size_t{x0} * 4;
      if (columns == tw && rows == th) {
        tile(source, at, stride);
        continue;
      }
      tile(source, local, tile_row);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(at + y * stride, local + y * tile_row, size_t{columns} * 4);
      }
    }
  }
}

template <Tile tile>
void walk(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t tile_bytes,
          const uint8_t* source, uint8_t* out) {
  walk_with(w, h, tw, th, tile_bytes, source, out, tile);
}

}  // namespace

bool decode_level_avx2(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                       uint8_t* out) {
  switch (vx_format) {
    case kVxI4:
      walk<tile_i4>(w, h, 8, 8, 32, source, out);
      return true;
    case kVxI8:
      walk<tile_i8>(w, h, 8, 4, 32, source, out);
      return true;
    case kVxIA4:
      walk<tile_ia4>(w, h, 8, 4, 32, source, out);
      return true;
    case kVxIA8:
      walk<tile_ia8>(w, h, 4, 4, 32, source, out);
      return true;
    case kVxRGB565:
      walk<tile_rgb565>(w, h, 4, 4, 32, source, out);
      return true;
    case kVxRGB5A3:
      walk<tile_rgb5a3>(w, h, 4, 4, 32, source, out);
      return true;
    case kVxRGBA8:
      walk<tile_rgba8>(w, h, 4, 4, 64, source, out);
      return true;
    case kVxCMPR:
      walk<tile_cmpr>(w, h, 8, 8, 32, source, out);
      return true;
    default:
      return false;
  }
}

void decode_c8_rgba_avx2(uint32_t w, uint32_t h, const uint8_t* source, const uint32_t* table,
                         uint8_t* out) {
  walk_with(w, h, 8, 4, 32, source, out,
            [table](const uint8_t* t, uint8_t* o, size_t stride) { tile_c8(t, table, o, stride); });
}

uint32_t box_reduce_row_avx2(const uint8_t* r0, const uint8_t* r1, uint32_t count, uint8_t* out) {
  // As the SSSE3 kernel, in both 16-byte halves at once.
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                         1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i ones = _mm256_set1_epi8(1), round = _mm256_set1_epi16(2);
  const auto sums = [&](const uint8_t* p) {
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(load32(p), pairs), ones);
  };
  uint32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const uint8_t* a = r0 + size_t{x} * 8;
    const uint8_t* b = r1 + size_t{x} * 8;
    // Halves of `lo`: output texels 0-1 and 2-3; of `hi`: 4-5 and 6-7.
    const __m256i lo = _mm256_add_epi16(_mm256_add_epi16(sums(a), sums(b)), round);
    const __m256i hi = _mm256_add_epi16(_mm256_add_epi16(sums(a + 32), sums(b + 32)), round);
    const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
    // Packing works per half: texels 0-1, 4-5, 2-3, 6-7 back in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + size_t{x} * 4),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  return x;
}

uint32_t box_reduce_compare_row_avx2(const uint8_t* r0, const uint8_t* r1, uint32_t count,
                                     const uint8_t* stored, uint8_t* out, uint64_t* sum) {
  const __m256i pairs = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4,
                                         1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m256i ones = _mm256_set1_epi8(1), quarter = _mm256_set1_epi16(1 << 13);
  const auto sums = [&](const uint8_t* p) {
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(load32(p), pairs), ones);
  };
  // (s + 2) >> 2 of a sum s of four bytes, by one rounding multiply:
  // ((s * 2^13 >> 14) + 1) >> 1 is the same for every s from 0 to 1020.
  const auto mean = [&](__m256i s) { return _mm256_mulhrs_epi16(s, quarter); };
  // The stored texels widened to 16-bit lanes in the order of the means:
  // texels 0-1 in the low half, 2-3 in the high one.
  const auto widened = [](const uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  };
  // As squared_error_avx2: a 32-bit lane gains at most 4 x 255^2 per
  // step, so the lanes are added into `sum` every 2048 steps.
  const __m256i zero = _mm256_setzero_si256();
  __m256i lanes = zero;
  uint32_t steps = 0;
  uint32_t x = 0;
  for (; x + 8 <= count; x += 8) {
    const uint8_t* a = r0 + size_t{x} * 8;
    const uint8_t* b = r1 + size_t{x} * 8;
    // Halves of `lo`: output texels 0-1 and 2-3; of `hi`: 4-5 and 6-7.
    const __m256i lo = mean(_mm256_add_epi16(sums(a), sums(b)));
    const __m256i hi = mean(_mm256_add_epi16(sums(a + 32), sums(b + 32)));
    store32(out + size_t{x} * 4, _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
    const uint8_t* s = stored + size_t{x} * 4;
    const __m256i dl = _mm256_sub_epi16(lo, widened(s));
    const __m256i dh = _mm256_sub_epi16(hi, widened(s + 16));
    lanes = _mm256_add_epi32(lanes,
                             _mm256_add_epi32(_mm256_madd_epi16(dl, dl), _mm256_madd_epi16(dh, dh)));
    if (++steps == 2048 || x + 16 > count) {
      alignas(32) uint32_t parts[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
      for (uint32_t p : parts) *sum += p;
      lanes = zero;
      steps = 0;
    }
  }
  return x;
}

size_t squared_error_avx2(const uint8_t* a, const uint8_t* b, size_t n, uint64_t* sum) {
  // A 32-bit lane gains at most 4 x 255^2 per step: added into `sum`
  // every 2048 steps, long before it could overflow.
  const __m256i zero = _mm256_setzero_si256();
  size_t i = 0;
  while (i + 32 <= n) {
    __m256i lanes = zero;
    const size_t end = n - i < size_t{32} * 2048 ? n - 31 : i + size_t{32} * 2048;
    for (; i < end; i += 32) {
      const __m256i x = load32(a + i), y = load32(b + i);
      const __m256i lo =
          _mm256_sub_epi16(_mm256_unpacklo_epi8(x, zero), _mm256_unpacklo_epi8(y, zero));
      const __m256i hi =
          _mm256_sub_epi16(_mm256_unpackhi_epi8(x, zero), _mm256_unpackhi_epi8(y, zero));
      lanes = _mm256_add_epi32(
          lanes, _mm256_add_epi32(_mm256_madd_epi16(lo, lo), _mm256_madd_epi16(hi, hi)));
    }
    alignas(32) uint32_t parts[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(parts), lanes);
    for (uint32_t p : parts) *sum += p;
  }
  return i;
}

}  // namespace vesper::gfx::decode

#else

namespace vesper::gfx::decode {

bool decode_level_avx2(uint32_t, uint32_t, uint32_t, const uint8_t*, uint8_t*) { return false; }
uint32_t box_reduce_row_avx2(const uint8_t*, const uint8_t*, uint32_t, uint8_t*) { return 0; }
void decode_c8_rgba_avx2(uint32_t, uint32_t, const uint8_t*, const uint32_t*, uint8_t*) {}
uint32_t box_reduce_compare_row_avx2(const uint8_t*, const uint8_t*, uint32_t, const uint8_t*,
                                     uint8_t*, uint64_t*) {
  return 0;
}
size_t squared_error_avx2(const uint8_t*, const uint8_t*, size_t, uint64_t*) { return 0; }

}  // namespace vesper::gfx::decode

#endif
