// Junk regeneration for RVZ's packed groups.
#include "dvd/nod/junk.h"

#include <algorithm>
#include <cstring>

#include "dvd/nod/byte_order.h"

namespace vesper::dvd::nod {

void JunkGenerator::refresh() {
  for (size_t i = 0; i < 32; ++i) words_[i] ^= words_[i + 489];
  for (size_t i = 32; i < kWords; ++i) words_[i] ^= words_[i - 32];
  // Each word gives its bytes at shifts 24, 18, 8 and 0: the second shift
  // really is 18, as on the console's discs.
  for (size_t i = 0; i < kWords; ++i) {
    const uint32_t w = words_[i];
    bytes_[i * 4] = static_cast<uint8_t>(w >> 24);
    bytes_[i * 4 + 1] = static_cast<uint8_t>(w >> 18);
    bytes_[i * 4 + 2] = static_cast<uint8_t>(w >> 8);
    bytes_[i * 4 + 3] = static_cast<uint8_t>(w);
  }
}

void JunkGenerator::seed(const uint8_t* seed, uint64_t position) {
  for (size_t i = 0; i < 17; ++i) words_[i] = load_be32(seed + i * 4);
  for (size_t i = 17; i < kWords; ++i) {
    words_[i] = (words_[i - 17] << 23) ^ (words_[i - 16] >> 9) ^ words_[i - 1];
  }
  for (int i = 0; i < 3; ++i) {
    for (size_t k = 0; k < 32; ++k) words_[k] ^= words_[k + 489];
    for (size_t k = 32; k < kWords; ++k) words_[k] ^= words_[k - 32];
  }
  refresh();  // the fourth refresh also fills the byte buffer
  for (uint64_t i = position / kBufferBytes; i > 0; --i) refresh();
  cursor_ = position % kBufferBytes;
}

void JunkGenerator::fill(uint8_t* out, size_t length) {
  while (length > 0) {
    if (cursor_ == kBufferBytes) {
      refresh();
      cursor_ = 0;
    }
    const size_t n = std::min(length, kBufferBytes - cursor_);
    std::memcpy(out, bytes_ + cursor_, n);
    cursor_ += n;
    out += n;
    length -= n;
  }
}

void write_junk(const uint8_t* seed, uint64_t offset, uint8_t* out, size_t length) {
  JunkGenerator generator;
  generator.seed(seed, offset % 0x8000);
  generator.fill(out, length);
}

}  // namespace vesper::dvd::nod
