// Junk regeneration for RVZ's packed groups.
#include "dvd/nod/junk.h"

#include <algorithm>
#include <cstring>

#include "dvd/nod/byte_order.h"

namespace vesper::dvd::nod {

namespace {

// A word's four output bytes, as a big-endian word: bits 24-31, 18-25, 8-15
// and 0-7 of the word. The second shift really is 18, as on the console's
// discs.
inline uint32_t output_word(uint32_t w) {
  return (w & 0xFF00FFFF) | ((w >> 2) & 0x00FF0000);
}

}  // namespace

void JunkGenerator::refresh() {
  for (size_t i = 0; i < 32; ++i) words_[i] ^= words_[i + 489];
  for (size_t i = 32; i < kWords; ++i) words_[i] ^= words_[i - 32];
}

void JunkGenerator::seed(const uint8_t* seed, uint64_t position) {
  for (size_t i = 0; i < 17; ++i) words_[i] = load_be32(seed + i * 4);
  for (size_t i = 17; i < kWords; ++i) {
    words_[i] = (words_[i - 17] << 23) ^ (words_[i - 16] >> 9) ^ words_[i - 1];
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
    for (size_t i = 0; i < words; ++i) store_be32(out + i * 4, output_word(words_[word + i]));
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
