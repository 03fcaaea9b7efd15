// File: gfx/texture/decode_simd.h
//
// Vector versions of the per-level decoders (gfx/texture/decode.h) for
// x86-64 processors with SSSE3 and, for the formats that decode to RGBA
// and the custom-mip check's kernels, AVX2. Each gives the same bytes as the
// scalar decoder of its format; the scalar decoders stay the reference, and
// decode_level uses these only when the processor has the instructions.
// Same contract as decode_level: the caller has checked the source and
// output sizes. Pure computation, any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesper::gfx::decode {

// Whether this build has the vector decoders and the processor runs them
// (checked once).
bool simd_available();
// Decodes one w x h level with a vector decoder and returns true, or
// returns false without writing when the format has none or
// simd_available() is false.
bool decode_level_simd(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                       uint8_t* out);

// The vector decoders' own entry, without the processor check (the file
// compiled with SSSE3; call only when simd_available()).
bool decode_level_ssse3(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                        uint8_t* out);

// One row of a 2 x 2 box reduction of RGBA8 texels: output texel x is the
// rounded mean of source texels 2x and 2x + 1 of rows r0 and r1, channel
// by channel ((a + b + c + d + 2) >> 2). Writes the first texels of
// `count` in groups of four and returns how many it wrote (call only when
// simd_available()).
uint32_t box_reduce_row_ssse3(const uint8_t* r0, const uint8_t* r1, uint32_t count, uint8_t* out);

// Decodes one w x h level of C4, C8 or C14X2 straight to RGBA8 through
// a palette of up to 16 colours, given as four 16-byte channel planes (all
// reds, then greens, blues and alphas); indices past 15 give transparent
// black; false for other formats (call only when
// simd_available()).
bool decode_indexed16_ssse3(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                            const uint8_t planes[64], uint8_t* out);

// Whether this build has the AVX2 kernels and the processor runs them.
bool avx2_available();
// The AVX2 decoders of I4, I8, IA4, IA8, RGB565, RGB5A3, RGBA8 and CMPR; false
// for other formats (call only when avx2_available()).
bool decode_level_avx2(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                       uint8_t* out);
// decode_c8_rgba (gfx/texture/decode.h) in vectors (call only when
// avx2_available()).
void decode_c8_rgba_avx2(uint32_t w, uint32_t h, const uint8_t* source, const uint32_t* table,
                         uint8_t* out);
// box_reduce_row_ssse3 in groups of eight (call only when avx2_available()).
uint32_t box_reduce_row_avx2(const uint8_t* r0, const uint8_t* r1, uint32_t count, uint8_t* out);
// box_reduce_row_avx2 that also adds the squares of the byte differences
// of the texels it writes from those of `stored` (the same texels of a
// stored level) to *sum (call only when avx2_available()).
uint32_t box_reduce_compare_row_avx2(const uint8_t* r0, const uint8_t* r1, uint32_t count,
                                     const uint8_t* stored, uint8_t* out, uint64_t* sum);
// Adds the squares of the byte differences of a and b over the first
// bytes of n, in groups of 32, to *sum and returns how many it covered
// (call only when avx2_available()).
size_t squared_error_avx2(const uint8_t* a, const uint8_t* b, size_t n, uint64_t* sum);

}  // namespace vesper::gfx::decode
