// The AVX2 kernels of the custom-mip check: a row of the 2 x 2 box
// reduction and the sum of squared byte differences, 32 bytes at a time.
// Compiled with AVX2 enabled and entered only after the processor check
// (gfx/texture/decode.cpp); like the SSSE3 file it shares no inline
// functions with other files.
#include "gfx/texture/decode_simd.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

#include <cstddef>

namespace vesper::gfx::decode {
namespace {

__m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

}  // namespace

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

uint32_t box_reduce_row_avx2(const uint8_t*, const uint8_t*, uint32_t, uint8_t*) { return 0; }
size_t squared_error_avx2(const uint8_t*, const uint8_t*, size_t, uint64_t*) { return 0; }

}  // namespace vesper::gfx::decode

#endif
