// Junk regeneration for RVZ's packed groups.
#include "dvd/nod/junk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dvd/nod/byte_order.h"

namespace vesper::dvd::nod {

namespace {

constexpr size_t kLag = 32;

// A word's four output bytes, as a big-endian word: bits 24-31, 18-25, 8-15
// and 0-7 of the word. The second shift really is 18, as on the console's
// discs.
inline uint32_t output_word(uint32_t w) {
  return (w & 0xFF00FFFF) | ((w >> 2) & 0x00FF0000);
}

// Stores the output bytes of `count` words. Compilers see a byte swap in
// the one-word form and keep it scalar, so the bulk goes four words at a
// time with the same bytes built from shifts and masks (first byte lowest,
// for a little-endian store).
void store_words(const uint32_t* words, size_t count, uint8_t* out) {
  size_t i = 0;
#if defined(__SSE2__)
  if constexpr (std::endian::native == std::endian::little) {
    const __m128i byte1 = _mm_set1_epi32(0x0000FF00);
    const __m128i byte2 = _mm_set1_epi32(0x00FF0000);
    for (; i + 4 <= count; i += 4) {
      const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + i));
      const __m128i bytes = _mm_or_si128(
          _mm_or_si128(_mm_srli_epi32(w, 24), _mm_slli_epi32(w, 24)),
          _mm_or_si128(_mm_and_si128(_mm_srli_epi32(w, 10), byte1), _mm_and_si128(_mm_slli_epi32(w, 8), byte2)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), bytes);
    }
  }
#endif
  for (; i < count; ++i) store_be32(out + i * 4, output_word(words[i]));
}

}  // namespace

void JunkGenerator::refresh() {
  uint32_t* w = words_;
  for (size_t i = 0; i < kLag; ++i) w[i] ^= w[i + kWords - kLag];
  // Each word takes in the one kLag before it: in steps of kLag words, a
  // step reads only the step before, so the words of one step are
  // independent (and vectorise).
  size_t i = kLag;
  for (; i + kLag <= kWords; i += kLag) {
    for (size_t k = 0; k < kLag; ++k) w[i + k] ^= w[i + k - kLag];
  }
  for (; i < kWords; ++i) w[i] ^= w[i - kLag];
}

void JunkGenerator::seed(const uint8_t* seed, uint64_t position) {
  for (size_t i = 0; i < 17; ++i) words_[i] = load_be32(seed + i * 4);
  uint32_t last = words_[16];
  for (size_t i = 17; i < kWords; ++i) {
    last ^= (words_[i - 17] << 23) ^ (words_[i - 16] >> 9);
    words_[i] = last;
  }
  for (int i = 0; i < 4; ++i) refresh();
  for (uint64_t i = position / kBufferBytes; i > 0; --i) refresh();
  cursor_ = position % kBufferBytes;
}

void JunkGenerator::fill(uint8_t* out, size_t length) {
  while (length > 0) {
    if (cursor_ == kBufferBytes) {
      refresh();
      cursor_ = 0;
    }
    const size_t word = cursor_ / 4;
    const size_t skip = cursor_ % 4;
    if (skip != 0 || length < 4) {
      // Part of one word: at a run's unaligned start or end.
      uint8_t bytes[4];
      store_be32(bytes, output_word(words_[word]));
      const size_t n = std::min(length, 4 - skip);
      std::memcpy(out, bytes + skip, n);
      cursor_ += n;
      out += n;
      length -= n;
      continue;
    }
    // Whole words, stored straight into the output.
    const size_t words = std::min(length / 4, kWords - word);
    store_words(words_ + word, words, out);
    cursor_ += words * 4;
    out += words * 4;
    length -= words * 4;
  }
}

void write_junk(const uint8_t* seed, uint64_t offset, uint8_t* out, size_t length) {
  JunkGenerator generator;
  generator.seed(seed, offset % 0x8000);
  generator.fill(out, length);
}

}  // namespace vesper::dvd::nod
