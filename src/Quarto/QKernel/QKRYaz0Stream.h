// File: Quarto/QKernel/QKRYaz0Stream.h (private to QKernel)
//
// Yaz0 decoded while it streams off the disc: the compressed input read a
// small buffer at a time, and the decoder loop shared by the disc ripper
// (output into main memory) and the disc-to-ARAM loader (output through a
// staging buffer into ARAM). Every read is bounded by the file and every
// back-reference by what was produced.
#pragma once

#include <cstdint>
#include <cstring>

#include "Quarto/QKernel/QKRDvdFile.h"
#include "support/QSUBytes.h"

namespace qkr_yaz0 {

constexpr std::uint32_t kReadBuffer = 1024;
constexpr std::uint32_t kRing = 4384;  // holds the 4096 bytes a reference reaches

// The compressed input, read from the disc a buffer at a time.
class DiscByteSource {
 public:
  DiscByteSource(QKRDvdFile* file, std::uint8_t* buffer, std::uint32_t position,
                 std::uint32_t left)
      : mFile(file), mBuffer(buffer), mPosition(position), mLeft(left) {}

  // False at the end of the file or after a failed read.
  bool next(std::uint8_t* byte) {
    if (mAt == mEnd) {
      if (mLeft == 0 || mFailed) return false;
      const std::uint32_t n = mLeft < kReadBuffer ? mLeft : kReadBuffer;
      const std::int32_t got = QKRDvdRipper::readWithRetry(mFile, mBuffer, n, mPosition);
      if (got <= 0) {
        mFailed = true;
        return false;
      }
      const auto count = static_cast<std::uint32_t>(got) < n ? static_cast<std::uint32_t>(got) : n;
      mPosition += count;
      mLeft -= count;
      mAt = 0;
      mEnd = count;
    }
    *byte = mBuffer[mAt++];
    return true;
  }

 private:
  QKRDvdFile* mFile;
  std::uint8_t* mBuffer;
  std::uint32_t mPosition;
  std::uint32_t mLeft;
  std::uint32_t mAt = 0;
  std::uint32_t mEnd = 0;
  bool mFailed = false;
};


using qsu::be32;

// Decodes the Yaz0 stream `in` (header first). Of the expanded bytes, those
// after `outputOffset`, at most `maxOutput` of them, go to `emit`. A
// back-reference reads `ring` (kRing bytes of everything produced) when
// given, else `lookBack(distance)` (only valid without an offset). Returns
// 0, or -1 for a stream that is not Yaz0, ends early or refers back before
// its start.
template <typename Emit, typename LookBack>
int decode(DiscByteSource& in, std::uint32_t outputOffset, std::uint32_t maxOutput,
           std::uint8_t* ring, Emit emit, LookBack lookBack) {
  std::uint8_t header[16];
  for (std::uint8_t& b : header) {
    if (!in.next(&b)) return -1;
  }
  if (std::memcmp(header, "Yaz0", 4) != 0) return -1;
  const std::uint32_t expanded = be32(header + 4);
  const std::uint32_t available = expanded > outputOffset ? expanded - outputOffset : 0;
  const std::uint32_t stop = available < maxOutput ? available : maxOutput;
  std::uint32_t produced = 0;
  std::uint32_t written = 0;
  std::uint32_t ringAt = 0;
  auto put = [&](std::uint8_t byte) {
    if (ring != nullptr) {
      ring[ringAt] = byte;
      ringAt = (ringAt + 1) % kRing;
    }
    if (produced++ >= outputOffset) {
      emit(byte);
      ++written;
    }
  };
  std::uint8_t code = 0;
  int bits = 0;
  while (written < stop) {
    if (bits == 0) {
      if (!in.next(&code)) return -1;
      bits = 8;
    }
    if ((code & 0x80) != 0) {
      std::uint8_t literal;
      if (!in.next(&literal)) return -1;
      put(literal);
    } else {
      std::uint8_t b0, b1, b2 = 0;
      if (!in.next(&b0) || !in.next(&b1) || ((b0 >> 4) == 0 && !in.next(&b2))) return -1;
      const std::uint32_t distance = ((b0 & 0x0Fu) << 8 | b1) + 1;
      const std::uint32_t length = (b0 >> 4) == 0 ? b2 + 18u : (b0 >> 4) + 2u;
      if (distance > produced) return -1;
      for (std::uint32_t k = 0; k < length && written < stop; ++k) {
        put(ring != nullptr ? ring[(ringAt + kRing - distance) % kRing] : lookBack(distance));
      }
    }
    code = static_cast<std::uint8_t>(code << 1);
    --bits;
  }
  return 0;
}

}  // namespace qkr_yaz0
